// The stored shortcut records of every version, read as the settings file
// hands them over (bytes, or text from an older file). The first byte picks
// the version (so each run parses once); the rest is the record. A version 7
// record that reads writes back to itself.
#include "FuzzCheck.h"
#include "shortcuts/StoredShortcuts.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const QVariant stored(bytes);
    switch (data[0] % 7) {
    case 0:
        (void)LegacyStoredShortcuts::decode(stored);
        break;
    case 1:
        (void)V3StoredShortcuts::decode(stored);
        break;
    case 2:
        (void)V4StoredShortcuts::decode(stored);
        break;
    case 3:
        (void)V5StoredShortcuts::decode(stored);
        break;
    case 4:
        (void)V6StoredShortcuts::decode(stored);
        break;
    case 5:
        // Text must read as absent, never crash.
        FUZZ_CHECK(!StoredShortcuts::decode(QVariant(QString::fromUtf8(bytes))));
        break;
    case 6:
        if (const auto v7 = StoredShortcuts::decode(stored)) {
            const QByteArray encoded = v7->encode();
            FUZZ_CHECK(!encoded.isEmpty());
            const auto again = StoredShortcuts::decode(QVariant(encoded));
            FUZZ_CHECK(again && again->area == v7->area && again->app == v7->app && again->window == v7->window
                       && again->fullscreen == v7->fullscreen && again->timer == v7->timer
                       && again->launcher == v7->launcher && again->captureHistory == v7->captureHistory);
        }
        break;
    }
    return 0;
}
