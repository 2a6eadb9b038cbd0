#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

namespace {

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// folder and the folders above it up to ownRoot, top first; folder alone
// when ownRoot is not above it.
QStringList ownLevels(const QString &folder, const QString &ownRoot)
{
    const QString clean = cleanAbsolute(folder);
    const QString root = ownRoot.isEmpty() ? clean : cleanAbsolute(ownRoot);
    if (clean != root && !clean.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/')))
        return {clean};
    QStringList levels;
    for (QString level = clean;; level = QFileInfo(level).path()) {
        levels.prepend(level);
        if (level == root || level == QFileInfo(level).path())
            break;
    }
    return levels;
}

void tightenLevel(const QString &level)
{
    const QByteArray native = QFile::encodeName(level);
    struct stat status{};
    if (::stat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return;
    if ((status.st_mode & 07777) != 0700)
        ::chmod(native.constData(), 0700);
}

} // namespace

bool make(const QString &folder, const QString &ownRoot, QString *error)
{
    auto failed = [error](int code, const QString &path) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(code)), path);
        return false;
    };
    if (folder.isEmpty())
        return failed(ENOENT, folder);
    const QString clean = cleanAbsolute(folder);
    // Walk down from the first missing ancestor, making each level 0700.
    QStringList missing;
    for (QString path = clean; !QFileInfo::exists(path);) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    for (const QString &level : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(level).constData(), 0700) != 0 && errno != EEXIST)
            return failed(errno, level);
    }
    if (!QFileInfo(clean).isDir())
        return failed(ENOTDIR, clean);
    tighten(clean, ownRoot);
    return true;
}

void tighten(const QString &folder, const QString &ownRoot)
{
    for (const QString &level : ownLevels(folder, ownRoot))
        tightenLevel(level);
}

} // namespace PrivateFolder
