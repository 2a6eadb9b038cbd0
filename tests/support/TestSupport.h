#pragma once

#include <QGuiApplication>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace testsupport {

// True when the suite runs against a real X server.
bool onX11();

// A settings file of its own in a temporary folder, removed afterwards.
class TempSettings
{
public:
    TempSettings();
    QSettings *settings() { return m_settings.get(); }
    QString path() const;
    // A second QSettings on the same file (synced first). Writes through either
    // reach the same file. QSettings caches parsed files per process, so values
    // come back with their in-memory types: to see the types a new process
    // reads from the INI text (a one-element list as a plain string), use
    // RestartedSettings.
    std::unique_ptr<QSettings> reopen() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};

// A file of the shared fixtures folder (desktop screenshot, ...), or an empty
// string when the folder is not beside the checkout.
QString sharedFixture(const QString &name);

// The build's runtime folder: the executable, Info.json and resources/.
QString runtimeDir();

// Copies the folder `from` with everything below it to `to`; false when a
// file could not be copied.
bool copyTree(const QString &from, const QString &to);

// Runs `program` to its end (10 s at most) and gives what it printed on
// standard output, trimmed.
QString outputOf(const QString &program, const QStringList &arguments);

// The largest resident size this process has had (VmHWM), in bytes, since
// the last resetPeakMemory() (or since it started).
qint64 peakMemory();
void resetPeakMemory();

} // namespace testsupport

// Skips the current test with a reason when no X server is reachable. Under
// scripts/test, which starts one and sets VELMORAX_X11_REQUIRED, a missing
// server is a failure instead.
#define VELMORAX_REQUIRE_X11()                                                            \
    do {                                                                                  \
        if (!testsupport::onX11()) {                                                      \
            if (qEnvironmentVariableIsSet("VELMORAX_X11_REQUIRED"))                       \
                QFAIL("the X server started for this run cannot be reached");            \
            QSKIP("needs an X server: run through scripts/test, which starts Xvfb");     \
        }                                                                                 \
    } while (false)
