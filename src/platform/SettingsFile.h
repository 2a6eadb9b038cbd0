#pragma once

#include <QString>

#include <memory>

class QSettings;

// The program's settings: one INI file in the user's config folder, opened
// only when it is a regular file (a symbolic link to one is followed, and
// written through) of at most maximumBytes, or when it does not exist yet.
// Anything else in its place (a FIFO, whose open would wait for ever; a
// folder; a device; a file far larger than settings ever are) is left
// exactly as it is: the run starts from the built-in settings, says so once
// on standard error, and keeps what it changes in memory only, for the run.
// Main thread only.
class SettingsFile
{
public:
    // Far above any real settings file (a few KiB), far below what would
    // hold up the start.
    static constexpr qint64 maximumBytes = 4 * 1024 * 1024;

    explicit SettingsFile(QString path);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    // "Velmorax/Velmorax.ini" in the user's config folder ($XDG_CONFIG_HOME,
    // else ~/.config).
    static QString defaultPath();

    // The settings of this run; lives as long as this object.
    QSettings *settings() const { return m_settings.get(); }
    // False when the file at the path was refused and the settings of this
    // run are kept in memory.
    bool usesFile() const { return m_usesFile; }

private:
    std::unique_ptr<QSettings> m_settings;
    bool m_usesFile = true;
};
