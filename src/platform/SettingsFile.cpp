#include "platform/SettingsFile.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcSettingsFile, "velmorax.settings", QtWarningMsg)

SettingsFile::SettingsFile(QString path)
{
    // Looked at just before QSettings reads it. A file swapped in between
    // would have to be swapped by someone who can write the user's config
    // folder, who could as well write the settings themselves.
    const std::optional<RegularFile::Refusal> refusal = RegularFile::check(path, maximumBytes);
    if (!refusal || *refusal == RegularFile::Refusal::missing) {
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        return;
    }
    qCWarning(lcSettingsFile, "Velmorax: %s %s; using the built-in settings for this run and leaving the file as it is"
              " (changes made in this run are not kept).",
              qPrintable(QDir::toNativeSeparators(path)), RegularFile::describe(*refusal));
    // QSettings writes what changed to its file, at the latest when it goes.
    // Given a file that can never be made (its folder would be /dev/null),
    // it reads nothing, writes nothing anywhere, and keeps every change in
    // memory, where it is read back for the rest of the run.
    m_usesFile = false;
    m_settings = std::make_unique<QSettings>(QStringLiteral("/dev/null/Velmorax.ini"), QSettings::IniFormat);
}

SettingsFile::~SettingsFile() = default;

QString SettingsFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Velmorax/Velmorax.ini");
}
