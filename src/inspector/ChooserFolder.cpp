#include "inspector/ChooserFolder.h"

#include <QDir>
#include <QFileInfo>

ChooserFolder::ChooserFolder(QStandardPaths::StandardLocation kind)
    : m_kind(kind)
{
}

QString ChooserFolder::startFolder() const
{
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    // The kind's folder as the desktop names it (XDG user dirs); a new
    // account may not have it yet.
    const QString standard = QStandardPaths::writableLocation(m_kind);
    if (!standard.isEmpty() && QFileInfo(standard).isDir())
        return standard;
    return QDir::homePath();
}

void ChooserFolder::remember(const QString &chosenFile)
{
    m_lastFolder = QFileInfo(chosenFile).absolutePath();
}
