#pragma once

#include <QString>

#include <memory>

class QSettings;

// The program's settings: one INI file in the user's config folder, opened
// only when it is a regular file (a symbolic link to one is followed, and
// written through) of at most maximumBytes that this process may read, or
// when it does not exist yet. Anything else in its place (a FIFO, whose open
// would wait for ever; a folder; a device; a file far larger than settings
// ever are; a file the user may not read; a file that is not wholly
// settings text, such as random bytes, prose, or settings with a stray line
// among them, which the INI reader skips without a word and a rewrite would
// drop) is left exactly as it is: the run starts from the built-in settings,
// says so once on standard error, and keeps what it changes in memory only,
// for the run. A file that can be read
// but not written (its mode, its folder's, a read-only file system), or one
// that cannot be made, is read but never written: the run says so once and
// keeps its changes in memory the same way. Main thread only.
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
    // False when the file at the path was refused, or cannot be written, and
    // the settings of this run are kept in memory.
    bool usesFile() const { return m_usesFile; }

private:
    std::unique_ptr<QSettings> m_settings;
    bool m_usesFile = true;
};
