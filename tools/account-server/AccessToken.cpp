/*
 * Builds and checks HS256 compact JSON Web Tokens. sign encodes a fixed header and the claims as
 * compact JSON in unpadded base64url, joins them with a dot and appends an HMAC-SHA256 signature
 * of that text. verify splits a token into its three segments and checks the header's alg. It then
 * compares a recomputed signature in constant time, and only after that decodes the claims and
 * judges exp against the caller's clock.
 */
#include "AccessToken.h"
#include "ConstantTime.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QList>
#include <QMessageAuthenticationCode>

namespace AccessToken {

namespace {

constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray &signingInput, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256)
        .toBase64(base64url);
}

std::optional<QJsonObject> decodeSegment(const QByteArray &segment)
{
    const auto decoded = QByteArray::fromBase64Encoding(segment, base64url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QByteArray sign(const QJsonObject &claims, const QByteArray &secret)
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QByteArray signingInput =
        QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(base64url) + '.'
        + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(base64url);
    return signingInput + '.' + signature(signingInput, secret);
}

Verified verify(const QByteArray &token, const QByteArray &secret, qint64 nowSecs)
{
    Verified result;
    const QList<QByteArray> parts = token.split('.');
    // An empty secret is refused, so every token checked with it stays Malformed.
    if (parts.size() != 3 || secret.isEmpty())
        return result;
    const auto header = decodeSegment(parts[0]);
    if (!header || header->value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return result;
    // The signature is checked before the claims are decoded, so claims of a tampered token are
    // never returned.
    if (!constantTimeEqual(signature(parts[0] + '.' + parts[1], secret), parts[2])) {
        result.check = Check::BadSignature;
        return result;
    }
    const auto claims = decodeSegment(parts[1]);
    if (!claims || !claims->value(QStringLiteral("exp")).isDouble())
        return result;
    result.claims = *claims;
    // A fractional or out-of-range exp gives -1 and so counts as Expired. An exp equal to nowSecs
    // is expired too.
    const qint64 expiry = claims->value(QStringLiteral("exp")).toInteger(-1);
    result.check = (expiry < 0 || expiry <= nowSecs) ? Check::Expired : Check::Valid;
    return result;
}

} // namespace AccessToken
