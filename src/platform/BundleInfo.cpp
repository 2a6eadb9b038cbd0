#include "platform/BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Info.json is a few hundred bytes; anything larger is not ours.
constexpr qint64 maximumBytes = 1024 * 1024;

void warn(const QString &path, const char *why)
{
    qWarning("Velmorax: %s %s; using the built-in settings.", qPrintable(QDir::toNativeSeparators(path)), why);
}

// The file's bytes when it is a regular file of a sane size; otherwise
// nothing, with the reason. Never blocks: a FIFO or a device in its place is
// refused by stat() before it is opened, and the open does not wait (a swap
// between the two is caught by fstat()).
std::optional<QByteArray> readRegularFile(const QString &path, const char **why)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info{};
    if (::stat(native.constData(), &info) != 0) {
        *why = errno == ENOENT ? nullptr : "cannot be read";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = "is not a regular file";
        return std::nullopt;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = "cannot be read";
        return std::nullopt;
    }
    QByteArray bytes;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = "is not a regular file";
    } else if (info.st_size > maximumBytes) {
        *why = "is too large";
    } else {
        bytes.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        if (done != bytes.size())
            *why = "cannot be read";
    }
    ::close(fd);
    if (*why)
        return std::nullopt;
    return bytes;
}

} // namespace

JsonBundleInfo::JsonBundleInfo(const QString &path)
{
    const char *why = nullptr;
    const std::optional<QByteArray> bytes = readRegularFile(path, &why);
    if (!bytes) {
        // A missing file is a run without an install (a test, a tool): no keys, quietly.
        if (why)
            warn(path, why);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        warn(path, "is not a JSON object");
        return;
    }
    m_values = document.object().toVariantHash();
}

QVariantHash JsonBundleInfo::parse(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return {};
    return document.object().toVariantHash();
}

QVariant JsonBundleInfo::value(const QString &key) const
{
    return m_values.value(key);
}

QString JsonBundleInfo::defaultPath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/Info.json");
    if (QFileInfo::exists(beside))
        return beside;
    return dir + QStringLiteral("/resources/Info.json");
}

const BundleInfo &BundleInfo::main()
{
    static const JsonBundleInfo info(JsonBundleInfo::defaultPath());
    return info;
}
