/*
 * Reads the build channel from the bundle's Info values on each call and picks the
 * screen-recording note that matches it.
 */
#include "settings/VelmoraxBuildChannel.h"

#include "platform/BundleInfo.h"

#include <QVariant>

namespace BuildChannel {

VelmoraxBuildChannel current(const BundleInfo &info)
{
    const QVariant value = info.value(infoKey);
    // Only a text value counts; "Production" or "PRODUCTION" also give the downloaded build.
    if (value.typeId() == QMetaType::QString
        && value.toString().compare(QLatin1String("production"), Qt::CaseInsensitive) == 0)
        return VelmoraxBuildChannel::downloaded;
    return VelmoraxBuildChannel::localTest;
}

QString explanation(VelmoraxBuildChannel channel)
{
    switch (channel) {
    case VelmoraxBuildChannel::downloaded:
        return QStringLiteral("Enable the Velmorax app shown below in Screen Recording.");
    case VelmoraxBuildChannel::localTest:
        break;
    }
    // Reached for localTest and for any value outside the enum.
    return QStringLiteral("You are running a local build. Enable this exact Velmorax app in Screen Recording "
                          "\u2014 not only the downloaded copy from the website.");
}

} // namespace BuildChannel
