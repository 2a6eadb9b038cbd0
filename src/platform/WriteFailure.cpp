#include "platform/WriteFailure.h"

#include <QFile>
#include <QFileDevice>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace WriteFailure {

std::optional<QString> systemReason(QFileDevice &file)
{
    const int fd = file.handle();
    struct stat status{};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // A short write ends where the disk had no block left, so the next one
    // is refused at once; a few blocks more make sure of it.
    static const std::array<char, 64 * 1024> zeros{};
    const off_t end = status.st_size;
    off_t written = 0;
    std::optional<QString> refusal;
    while (written < off_t(4 * zeros.size())) {
        const ssize_t n = ::pwrite(fd, zeros.data(), zeros.size(), end + written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            refusal = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        if (n == 0)
            break;
        written += n;
    }
    if (written > 0 && ::ftruncate(fd, end) != 0 && !refusal)
        refusal = QString::fromLocal8Bit(std::strerror(errno));
    return refusal;
}

QString reason(QFileDevice &file)
{
    if (std::optional<QString> system = systemReason(file))
        return *system;
    // Without a reason of its own a device answers with the text every
    // device has before anything went wrong.
    const QString qtReason = file.errorString();
    if (file.error() != QFileDevice::NoError && !qtReason.isEmpty() && qtReason != QFile().errorString())
        return qtReason;
    return QStringLiteral("The file was not written completely.");
}

} // namespace WriteFailure
