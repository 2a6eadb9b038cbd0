#include "DatabaseFiles.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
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

// A folder on the walk: its descriptor, its path as walked and its status.
struct WalkedFolder
{
    std::unique_ptr<Descriptor> directory;
    QString path;
    struct stat status{};
};

QString childPath(const QString &folder, const QString &name)
{
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name;
}

// Opens the folder name inside parent without following a link, and reads
// its status from the descriptor (what was opened is what is checked).
bool openChild(const WalkedFolder &parent, const QByteArray &name, WalkedFolder *child, QString *error)
{
    child->path = childPath(parent.path, QFile::decodeName(name));
    child->directory = std::make_unique<Descriptor>(
        ::openat(parent.directory->fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child->directory->fd < 0 || ::fstat(child->directory->fd, &child->status) != 0)
        return failErrno(error, QStringLiteral("cannot open the folder %1"), child->path);
    return true;
}

// The most links followed on one walk, as the kernel allows.
constexpr int kMaxLinks = 40;

// Opens the database's folder by walking its path as given, from / (a
// relative path from the current folder's real path), one name at a time
// and without letting the system follow a link: every folder passed is
// checked before anything in it is looked at, so a folder another user owns
// or may change ends the walk before a link in it is read or a folder made.
// A symbolic link on the way is followed only when it is the running user's
// or root's and lies in a folder that passed; its target is walked the same
// way. The names that do not exist yet are made (0700) through the
// descriptor of the folder checked last. *canonical is the folder's path as
// walked, with no link on it.
bool openFolder(const QByteArray &folder, Descriptor *directory, QString *canonical, QString *error)
{
    QList<QByteArray> pending = folder.split('/');
    if (!folder.startsWith('/')) {
        char *current = ::getcwd(nullptr, 0);
        if (!current)
            return failErrno(error, QStringLiteral("cannot open the folder %1"), QStringLiteral("."));
        pending = QByteArray(current).split('/') + pending;
        std::free(current);
    }
    std::vector<WalkedFolder> walked(1);
    walked.back().path = QStringLiteral("/");
    walked.back().directory = std::make_unique<Descriptor>(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (walked.back().directory->fd < 0 || ::fstat(walked.back().directory->fd, &walked.back().status) != 0)
        return failErrno(error, QStringLiteral("cannot open the folder %1"), QStringLiteral("/"));
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray name = pending.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            // The folder it was reached from, as the kernel goes up.
            if (walked.size() > 1)
                walked.pop_back();
            continue;
        }
        const WalkedFolder &here = walked.back();
        const QString next = childPath(here.path, QFile::decodeName(name));
        // Nothing inside a folder is trusted before the folder is.
        if (!checkFolderAbove(here.path, next, here.status, error))
            return false;
        struct stat status{};
        if (::fstatat(here.directory->fd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return failErrno(error, QStringLiteral("cannot open the folder %1"), next);
            // Made by this user, in a folder that passed; one that another
            // user made there first is found and checked below.
            if (::mkdirat(here.directory->fd, name.constData(), 0700) != 0 && errno != EEXIST)
                return failErrno(error, QStringLiteral("cannot make the folder %1"), next);
            if (::fstatat(here.directory->fd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return failErrno(error, QStringLiteral("cannot open the folder %1"), next);
        }
        if (S_ISLNK(status.st_mode)) {
            const uid_t me = ::geteuid();
            if (status.st_uid != me && status.st_uid != 0)
                return fail(error, QStringLiteral("%1 is a symbolic link owned by %2, which the server does not "
                                                  "follow")
                                       .arg(next, userName(status.st_uid)));
            if (++links > kMaxLinks)
                return fail(error, QStringLiteral("cannot open the folder %1: %2")
                                       .arg(next, QString::fromLocal8Bit(std::strerror(ELOOP))));
            QByteArray target(PATH_MAX, '\0');
            const ssize_t length = ::readlinkat(here.directory->fd, name.constData(), target.data(), target.size());
            if (length >= ssize_t(target.size()))
                errno = ENAMETOOLONG;
            if (length < 0 || length >= ssize_t(target.size()))
                return failErrno(error, QStringLiteral("cannot read the link %1"), next);
            target.truncate(length);
            if (target.startsWith('/'))
                walked.resize(1);
            pending = target.split('/') + pending;
            continue;
        }
        if (!S_ISDIR(status.st_mode))
            return fail(error, QStringLiteral("%1 is not a folder").arg(next));
        WalkedFolder child;
        if (!openChild(here, name, &child, error))
            return false;
        walked.push_back(std::move(child));
    }
    const WalkedFolder &database = walked.back();
    if (!checkDatabaseFolder(database.path, database.status, error))
        return false;
    directory->reset(::dup(database.directory->fd));
    if (directory->fd < 0)
        return failErrno(error, QStringLiteral("cannot open the folder %1"), database.path);
    *canonical = database.path;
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
    // The path as given: its folder is walked name by name (openFolder), not
    // resolved by the system first.
    const QByteArray given = QFile::encodeName(path);
    const qsizetype slash = given.lastIndexOf('/');
    const QByteArray name = given.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return fail(error, QStringLiteral("%1 names a folder, not a database file").arg(path));
    const QByteArray folderPath = slash < 0 ? QByteArray() : slash == 0 ? QByteArray("/") : given.left(slash);
    // What is checked and used after is the folder that was opened; SQLite
    // gets its path with no links, in which no one else can change a thing.
    Descriptor directory;
    QString folder;
    if (!openFolder(folderPath, &directory, &folder, error))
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
