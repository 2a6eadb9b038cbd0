#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// Settings as a restarted program reads them from disk.
//
// QSettings keeps the parsed values of a file in a per-process cache, so a
// second QSettings on the same path in the same process gets the values back
// with their in-memory types (a one-element QStringList stays a list), where
// a new process would read a plain QString from an INI file. This copies the
// file to a fresh path, so its text is parsed again as after a restart.
class RestartedSettings
{
public:
    // settings is synced first; its file is copied.
    explicit RestartedSettings(QSettings *settings);
    QSettings *settings() { return m_settings.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace testsupport
