#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Strict reading and ordered writing of JSON records.
//
// Stored and exchanged records are read field by field: a member that is
// missing, null, or of another JSON type reads as absent, so callers decide
// what "absent" means for each field (a failure for a required one, nothing
// for an optional one). Records are written with their members in a fixed
// order, which QJsonDocument cannot do (it sorts members).
namespace StrictJson {

// Parses bytes that must hold one JSON object.
std::optional<QJsonObject> parseObject(const QByteArray &bytes);

// True when the member exists and is not null.
bool isPresent(const QJsonObject &object, const QString &key);

std::optional<QString> string(const QJsonObject &object, const QString &key);
std::optional<bool> boolean(const QJsonObject &object, const QString &key);
// Any finite JSON number.
std::optional<double> number(const QJsonObject &object, const QString &key);
// A JSON number with an integral value (21 and 21.0 alike; 21.5 is absent),
// exact up to 2^53.
std::optional<qint64> integer(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> object(const QJsonObject &object, const QString &key);
std::optional<QJsonArray> array(const QJsonObject &object, const QString &key);

// Writes a JSON number the way our records expect it: a whole number without
// a fraction ("21"), any other finite value in its shortest exact form.
// Returns an empty array for NaN and infinities, which JSON cannot hold.
QByteArray formatNumber(double value);

// A JSON object that keeps its members in insertion order.
class OrderedJsonObject
{
public:
    OrderedJsonObject &insert(const QString &key, const QString &value);
    OrderedJsonObject &insert(const QString &key, const char *value);
    OrderedJsonObject &insert(const QString &key, bool value);
    OrderedJsonObject &insert(const QString &key, double value);
    OrderedJsonObject &insert(const QString &key, int value);
    OrderedJsonObject &insert(const QString &key, qint64 value);
    OrderedJsonObject &insert(const QString &key, const OrderedJsonObject &value);
    // Arrays and nested plain objects are written as QJsonDocument writes them.
    OrderedJsonObject &insert(const QString &key, const QJsonValue &value);
    OrderedJsonObject &insertNull(const QString &key);

    // False once a non-finite number was inserted, here or in a nested object:
    // such a record cannot be encoded.
    bool isValid() const;

    // Compact bytes, members in insertion order. Empty when !isValid().
    QByteArray toJson() const;

    // The same members as a plain QJsonObject (order lost).
    QJsonObject toJsonObject() const;

private:
    struct Member
    {
        QString key;
        QByteArray encoded;
        QJsonValue value;
    };
    OrderedJsonObject &append(const QString &key, QByteArray encoded, QJsonValue value);

    QList<Member> m_members;
    bool m_valid = true;
};

// Compact JSON text of a single value (string escaping as QJsonDocument does it).
QByteArray encodeValue(const QJsonValue &value);

} // namespace StrictJson
