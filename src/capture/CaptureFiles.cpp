/*
 * Builds the engine's folder paths and file names from a cache root and a local time, and prepares
 * the folder a new file goes into. capturePlace and quickActionPlace both call makeFolder, which
 * returns a cleaned absolute path or a CaptureFailure. Base names carry no "-N" suffix and no
 * extension; the file writers add those. The names made here must keep matching the patterns in
 * the ownership checks, or removeLeftovers and isOwnCaptureFile will stop recognising them.
 */
#include "capture/CaptureFiles.h"

#include "platform/PrivateFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace CaptureFiles {

QString fileStamp(const QDateTime &localTime)
{
    // QDateTime::toString with a pattern is locale-independent: ASCII digits,
    // Gregorian calendar.
    return localTime.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

QString displayStamp(const QDateTime &localTime)
{
    // Hours and minutes only; the seconds and the date are left out.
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
    // Spaces become hyphens, as the capture-name pattern expects.
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("Velmorax-") + name + QLatin1Char('-') + fileStamp(localTime);
}

QString quickActionBaseName(const QDateTime &localTime)
{
    return QStringLiteral("Velmorax-Quick-") + fileStamp(localTime);
}

std::variant<QString, CaptureFailure> makeFolder(const QString &folder, const QString &ownRoot)
{
    // An empty path, such as from a writable location that could not be found, fails before
    // anything is created.
    if (folder.isEmpty())
        return CaptureFailure::system(QStringLiteral("No cache folder."));
    QString error;
    if (!PrivateFolder::make(folder, ownRoot, &error))
        return CaptureFailure::system(error);
    // The folder is returned absolute, with "." parts and trailing slashes removed, so FilePlace
    // paths compare equal however the root was written.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

namespace {

std::variant<FilePlace, CaptureFailure> placeIn(const QString &folder, const QString &ownRoot, const QString &baseName)
{
    const auto made = makeFolder(folder, ownRoot);
    if (const auto *failure = std::get_if<CaptureFailure>(&made))
        return *failure;
    return FilePlace{std::get<QString>(made), baseName};
}

} // namespace

std::variant<FilePlace, CaptureFailure> capturePlace(const QString &cacheRoot, CaptureMode mode,
                                                     const QDateTime &localTime)
{
    // The capture folder is its own root, so only that folder is tightened.
    return placeIn(captureFolder(cacheRoot), captureFolder(cacheRoot), captureBaseName(mode, localTime));
}

std::variant<FilePlace, CaptureFailure> quickActionPlace(const QString &cacheRoot, const QDateTime &localTime)
{
    // Rooted at the capture folder, so both it and its QuickActions subfolder are made and
    // tightened.
    return placeIn(quickActionFolder(cacheRoot), captureFolder(cacheRoot), quickActionBaseName(localTime));
}

} // namespace CaptureFiles
