/*
 * Reads typed members from parsed JSON objects and turns raw bytes into a top-level array or
 * object, reporting each failure as a sentence that names the dotted path of the bad value.
 * Callers pass the path of the enclosing record; joinPath appends the member key to it, failure
 * words the message, and nested adds a record's path to a message it already produced. The
 * optional readers clear *out before any check, while the required ones leave *out untouched on
 * failure. Every reader writes *error only when the pointer is non-null.
 */
#include "account/AccountJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace AccountJson {

QString joinPath(const QString &path, const QString &key)
{
    // An empty path means a top-level member: joinPath("", "padding") gives "padding", while
    // joinPath("[2].settings", "padding") gives "[2].settings.padding".
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString failure(const QString &path, const QString &expected)
{
    return QStringLiteral("The data couldn't be read because \"%1\" is missing or is not %2.").arg(path, expected);
}

QString nested(const QString &path, const QString &error)
{
    if (path.isEmpty())
        return error;
    // A non-empty path is appended in parentheses, so nested("[2]", "Bad value.") yields "Bad
    // value. (at [2])"; an empty path returns the message unchanged.
    return QStringLiteral("%1 (at %2)").arg(error, path);
}

namespace {

bool presentWithType(const QJsonObject &object, const QString &key, bool (QJsonValue::*check)() const)
{
    // Presence is tested first, so a missing key fails before any type check; check is a
    // QJsonValue predicate such as isString, called through the member pointer.
    return StrictJson::isPresent(object, key) && (object.value(key).*check)();
}

} // namespace

bool requiredString(const QJsonObject &object, const QString &key, const QString &path, QString *out,
                    QString *error)
{
    // StrictJson::string yields nothing for a missing member and for a mistyped one alike, so both
    // get the same "a string" message.
    const auto value = StrictJson::string(object, key);
    if (!value) {
        if (error)
            *error = failure(joinPath(path, key), QStringLiteral("a string"));
        return false;
    }
    *out = *value;
    return true;
}

bool optionalString(const QJsonObject &object, const QString &key, const QString &path,
                    std::optional<QString> *out, QString *error)
{
    *out = std::nullopt;
    if (!StrictJson::isPresent(object, key))
        return true;
    // Only reached when the key is present, so a failure here means the value is of a type other
    // than string.
    if (!presentWithType(object, key, &QJsonValue::isString)) {
        if (error)
            *error = failure(joinPath(path, key), QStringLiteral("a string"));
        return false;
    }
    *out = object.value(key).toString();
    return true;
}

bool requiredBool(const QJsonObject &object, const QString &key, const QString &path, bool *out, QString *error)
{
    const auto value = StrictJson::boolean(object, key);
    if (!value) {
        if (error)
            *error = failure(joinPath(path, key), QStringLiteral("a boolean"));
        return false;
    }
    *out = *value;
    return true;
}

bool optionalNumber(const QJsonObject &object, const QString &key, const QString &path,
                    std::optional<double> *out, QString *error)
{
    *out = std::nullopt;
    // An absent key succeeds with *out left empty; only a present value that StrictJson::number
    // rejects fails.
    if (!StrictJson::isPresent(object, key))
        return true;
    const auto value = StrictJson::number(object, key);
    if (!value) {
        if (error)
            *error = failure(joinPath(path, key), QStringLiteral("a number"));
        return false;
    }
    *out = *value;
    return true;
}

bool objectMember(const QJsonObject &object, const QString &key, const QString &path, bool required,
                  std::optional<QJsonObject> *out, QString *error)
{
    *out = std::nullopt;
    // With required set, the presence check is skipped, so a missing key falls through to
    // StrictJson::object and fails with the "an object" message.
    if (!required && !StrictJson::isPresent(object, key))
        return true;
    const auto value = StrictJson::object(object, key);
    if (!value) {
        if (error)
            *error = failure(joinPath(path, key), QStringLiteral("an object"));
        return false;
    }
    *out = *value;
    return true;
}

std::optional<QJsonArray> parseArray(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Syntax errors are reported with Qt's own parse-error text; a document that parses but has
    // the wrong top-level kind gets its own message below.
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("The data couldn't be read because it isn't valid JSON (%1).")
                         .arg(parseError.errorString());
        return std::nullopt;
    }
    // Valid JSON whose top level is an object is refused here, so the bytes {} give "it is not a
    // list".
    if (!document.isArray()) {
        if (error)
            *error = QStringLiteral("The data couldn't be read because it is not a list.");
        return std::nullopt;
    }
    return document.array();
}

std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("The data couldn't be read because it isn't valid JSON (%1).")
                         .arg(parseError.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("The data couldn't be read because it is not an object.");
        return std::nullopt;
    }
    return document.object();
}

} // namespace AccountJson
