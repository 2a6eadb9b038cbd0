#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

TempSettings::TempSettings()
    : m_settings(std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")),
                                             QSettings::IniFormat))
{
}

QString TempSettings::path() const
{
    return m_dir.filePath(QStringLiteral("settings.ini"));
}

std::unique_ptr<QSettings> TempSettings::reopen() const
{
    m_settings->sync();
    return std::make_unique<QSettings>(path(), QSettings::IniFormat);
}

QString sharedFixture(const QString &name)
{
    const QString source = qEnvironmentVariable("VELMORAX_SOURCE_DIR");
    for (const QString &candidate : {source + QStringLiteral("/../shared/fixtures/"),
                                     source + QStringLiteral("/tests/fixtures/")}) {
        const QString path = QDir::cleanPath(candidate + name);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString runtimeDir()
{
    return qEnvironmentVariable("VELMORAX_RUNTIME_DIR");
}

} // namespace testsupport
