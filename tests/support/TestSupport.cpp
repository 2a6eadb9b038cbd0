/*
 * Small helpers for tests: the platform check, throwaway INI settings, finding fixtures and the
 * runtime folder through environment variables, copying folders, running a program for its output,
 * and reading the peak resident size of the process from /proc.
 */
#include "support/TestSupport.h"

#include "support/GenerousWaits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    // Syncing first lets the new QSettings on the same path see what was written through
    // m_settings.
    m_settings->sync();
    return std::make_unique<QSettings>(path(), QSettings::IniFormat);
}

QString sharedFixture(const QString &name)
{
    const QString source = qEnvironmentVariable("VELMORAX_SOURCE_DIR");
    // The first folder that holds the file wins.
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

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // For example, from "/a" and entry "/a/b/c" give to + "/b/c".
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

QString outputOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Output is read even when the wait runs out, giving whatever was printed so far.
    process.waitForFinished(VELMORAX_TEST_WAIT_MS);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

qint64 peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

void resetPeakMemory()
{
    // Writing 5 to clear_refs sets the peak back to the present size.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace testsupport
