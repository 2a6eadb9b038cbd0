#pragma once

#include <QString>
#include <QTemporaryDir>

// A tmpfs of `kilobytes` mounted on a temporary folder for the life of the
// object, for writes onto a full disk. Mounting needs root (CAP_SYS_ADMIN);
// error() says why it failed.
class SmallFilesystem
{
public:
    explicit SmallFilesystem(int kilobytes);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem &) = delete;
    SmallFilesystem &operator=(const SmallFilesystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_folder.path(); }

    // Writes a filler file until the file system refuses more, then gives
    // back `leaveBytes` of it: 0 leaves the disk full, a few KiB leave room
    // for the start of a write but not for all of it.
    bool fill(qint64 leaveBytes = 0);

private:
    QTemporaryDir m_folder;
    QString m_error;
    bool m_mounted = false;
};
