#include "DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace DatabaseFiles {

namespace {

struct Descriptor
{
    explicit Descriptor(int value = -1)
        : fd(value)
    {
    }
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    void reset(int value)
    {
        if (fd >= 0)
            ::close(fd);
        fd = value;
    }
    int fd;
};

std::function<void(const QString &)> &beforeOpenHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The user's name, or "uid N" for a user without one.
QString userName(uid_t uid)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name
        && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// what names the file as %1.
bool failErrno(QString *error, const QString &what, const QString &file)
{
    const int code = errno;
    return fail(error, what.arg(file) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code)));
}

// Another user's file, or a link to one, would give them the secret: only a
// regular file of the running user is taken. A file with other names could
// be one of root's files linked there (while the folder was open to others)
// for SQLite to write over.
bool checkEntry(const QString &file, const struct stat &status, QString *error)
{
    if (S_ISLNK(status.st_mode))
        return fail(error, QStringLiteral("%1 is a symbolic link, which the server does not follow").arg(file));
    if (!S_ISREG(status.st_mode))
        return fail(error, QStringLiteral("%1 is not a regular file").arg(file));
    if (status.st_uid != ::geteuid())
        return fail(error, QStringLiteral("%1 is owned by %2, not by %3, who runs the server")
                               .arg(file, userName(status.st_uid), userName(::geteuid())));
    if (status.st_nlink != 1)
        return fail(error, QStringLiteral("%1 has other names (hard links), which the server does not use").arg(file));
    return true;
}

bool othersMayWrite(const struct stat &status)
{
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Whoever owns a folder on the way can rename what is in it.
bool checkFolderOwner(const QString &folder, const struct stat &status, QString *error)
{
    const uid_t me = ::geteuid();
    if (status.st_uid == me || status.st_uid == 0)
        return true;
    if (me == 0)
        return fail(error, QStringLiteral("the folder %1 is owned by %2, not by root, who runs the server")
                               .arg(folder, userName(status.st_uid)));
    return fail(error, QStringLiteral("the folder %1 is owned by %2, neither by %3, who runs the server, nor by root")
                           .arg(folder, userName(status.st_uid), userName(me)));
}

// A folder above the database's: others who may write it while it is not
// sticky could move the next folder away and put one of theirs in its place.
bool checkFolderAbove(const QString &folder, const QString &next, const struct stat &status, QString *error)
{
    if (!checkFolderOwner(folder, status, error))
        return false;
    if (othersMayWrite(status) && !(status.st_mode & S_ISVTX))
        return fail(error, QStringLiteral("the folder %1 may be written by other users and is not sticky, so they "
                                          "could put a folder of their own in place of %2")
                               .arg(folder, next));
    return true;
}

// The database's folder: no one else may make files in it, sticky or not.
bool checkDatabaseFolder(const QString &folder, const struct stat &status, QString *error)
{
    if (!checkFolderOwner(folder, status, error))
        return false;
    if (othersMayWrite(status))
        return fail(error, QStringLiteral("the folder %1 may be written by other users, who could make files where "
                                          "SQLite keeps the database's log and journal; keep the database in a "
                                          "folder that only %2 may write")
                               .arg(folder, userName(::geteuid())));
    return true;
}

// Opens folder by walking from / to it, its links resolved first and none
// followed on the way, and checks every folder passed. *canonical is its
// path as walked.
bool openFolder(const QString &folder, Descriptor *directory, QString *canonical, QString *error)
{
    char *real = ::realpath(QFile::encodeName(folder).constData(), nullptr);
    if (!real)
        return failErrno(error, QStringLiteral("cannot open the folder %1"), folder);
    const QByteArray walk(real);
    std::free(real);
    directory->reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QString walked = QStringLiteral("/");
    struct stat status{};
    for (const QByteArray &part : walk.split('/')) {
        if (part.isEmpty())
            continue;
        if (directory->fd < 0 || ::fstat(directory->fd, &status) != 0)
            return failErrno(error, QStringLiteral("cannot open the folder %1"), walked);
        const QString next = (walked.endsWith(QLatin1Char('/')) ? walked : walked + QLatin1Char('/'))
                             + QFile::decodeName(part);
        if (!checkFolderAbove(walked, next, status, error))
            return false;
        directory->reset(::openat(directory->fd, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        walked = next;
    }
    if (directory->fd < 0 || ::fstat(directory->fd, &status) != 0)
        return failErrno(error, QStringLiteral("cannot open the folder %1"), walked);
    if (!checkDatabaseFolder(walked, status, error))
        return false;
    *canonical = walked;
    return true;
}

bool openedOthers(mode_t mode)
{
    return (mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0;
}

} // namespace

bool makePrivate(const QString &path, QString *resolved, bool *exposed, QString *error)
{
    *exposed = false;
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..")
        return fail(error, QStringLiteral("%1 names a folder, not a database file").arg(path));
    // What is checked and used after is the folder that was opened; SQLite
    // gets its path with no links, in which no one else can change a thing.
    Descriptor directory;
    QString folder;
    if (!openFolder(info.absolutePath(), &directory, &folder, error))
        return false;
    struct stat status{};

    // Companion files left by an earlier run or made by another tool, first:
    // when one is not ours, nothing is made. No one else can make or swap a
    // file in the folder, so the name checked is the file changed.
    for (const char *suffix : companionSuffixes) {
        const QByteArray companion = name + suffix;
        const QString companionPath = path + QLatin1String(suffix);
        if (::fstatat(directory.fd, companion.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return failErrno(error, QStringLiteral("cannot read %1"), companionPath);
        }
        if (!checkEntry(companionPath, status, error))
            return false;
        if ((status.st_mode & 07777) != 0600) {
            *exposed = *exposed || openedOthers(status.st_mode);
            if (::fchmodat(directory.fd, companion.constData(), 0600, 0) != 0)
                return failErrno(error, QStringLiteral("cannot make %1 private"), companionPath);
        }
    }

    // SQLite gives the files it makes beside the database the database's
    // mode (over the umask) and, run as root, its owner: the database is
    // made the running user's alone before SQLite opens it.
    int fd = -1;
    if (::fstatat(directory.fd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!checkEntry(path, status, error))
            return false;
        fd = ::openat(directory.fd, name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    } else if (errno == ENOENT) {
        fd = ::openat(directory.fd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    const Descriptor database(fd);
    if (database.fd < 0 || ::fstat(database.fd, &status) != 0)
        return failErrno(error, QStringLiteral("cannot open %1"), path);
    if (!checkEntry(path, status, error))
        return false;
    if ((status.st_mode & 07777) != 0600) {
        *exposed = *exposed || openedOthers(status.st_mode);
        if (::fchmod(database.fd, 0600) != 0)
            return failErrno(error, QStringLiteral("cannot make %1 private"), path);
    }
    *resolved = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + QFile::decodeName(name);
    return true;
}

void setBeforeOpenHook(std::function<void(const QString &resolved)> hook)
{
    beforeOpenHook() = std::move(hook);
}

void beforeOpen(const QString &resolved)
{
    if (beforeOpenHook())
        beforeOpenHook()(resolved);
}

} // namespace DatabaseFiles
