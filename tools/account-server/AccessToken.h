#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// Access tokens: compact JSON Web Tokens signed with HMAC-SHA256 (HS256).
namespace AccessToken {

QByteArray sign(const QJsonObject &claims, const QByteArray &secret);

enum class Check { Valid, Malformed, BadSignature, Expired };

struct Verified
{
    Check check = Check::Malformed;
    QJsonObject claims; // filled when the signature is good (also when expired)
};

// Checks the header, the signature and "exp" (seconds since 1970) against
// nowSecs. A token without a numeric "exp" is malformed.
Verified verify(const QByteArray &token, const QByteArray &secret, qint64 nowSecs);

} // namespace AccessToken
