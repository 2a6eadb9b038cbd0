/*
 * Decides whether the running program is a self-contained install by reading the marker file in
 * its folder. isInstallFolder() needs a directory whose marker opens, is at most 4096 bytes, and
 * trims to the bundle identifier. runningInstall() applies that test to programFolder().
 * MarkerBundleLocator's empty constructor arguments fall back to the executable's folder and /opt,
 * and given paths are cleaned.
 */
#include "platform/BundleLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString BundleLocator::markerFileName()
{
    return QStringLiteral("velmorax.install");
}

QString BundleLocator::bundleIdentifier()
{
    return QStringLiteral("com.velmorax.app");
}

bool BundleLocator::isInstallFolder(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    QFile marker(QDir(path).filePath(markerFileName()));
    // The marker is one short line; anything large is not ours.
    if (!marker.open(QIODevice::ReadOnly) || marker.size() > 4096)
        return false;
    // Surrounding whitespace is ignored, so the identifier followed by a newline still matches.
    return QString::fromUtf8(marker.readAll()).trimmed() == bundleIdentifier();
}

const BundleLocator &BundleLocator::main()
{
    static const MarkerBundleLocator locator;
    return locator;
}

MarkerBundleLocator::MarkerBundleLocator(QString programFolder, QString installRoot)
    : m_programFolder(std::move(programFolder))
    , m_installRoot(std::move(installRoot))
{
}

QString MarkerBundleLocator::programFolder() const
{
    if (!m_programFolder.isEmpty())
        return QDir::cleanPath(m_programFolder);
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

std::optional<QString> MarkerBundleLocator::runningInstall() const
{
    const QString folder = programFolder();
    if (isInstallFolder(folder))
        return folder;
    return std::nullopt;
}

QString MarkerBundleLocator::installRoot() const
{
    if (!m_installRoot.isEmpty())
        return QDir::cleanPath(m_installRoot);
    // The fallback is returned as is, without the cleaning a given root gets.
    return QStringLiteral("/opt");
}

QString MarkerBundleLocator::bundleName() const
{
    return QStringLiteral("Velmorax");
}
