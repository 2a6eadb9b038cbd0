// The editor preset record (local file and synced "settings"); one that
// reads writes back to itself.
#include "FuzzCheck.h"
#include "model/EditorPresetSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString error;
    if (const auto settings = EditorPresetSettings::fromJson(bytes, &error)) {
        const auto encoded = settings->toJson();
        if (encoded) {
            const auto again = EditorPresetSettings::fromJson(*encoded);
            FUZZ_CHECK(again && *again == *settings);
        }
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    return 0;
}
