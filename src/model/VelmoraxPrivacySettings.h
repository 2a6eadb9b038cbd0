#pragma once

#include <QString>

// The stored switch for automatic redaction of sensitive text after a capture.
namespace VelmoraxPrivacySettings {
inline const QString autoRedactSensitiveTextKey = QStringLiteral("Velmorax.autoRedactSensitiveText");
inline constexpr bool defaultAutoRedactSensitiveText = false;
} // namespace VelmoraxPrivacySettings
