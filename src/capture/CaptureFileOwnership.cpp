// CaptureFiles::isOwnCaptureFile: which files the engine may treat as its own.
#include "capture/CaptureFiles.h"

#include "model/CaptureMode.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace CaptureFiles {

namespace {

const QRegularExpression &captureNamePattern()
{
    static const QRegularExpression pattern([] {
        QStringList modes;
        for (CaptureMode mode : allCases<CaptureMode>())
            modes.append(QRegularExpression::escape(rawValue(mode).replace(QLatin1Char(' '), QLatin1Char('-'))));
        return QStringLiteral("\\AVelmorax-(?:") + modes.join(QLatin1Char('|'))
            + QStringLiteral(")-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}(?:-[0-9]+)?\\.png\\z");
    }());
    return pattern;
}

} // namespace

bool isOwnCaptureFile(const QUrl &url, const QString &folder)
{
    if (!url.isLocalFile() || folder.isEmpty())
        return false;
    const QFileInfo file(url.toLocalFile());
    if (file.isSymLink() || !file.isFile())
        return false;
    if (!captureNamePattern().match(file.fileName()).hasMatch())
        return false;
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString own = QFileInfo(folder).canonicalFilePath();
    return !own.isEmpty() && parent == own;
}

bool isOwnCaptureFile(const QUrl &url)
{
    return isOwnCaptureFile(url, captureFolder(defaultCacheRoot()));
}

} // namespace CaptureFiles
