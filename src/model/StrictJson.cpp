/*
 * Reads JSON records strictly and writes them with a fixed member order. Each field reader looks
 * up one key and returns nullopt for a missing, null or mistyped member. OrderedJsonObject stores,
 * for each member, its key, its already-encoded bytes and a QJsonValue copy. toJson joins the
 * bytes in insertion order, while toJsonObject rebuilds a plain object from the copies. A
 * non-finite double marks the object invalid, and that state passes upward through nested inserts.
 */
#include "model/StrictJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace StrictJson {

std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    // A parse error and a top-level array both give nullopt.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isPresent(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    // A member holding JSON null counts as absent, matching how the typed readers treat it.
    return it != object.constEnd() && !it->isNull() && !it->isUndefined();
}

std::optional<QString> string(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolean(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<double> number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // A QJsonObject built in code can hold NaN or infinity, which JSON text cannot. Such values
    // read as absent.
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> integer(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // QJsonValue keeps integers it parsed exactly; toInteger refuses values
    // with a fraction (21.5) and those out of the 64-bit range.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    // toInteger returns its default on failure, so the qint64 minimum marks a refusal. Traces: 21
    // and 21.0 come back as 21 directly; 21.5 gives the sentinel and then fails d != floor(d);
    // 1e19 gives the sentinel and then fails the bound.
    const qint64 whole = value.toInteger(sentinel);
    if (whole == sentinel) {
        const double d = value.toDouble();
        // 9007199254740992 is 2^53; up to there every integer has an exact double.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return whole;
}

std::optional<QJsonObject> object(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QJsonArray> array(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

QByteArray encodeValue(const QJsonValue &value)
{
    // QJsonDocument only writes arrays and objects: wrap the value in a
    // one-element array and take the brackets off again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the string hi, the wrapped text is ["hi"], and mid(1, size - 2) leaves "hi" with its
    // quotes and escaping.
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray formatNumber(double value)
{
    if (!std::isfinite(value))
        return {};
    // Whole values under 2^53 in magnitude go through qint64, so they print with no fraction or
    // exponent: 21.0 gives 21. A value like 21.5 takes the shortest round-trip form, "21.5".
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0)
        return QByteArray::number(static_cast<qint64>(value));
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// A repeated key replaces that member's bytes and value but keeps its first position, so toJson
// never writes a key twice.
OrderedJsonObject &OrderedJsonObject::append(const QString &key, QByteArray encoded, QJsonValue value)
{
    for (Member &member : m_members) {
        if (member.key == key) {
            member.encoded = std::move(encoded);
            member.value = std::move(value);
            return *this;
        }
    }
    m_members.append(Member{key, std::move(encoded), std::move(value)});
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QString &value)
{
    return append(key, encodeValue(value), value);
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const char *value)
{
    return insert(key, QString::fromUtf8(value));
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, bool value)
{
    return append(key, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"), value);
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, double value)
{
    // A NaN or infinity leaves empty bytes from formatNumber. The member is still stored, but the
    // object turns invalid, so toJson returns nothing instead of malformed text.
    if (!std::isfinite(value))
        m_valid = false;
    return append(key, formatNumber(value), value);
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, int value)
{
    return append(key, QByteArray::number(value), value);
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, qint64 value)
{
    return append(key, QByteArray::number(value), QJsonValue(value));
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const OrderedJsonObject &value)
{
    // An invalid nested object would encode as empty bytes and leave this member without a value,
    // so this object turns invalid too.
    if (!value.isValid())
        m_valid = false;
    return append(key, value.toJson(), value.toJsonObject());
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    // Numbers go through the double overload so they get the same formatting and validity check as
    // direct doubles.
    if (value.isDouble())
        return insert(key, value.toDouble());
    return append(key, encodeValue(value), value);
}

OrderedJsonObject &OrderedJsonObject::insertNull(const QString &key)
{
    return append(key, QByteArrayLiteral("null"), QJsonValue(QJsonValue::Null));
}

bool OrderedJsonObject::isValid() const
{
    return m_valid;
}

QByteArray OrderedJsonObject::toJson() const
{
    // An invalid object encodes as empty bytes, not "{}", so callers can tell the failure apart.
    if (!m_valid)
        return {};
    QByteArray out = "{";
    bool first = true;
    for (const Member &member : m_members) {
        if (!first)
            out += ',';
        first = false;
        out += encodeValue(member.key);
        out += ':';
        out += member.encoded;
    }
    out += '}';
    return out;
}

QJsonObject OrderedJsonObject::toJsonObject() const
{
    QJsonObject object;
    // append never stores a key twice, so this object has the same members, only in QJsonObject's
    // own order.
    for (const Member &member : m_members)
        object.insert(member.key, member.value);
    return object;
}

} // namespace StrictJson
