#pragma once

#include "AccountServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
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

inline AccountServer::Reply authError(int status, const QString &code, const QString &description)
{
    return {status, toJson({{QStringLiteral("error"), code}, {QStringLiteral("error_description"), description}})};
}

inline AccountServer::Reply restError(int status, const QString &code, const QString &message)
{
    return {status, toJson({{QStringLiteral("code"), code}, {QStringLiteral("message"), message}})};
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

} // namespace ServerJson
