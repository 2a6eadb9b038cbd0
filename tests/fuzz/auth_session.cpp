// The stored session (keychain) and the user record inside it and inside an
// authentication reply; a session that reads writes back to itself.
#include "FuzzCheck.h"
#include "account/VelmoraxAuthSession.h"
#include "account/VelmoraxAuthUser.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto session = VelmoraxAuthSession::fromJson(bytes)) {
        const QByteArray encoded = session->toJson().toJson();
        FUZZ_CHECK(!encoded.isEmpty());
        const auto again = VelmoraxAuthSession::fromJson(encoded);
        FUZZ_CHECK(again && *again == *session);
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        (void)VelmoraxAuthUser::fromJson(document.object());
    return 0;
}
