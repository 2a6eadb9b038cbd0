/*
 * Decides whether a path names a regular file no larger than a caller's bound, and reads such a
 * file whole. check looks with stat and hands the result to judge; read runs check before any
 * open, then opens without blocking and judges fstat of the opened descriptor once more, so what
 * is read is what passed that second test.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

// Type is tested before size, so a FIFO or device is notRegular whatever st_size says; a size
// equal to the bound passes (bound 1024: 1024 bytes is accepted, 1025 is tooLarge).
std::optional<Refusal> judge(const struct stat &info, qint64 maximumBytes)
{
    if (!S_ISREG(info.st_mode))
        return Refusal::notRegular;
    if (info.st_size > maximumBytes)
        return Refusal::tooLarge;
    return std::nullopt;
}

} // namespace

std::optional<Refusal> check(const QString &path, qint64 maximumBytes)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? Refusal::missing : Refusal::unreadable;
    return judge(info, maximumBytes);
}

std::optional<QByteArray> read(const QString &path, qint64 maximumBytes, Refusal *refusal)
{
    // Looked at first: opening a device can have effects of its own.
    if (const std::optional<Refusal> seen = check(path, maximumBytes)) {
        *refusal = *seen;
        return std::nullopt;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *refusal = errno == ENOENT ? Refusal::missing : Refusal::unreadable;
        return std::nullopt;
    }
    std::optional<QByteArray> bytes;
    struct stat info{};
    if (::fstat(fd, &info) != 0) {
        *refusal = Refusal::unreadable;
    } else if (const std::optional<Refusal> opened = judge(info, maximumBytes)) {
        *refusal = *opened;
    } else {
        QByteArray content(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < content.size()) {
            const ssize_t n = ::read(fd, content.data() + done, size_t(content.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file ended early (it shrank after fstat) and a negative value is a
            // read error; either leaves done below the size and so ends as unreadable, while bytes
            // added after fstat are never read.
            if (n <= 0)
                break;
            done += n;
        }
        if (done == content.size())
            bytes = std::move(content);
        else
            *refusal = Refusal::unreadable;
    }
    ::close(fd);
    return bytes;
}

const char *describe(Refusal refusal)
{
    switch (refusal) {
    case Refusal::missing:
        return "does not exist";
    case Refusal::notRegular:
        return "is not a regular file";
    case Refusal::tooLarge:
        return "is too large";
    case Refusal::unreadable:
        break;
    }
    return "cannot be read";
}

} // namespace RegularFile
