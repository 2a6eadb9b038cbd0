// The account server's access token check. Besides raw inputs, the input is
// also signed as claims, so the checks behind a good signature are reached.
#include "AccessToken.h"
#include "FuzzCheck.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    static const QByteArray secret("fuzz-secret-0123456789abcdef");
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto verified = AccessToken::verify(bytes, secret, 1'700'000'000);
    if (verified.check == AccessToken::Check::Valid)
        FUZZ_CHECK(verified.claims.value(QStringLiteral("exp")).isDouble());
    // A token signed with another secret never passes.
    FUZZ_CHECK(AccessToken::verify(bytes, "another-secret", 1'700'000'000).check != AccessToken::Check::Valid
               || verified.check != AccessToken::Check::Valid);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        const QByteArray token = AccessToken::sign(document.object(), secret);
        const auto signedCheck = AccessToken::verify(token, secret, 1'700'000'000);
        FUZZ_CHECK(signedCheck.check != AccessToken::Check::BadSignature);
    }
    return 0;
}
