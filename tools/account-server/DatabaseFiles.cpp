#include "DatabaseFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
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
    explicit Descriptor(int value)
        : fd(value)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd;
};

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
// regular file of the running user is taken.
bool checkEntry(const QString &file, const struct stat &status, QString *error)
{
    if (S_ISLNK(status.st_mode))
        return fail(error, QStringLiteral("%1 is a symbolic link, which the server does not follow").arg(file));
    if (!S_ISREG(status.st_mode))
        return fail(error, QStringLiteral("%1 is not a regular file").arg(file));
    if (status.st_uid != ::geteuid())
        return fail(error, QStringLiteral("%1 is owned by %2, not by %3, who runs the server")
                               .arg(file, userName(status.st_uid), userName(::geteuid())));
    return true;
}

// Whoever owns the folder, or may write it while it is not sticky, can
// rename the database's files away and put their own in their place.
bool checkFolder(const QString &folder, const struct stat &status, QString *error)
{
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        return fail(error, QStringLiteral("the folder %1 is owned by %2, neither by %3, who runs the server, nor by root")
                               .arg(folder, userName(status.st_uid), userName(::geteuid())));
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
        return fail(error, QStringLiteral("the folder %1 may be written by other users and is not sticky, so they "
                                          "could replace the database's files")
                               .arg(folder));
    return true;
}

bool openedOthers(mode_t mode)
{
    return (mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0;
}

} // namespace

bool makePrivate(const QString &path, bool *exposed, QString *error)
{
    *exposed = false;
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..")
        return fail(error, QStringLiteral("%1 names a folder, not a database file").arg(path));
    // The folder is taken as its path leads (a link to it is fine); what is
    // checked and used after is the folder that was opened.
    const QString folder = info.absolutePath();
    const Descriptor directory(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status{};
    if (directory.fd < 0 || ::fstat(directory.fd, &status) != 0)
        return failErrno(error, QStringLiteral("cannot open the folder %1"), folder);
    if (!checkFolder(folder, status, error))
        return false;

    // Companion files left by an earlier run or made by another tool, first:
    // when one is not ours, nothing is made. The folder lets no one else swap
    // a file of ours for theirs, so the name checked is the file changed.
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
    return true;
}

bool checkCompanions(const QString &path, QString *error)
{
    for (const char *suffix : companionSuffixes) {
        const QString companion = path + QLatin1String(suffix);
        struct stat status{};
        if (::lstat(QFile::encodeName(companion).constData(), &status) != 0) {
            if (errno == ENOENT)
                continue;
            return failErrno(error, QStringLiteral("cannot read %1"), companion);
        }
        if (!checkEntry(companion, status, error))
            return false;
    }
    return true;
}

} // namespace DatabaseFiles
