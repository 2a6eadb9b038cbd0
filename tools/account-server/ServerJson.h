#pragma once

#include "ServerReply.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The JSON the server reads from request bodies and writes into its replies:
// compact objects, and the two error shapes (the auth routes' and the table
// routes').
namespace ServerJson {

inline QByteArray toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An auth route's error: the numeric status, a stable error_code and msg,
// and the older error / error_description pair that many clients still read.
inline ServerReply authError(int status, const QString &error, const QString &errorCode, const QString &description)
{
    return {status,
            toJson({{QStringLiteral("code"), status},
                    {QStringLiteral("error_code"), errorCode},
                    {QStringLiteral("msg"), description},
                    {QStringLiteral("error"), error},
                    {QStringLiteral("error_description"), description}}),
            {},
            {},
            {}};
}

// A table route's error: code, details, hint and message (details and hint
// null unless given).
inline ServerReply restError(int status, const QString &code, const QString &message, const QString &details = {},
                             const QString &hint = {})
{
    return {status,
            toJson({{QStringLiteral("code"), code},
                    {QStringLiteral("details"), details.isNull() ? QJsonValue() : QJsonValue(details)},
                    {QStringLiteral("hint"), hint.isNull() ? QJsonValue() : QJsonValue(hint)},
                    {QStringLiteral("message"), message}}),
            {},
            {},
            {}};
}

// A body that is one JSON object; nothing for anything else.
inline std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// False when text holds a surrogate without its partner: such a string has
// no UTF-8 form, and every lone surrogate would be stored as the same
// replacement character.
inline bool isWellFormed(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// The same for every string (and key) of a JSON value.
inline bool isWellFormed(const QJsonValue &value)
{
    if (value.isString())
        return isWellFormed(value.toString());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &v : array) {
            if (!isWellFormed(v))
                return false;
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!isWellFormed(it.key()) || !isWellFormed(it.value()))
                return false;
        }
    }
    return true;
}

} // namespace ServerJson
