// CaptureFiles::isOwnCaptureFile and removeLeftovers: which files the engine
// may treat as its own.
#include "capture/CaptureFiles.h"

#include "model/CaptureMode.h"
#include "platform/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CaptureFiles {

namespace {

const QRegularExpression &captureNamePattern()
{
    // The pattern is built once from every capture mode, with spaces turned into hyphens and
    // escaped, as captureBaseName() does. It is anchored at both ends and accepts an optional "-N"
    // suffix before ".png".
    static const QRegularExpression pattern([] {
        QStringList modes;
        for (CaptureMode mode : allCases<CaptureMode>())
            modes.append(QRegularExpression::escape(rawValue(mode).replace(QLatin1Char(' '), QLatin1Char('-'))));
        return QStringLiteral("\\AVelmorax-(?:") + modes.join(QLatin1Char('|'))
            + QStringLiteral(")-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}(?:-[0-9]+)?\\.png\\z");
    }());
    return pattern;
}

const QRegularExpression &quickActionNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\AVelmorax-Quick-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}(?:-[0-9]+)?\\.png\\z"));
    return pattern;
}

// Removes the regular, empty files in folder whose names match pattern.
void removeEmptyFiles(const QString &folder, const QRegularExpression &pattern)
{
    // Every check and delete is made relative to this one directory descriptor, so it acts on the
    // entries of that folder. A folder that cannot be opened means there is nothing to remove.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray native = QFile::encodeName(name);
        struct stat info{};
        // AT_SYMLINK_NOFOLLOW examines a link itself, so links are never followed. Only a regular
        // file of size zero is unlinked; non-empty captures stay.
        if (::fstatat(dir, native.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
            && info.st_size == 0)
            ::unlinkat(dir, native.constData(), 0);
    }
    ::close(dir);
}

} // namespace

void removeLeftovers(const QString &cacheRoot)
{
    const QString captures = captureFolder(cacheRoot);
    const QString quickActions = quickActionFolder(cacheRoot);
    // Abandoned work files go first, then the empty files whose names match the engine's own
    // names, in both folders.
    StagedFile::removeAbandoned(captures);
    StagedFile::removeAbandoned(quickActions);
    removeEmptyFiles(captures, captureNamePattern());
    removeEmptyFiles(quickActions, quickActionNamePattern());
}

bool isOwnCaptureFile(const QUrl &url, const QString &folder)
{
    // Remote URLs and an empty folder are never the engine's own.
    if (!url.isLocalFile() || folder.isEmpty())
        return false;
    const QFileInfo file(url.toLocalFile());
    // A symbolic link is rejected even when it points at a real capture.
    if (file.isSymLink() || !file.isFile())
        return false;
    if (!captureNamePattern().match(file.fileName()).hasMatch())
        return false;
    // Both sides are canonical paths, so a file in a subfolder, or a folder that does not exist
    // (empty canonical path), yields false.
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString own = QFileInfo(folder).canonicalFilePath();
    return !own.isEmpty() && parent == own;
}

bool isOwnCaptureFile(const QUrl &url)
{
    return isOwnCaptureFile(url, captureFolder(defaultCacheRoot()));
}

} // namespace CaptureFiles
