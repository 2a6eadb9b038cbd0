// The shortcut snapshot inside synced preferences; one that reads writes
// back to itself.
#include "FuzzCheck.h"
#include "model/StrictJson.h"
#include "shortcuts/VelmoraxShortcutSnapshot.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Anything that is not an array, including bytes that fail to parse, becomes an object value.
    // A failed parse gives an empty object, so the reader sees that case too.
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    QString error;
    if (const auto snapshot = VelmoraxShortcutSnapshot::fromJson(value, &error)) {
        const StrictJson::OrderedJsonObject encoded = snapshot->toJson();
        // An encoding must be valid here, unlike the cloud records, and a refused input must leave
        // an error message.
        FUZZ_CHECK(encoded.isValid());
        const auto again = VelmoraxShortcutSnapshot::fromJson(encoded.toJsonObject());
        FUZZ_CHECK(again && *again == *snapshot);
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    return 0;
}
