#pragma once

#include <QString>

class BundleInfo;

// How this copy of the program was built: a local test build, or the
// downloaded production build.
enum class VelmoraxBuildChannel {
    localTest,
    downloaded,
};

namespace BuildChannel {

// The Info key that carries the channel; written when the program is packaged.
inline const QString infoKey = QStringLiteral("VelmoraxBuildChannel");

// The channel of the program described by info, read again on every call: a
// text that equals "production" ignoring case is the downloaded build; any
// other text, a value that is not a text, or no value is a local test build.
VelmoraxBuildChannel current(const BundleInfo &info);

// The note for the screen-recording list that tells which copy to enable.
QString explanation(VelmoraxBuildChannel channel);

} // namespace BuildChannel
