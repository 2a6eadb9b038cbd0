#pragma once

#include "model/StrictJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Field readers for the account's wire records. A required value that is
// missing, null or of another type fails the record; an optional one reads as
// absent when missing or null and fails when present with another type. The
// failure text names the path of the faulty value ("[2].settings.padding").
namespace AccountJson {

QString joinPath(const QString &path, const QString &key);
QString failure(const QString &path, const QString &expected);

bool requiredString(const QJsonObject &object, const QString &key, const QString &path, QString *out,
                    QString *error);
bool optionalString(const QJsonObject &object, const QString &key, const QString &path,
                    std::optional<QString> *out, QString *error);
bool requiredBool(const QJsonObject &object, const QString &key, const QString &path, bool *out, QString *error);
bool optionalNumber(const QJsonObject &object, const QString &key, const QString &path,
                    std::optional<double> *out, QString *error);
// The member as an object; absent (and no error) when missing or null when optional.
bool objectMember(const QJsonObject &object, const QString &key, const QString &path, bool required,
                  std::optional<QJsonObject> *out, QString *error);

// Parses bytes as JSON of the given kind; the error says why not.
std::optional<QJsonArray> parseArray(const QByteArray &bytes, QString *error);
std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *error);

// Prefixes a record's own failure text with the path it sits at.
QString nested(const QString &path, const QString &error);

} // namespace AccountJson
