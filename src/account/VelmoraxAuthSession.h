#pragma once

#include "account/VelmoraxAuthUser.h"
#include "model/StrictJson.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// One login session. Its JSON form is the client's own storage form (the
// keychain item), with "expires_at" in seconds since 2001-01-01 00:00:00 UTC.
struct VelmoraxAuthSession
{
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> expiresAt; // UTC, millisecond precision
    VelmoraxAuthUser user;

    // Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC.
    static constexpr qint64 referenceDateUnixSeconds = 978307200;
    // How long before its expiry a session already counts as expired, so
    // that it is refreshed before use.
    static constexpr qint64 expiryMarginSeconds = 45;

    // True when the session runs out within the next 45 seconds of now. A
    // session without an expiry never does.
    bool isExpired(const QDateTime &now) const;
    bool isExpired() const;

    StrictJson::OrderedJsonObject toJson() const;
    static std::optional<VelmoraxAuthSession> fromJson(const QJsonValue &value, QString *error = nullptr);
    static std::optional<VelmoraxAuthSession> fromJson(const QByteArray &bytes, QString *error = nullptr);

    static double toReferenceSeconds(const QDateTime &time);
    static QDateTime fromReferenceSeconds(double seconds);

    friend bool operator==(const VelmoraxAuthSession &, const VelmoraxAuthSession &) = default;
};
