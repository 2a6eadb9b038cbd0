/*
 * Reads /proc/meminfo whole and returns its MemAvailable figure converted to bytes; a missing file
 * or line, or an unparsable or negative number, gives nothing.
 */
#include "platform/SystemMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace SystemMemory {

std::optional<qint64> availableBytes()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "MemAvailable:   12345678 kB"
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // Thirteen characters skip "MemAvailable:"; " 12345678 kB" gives 12345678 * 1024 bytes.
        const QList<QByteArray> fields = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 kilobytes = fields.value(0).toLongLong(&ok);
        if (!ok || kilobytes < 0)
            return std::nullopt;
        return kilobytes * 1024;
    }
    return std::nullopt;
}

} // namespace SystemMemory
