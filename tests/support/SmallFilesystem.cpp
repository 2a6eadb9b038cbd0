/*
 * Mounts a size-limited tmpfs over its temporary folder so tests can write onto a disk that runs
 * out. The constructor puts a reason in m_error rather than failing loudly, fill() then packs the
 * mount nearly full, and the destructor detaches it.
 */
#include "support/SmallFilesystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

SmallFilesystem::SmallFilesystem(int kilobytes)
{
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    if (::geteuid() != 0) {
        m_error = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        m_error = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFilesystem::~SmallFilesystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

bool SmallFilesystem::fill(qint64 leaveBytes)
{
    QFile filler(m_folder.filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    // The file is unbuffered, so each 4096-byte block reaches the kernel at once, and the first
    // short or failed write marks where the tmpfs is full.
    while (filler.write(block) == block.size()) {
    }
    if (filler.error() != QFileDevice::ResourceError)
        return false;
    // For example, full at 1048576 bytes with leaveBytes 8192 truncates to 1040384, and a larger
    // leaveBytes stops at zero.
    return leaveBytes <= 0 || filler.resize(std::max<qint64>(0, filler.size() - leaveBytes));
}
