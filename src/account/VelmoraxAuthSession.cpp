/*
 * Converts a login session to and from its stored JSON form and decides whether it is due for
 * refresh. Expiry is held in memory as a UTC QDateTime and in JSON as fractional seconds from the
 * reference date, with toReferenceSeconds and fromReferenceSeconds converting between the two at
 * millisecond precision. Parsing checks the token members first, then the nested user, and only
 * then sets the expiry, stopping at the first bad member with its error.
 */
#include "account/VelmoraxAuthSession.h"

#include "account/AccountJson.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

bool VelmoraxAuthSession::isExpired(const QDateTime &now) const
{
    if (!expiresAt)
        return false;
    // The margin moves now forward: with expiresAt at 12:00:30 and now at 12:00:00, now+45 s is
    // 12:00:45, so the session already counts as expired.
    return *expiresAt <= now.addSecs(expiryMarginSeconds);
}

bool VelmoraxAuthSession::isExpired() const
{
    // Uses the system clock in UTC; callers with their own clock pass their own now to the other
    // overload.
    return isExpired(QDateTime::currentDateTimeUtc());
}

double VelmoraxAuthSession::toReferenceSeconds(const QDateTime &time)
{
    // Works in milliseconds to keep sub-second precision: 2001-01-01 00:00:01.500 UTC gives
    // 978307201500 − 978307200000 = 1500 ms, which is 1.5 s.
    return static_cast<double>(time.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000) / 1000.0;
}

QDateTime VelmoraxAuthSession::fromReferenceSeconds(double seconds)
{
    // Beyond ±10^11 s (about 3000 years) a stored value is nonsense; keep it
    // in a range the conversion can hold.
    seconds = std::clamp(seconds, -1e11, 1e11);
    // Rounds to the nearest millisecond before shifting back to the Unix epoch, so 1.5 becomes
    // 1500 ms plus 978307200000 ms.
    const qint64 msecs = std::llround(seconds * 1000.0) + referenceDateUnixSeconds * 1000;
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
}

StrictJson::OrderedJsonObject VelmoraxAuthSession::toJson() const
{
    StrictJson::OrderedJsonObject object;
    object.insert(QStringLiteral("access_token"), accessToken);
    // Absent optionals are left out rather than written as null.
    if (refreshToken)
        object.insert(QStringLiteral("refresh_token"), *refreshToken);
    if (expiresAt)
        object.insert(QStringLiteral("expires_at"), toReferenceSeconds(*expiresAt));
    object.insert(QStringLiteral("user"), user.toJson());
    return object;
}

std::optional<VelmoraxAuthSession> VelmoraxAuthSession::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("The data couldn't be read because the session is not an object.");
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    VelmoraxAuthSession session;
    std::optional<double> expiry;
    if (!AccountJson::requiredString(object, QStringLiteral("access_token"), {}, &session.accessToken, error)
        || !AccountJson::optionalString(object, QStringLiteral("refresh_token"), {}, &session.refreshToken, error)
        || !AccountJson::optionalNumber(object, QStringLiteral("expires_at"), {}, &expiry, error))
        return std::nullopt;
    // A missing user is reported at "user" here. A present but malformed one gets
    // VelmoraxAuthUser's own message, with "user." before the member path.
    if (!StrictJson::isPresent(object, QStringLiteral("user"))) {
        if (error)
            *error = AccountJson::failure(QStringLiteral("user"), QStringLiteral("an object"));
        return std::nullopt;
    }
    const auto user = VelmoraxAuthUser::fromJson(object.value(QStringLiteral("user")), error, QStringLiteral("user"));
    if (!user)
        return std::nullopt;
    session.user = *user;
    // A missing expiry leaves expiresAt empty, which isExpired treats as never expiring.
    if (expiry)
        session.expiresAt = fromReferenceSeconds(*expiry);
    return session;
}

std::optional<VelmoraxAuthSession> VelmoraxAuthSession::fromJson(const QByteArray &bytes, QString *error)
{
    const auto object = AccountJson::parseObject(bytes, error);
    if (!object)
        return std::nullopt;
    // Invalid or non-object bytes fail in parseObject with its message; otherwise the value
    // overload does the member checks.
    return fromJson(QJsonValue(*object), error);
}
