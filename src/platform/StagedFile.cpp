#include "platform/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString &workPrefix()
{
    static const QString prefix = QStringLiteral(".velmorax-writing-");
    return prefix;
}

QString systemError(int error, const QString &path)
{
    return QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(error)), path);
}

QString randomPart()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < 6; ++i)
        part.append(QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters)) - 1)]));
    return part;
}

// A file with no name can be linked in through its descriptor's entry in
// /proc (linkat(2) with AT_SYMLINK_FOLLOW), which needs no privilege.
QByteArray descriptorPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

} // namespace

StagedFile::StagedFile(const QString &folder, const QString &suffix, bool ownerOnly, Naming naming)
    : m_folder(folder)
{
    const mode_t mode = ownerOnly ? 0600 : 0666;
    if (naming == Naming::whenPublished && ::access("/proc/self/fd", X_OK) == 0) {
        // File systems without unnamed files refuse in various ways
        // (EOPNOTSUPP, EISDIR on old kernels): a work file then.
        m_fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    }
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        const QString path = folder + QLatin1Char('/') + workPrefix() + randomPart() + suffix;
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            if (errno != EEXIST) {
                fail(errno, path);
                return;
            }
            continue;
        }
        // A new file nobody else has open: the lock is ours at once, and
        // tells removeAbandoned() that someone works on it.
        ::flock(fd, LOCK_EX | LOCK_NB);
        m_fd = fd;
        m_workPath = path;
    }
    if (m_fd < 0) {
        fail(EEXIST, folder + QLatin1Char('/') + workPrefix());
        return;
    }
    // The mode given to open() is masked by the umask; for the owner's files
    // 0600 is meant whatever the umask.
    if (ownerOnly)
        ::fchmod(m_fd, 0600);
}

StagedFile::~StagedFile()
{
    if (m_fd < 0)
        return;
    // Removed while still locked: nobody else removes it meanwhile.
    if (!m_workPath.isEmpty() && !m_published)
        ::unlink(QFile::encodeName(m_workPath).constData());
    ::close(m_fd);
}

bool StagedFile::fail(int error, const QString &path)
{
    m_error = systemError(error, path);
    return false;
}

std::optional<QString> StagedFile::publish(const QString &baseName, const QString &extension, bool durable)
{
    if (m_fd < 0 || m_published)
        return std::nullopt;
    if (durable && ::fsync(m_fd) != 0) {
        fail(errno, m_workPath.isEmpty() ? m_folder : m_workPath);
        return std::nullopt;
    }
    const QString stem = m_folder + QLatin1Char('/') + baseName;
    for (int n = 1; n < 10000; ++n) {
        const QString target = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QLatin1Char('.') + extension;
        const int error = linkAs(target);
        if (error == EEXIST)
            continue;
        if (error != 0) {
            fail(error, target);
            return std::nullopt;
        }
        m_published = true;
        // The work file's name goes; the file keeps the one it was given.
        if (!m_workPath.isEmpty())
            ::unlink(QFile::encodeName(m_workPath).constData());
        return target;
    }
    fail(EEXIST, stem);
    return std::nullopt;
}

int StagedFile::linkAs(const QString &target) const
{
    const QByteArray to = QFile::encodeName(target);
    if (m_workPath.isEmpty())
        return ::linkat(AT_FDCWD, descriptorPath(m_fd).constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0
            ? 0
            : errno;
    const QByteArray from = QFile::encodeName(m_workPath);
    if (::link(from.constData(), to.constData()) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    // A file system without hard links (FAT, some network shares): a rename
    // that never replaces what is there.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // Without that as well: the name is taken first, then the whole file is
    // renamed over it at once.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (::rename(from.constData(), to.constData()) == 0)
        return 0;
    const int error = errno;
    ::unlink(to.constData());
    return error;
}

bool StagedFile::isWorkFileName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("\\A") + QRegularExpression::escape(workPrefix())
                                            + QStringLiteral("[A-Za-z0-9]{6}(?:\\.[A-Za-z0-9]{1,8})?\\z"));
    return pattern.match(fileName).hasMatch();
}

void StagedFile::removeAbandoned(const QString &folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isWorkFileName(name))
            continue;
        const QByteArray native = QFile::encodeName(name);
        // Only regular files, looked at before they are opened.
        struct stat named{};
        if (::fstatat(dir, native.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int fd = ::openat(dir, native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        // A running program that writes it holds its lock. Free, and still
        // the file under that name: it was left behind.
        struct stat opened{};
        if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dir, native.constData(), 0);
        ::close(fd);
    }
    ::close(dir);
}
