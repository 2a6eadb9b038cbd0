/*
 * Syncs the given settings, copies their file to a fresh temporary path and opens a new INI
 * QSettings there.
 */
#include "support/RestartedSettings.h"

#include <QFile>

namespace testsupport {

RestartedSettings::RestartedSettings(QSettings *settings)
{
    settings->sync();
    const QString copy = m_dir.filePath(QStringLiteral("restarted.ini"));
    QFile::copy(settings->fileName(), copy);
    m_settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
}

} // namespace testsupport
