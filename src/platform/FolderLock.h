#pragma once

#include <QString>

// A lock on a folder (flock(2) on the folder itself): shared by everything
// that works in the folder, exclusive for removing it. The update installer
// holds a shared one on its work folder while it downloads, and the
// replacement script takes its own until it ends, so a later start removes
// only work folders nobody works in.
class FolderLock
{
public:
    enum class Mode { shared, exclusive };

    // Tries once, without waiting; isHeld() says whether it got the lock. A
    // symbolic link is never followed.
    FolderLock(const QString &folder, Mode mode);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
