// Rows of the preset and preference tables as the account project returns
// them; a record that reads writes back to itself.
#include "FuzzCheck.h"
#include "account/AccountJson.h"
#include "account/VelmoraxCloudPreset.h"
#include "account/VelmoraxUserPreferences.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString error;
    // Input that is not a JSON array stops here. Each element of an array is then tried both as a
    // preset row and as a preferences row.
    const auto rows = AccountJson::parseArray(bytes, &error);
    if (!rows)
        return 0;
    for (const QJsonValue &row : *rows) {
        if (const auto preset = VelmoraxCloudPreset::fromJson(row, &error)) {
            const StrictJson::OrderedJsonObject encoded = preset->toJson();
            // An encoding that is not valid is skipped rather than checked, so only records that
            // encode back must read back equal.
            if (encoded.isValid()) {
                const auto again = VelmoraxCloudPreset::fromJson(encoded.toJsonObject());
                FUZZ_CHECK(again && *again == *preset);
            }
        }
        if (const auto preferences = VelmoraxUserPreferences::fromJson(row, &error)) {
            const StrictJson::OrderedJsonObject encoded = preferences->toJson();
            if (encoded.isValid()) {
                const auto again = VelmoraxUserPreferences::fromJson(encoded.toJsonObject());
                FUZZ_CHECK(again && *again == *preferences);
            }
        }
        // The settings value nested in each object row is also fed on its own to the preferences
        // reader.
        if (row.isObject())
            (void)VelmoraxUserPreferences::fromJson(row.toObject().value(QStringLiteral("settings")), &error);
    }
    return 0;
}
