#include "capture/CaptureFiles.h"

#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CaptureFiles {

namespace {

QString systemError(int error, const QString &path)
{
    return QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(error)), path);
}

} // namespace

QString fileStamp(const QDateTime &localTime)
{
    // QDateTime::toString with a pattern is locale-independent: ASCII digits,
    // Gregorian calendar.
    return localTime.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

QString displayStamp(const QDateTime &localTime)
{
    return localTime.toString(QStringLiteral("HH:mm"));
}

QString defaultCacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

QString captureFolder(const QString &cacheRoot)
{
    return cacheRoot + QStringLiteral("/Velmorax");
}

QString quickActionFolder(const QString &cacheRoot)
{
    return captureFolder(cacheRoot) + QStringLiteral("/QuickActions");
}

QString captureBaseName(CaptureMode mode, const QDateTime &localTime)
{
    QString name = rawValue(mode);
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("Velmorax-") + name + QLatin1Char('-') + fileStamp(localTime);
}

QString quickActionBaseName(const QDateTime &localTime)
{
    return QStringLiteral("Velmorax-Quick-") + fileStamp(localTime);
}

std::variant<QString, CaptureFailure> makeFolder(const QString &folder, const QString &ownRoot)
{
    if (folder.isEmpty())
        return CaptureFailure::system(QStringLiteral("No cache folder."));
    QString error;
    if (!PrivateFolder::make(folder, ownRoot, &error))
        return CaptureFailure::system(error);
    return QDir::cleanPath(QDir(folder).absolutePath());
}

std::variant<QString, CaptureFailure> reserveUniqueFile(const QString &folder, const QString &baseName,
                                                        const QString &extension, FileAccess access)
{
    const bool ownerOnly = access == FileAccess::ownerOnly;
    for (int n = 1; n < 10000; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral("-%1").arg(n);
        const QString path = folder + QLatin1Char('/') + baseName + suffix + QLatin1Char('.') + extension;
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              ownerOnly ? 0600 : 0666);
        if (fd >= 0) {
            // The mode given to open() is masked by the umask; for the
            // owner's files 0600 is meant whatever the umask.
            if (ownerOnly)
                ::fchmod(fd, 0600);
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return CaptureFailure::system(systemError(errno, path));
    }
    return CaptureFailure::system(systemError(EEXIST, folder + QLatin1Char('/') + baseName));
}

std::variant<QString, CaptureFailure> makeCapturePath(const QString &cacheRoot, CaptureMode mode,
                                                      const QDateTime &localTime)
{
    const auto folder = makeFolder(captureFolder(cacheRoot), captureFolder(cacheRoot));
    if (const auto *failure = std::get_if<CaptureFailure>(&folder))
        return *failure;
    return reserveUniqueFile(std::get<QString>(folder), captureBaseName(mode, localTime), QStringLiteral("png"));
}

std::variant<QString, CaptureFailure> makeQuickActionPath(const QString &cacheRoot, const QDateTime &localTime)
{
    const auto folder = makeFolder(quickActionFolder(cacheRoot), captureFolder(cacheRoot));
    if (const auto *failure = std::get_if<CaptureFailure>(&folder))
        return *failure;
    return reserveUniqueFile(std::get<QString>(folder), quickActionBaseName(localTime), QStringLiteral("png"));
}

void removeIfEmpty(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink() && info.size() == 0)
        QFile::remove(path);
}

} // namespace CaptureFiles
