#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace desk {

// Writes why to stderr and ends the benchmark (the rig's destructor does not
// run: everything it started is ended by failRig()).
[[noreturn]] void fail(const QString &why);
// A line of progress on stderr.
[[gnu::format(printf, 1, 2)]] void note(const char *format, ...);

// A run of an outside program: its wall time from start to exit.
struct Run
{
    bool ok = false;
    double ms = 0;
};

// The private desktop the benchmark drives: a work folder standing in for
// the user's home (config, data, cache, runtime folders), X servers each
// with openbox, a session bus with an unlocked keyring, the local account
// server with a signed-up user whose session sits in the keyring, and a copy
// of the built program whose update check goes to a closed loopback port.
class DesktopRig
{
public:
    DesktopRig();
    ~DesktopRig();

    QString path(const QString &name) const { return m_work.filePath(name); }
    QString program() const { return m_program; }
    // Leaves the work folder (logs, saved files) in place at the end.
    void keepWorkFolder() { m_work.setAutoRemove(false); }

    // Starts Xvfb with one screen of `size` ("2880x1800") and openbox on it,
    // the root window showing `wallpaper`, on `fixedDisplay` (":N") when one
    // is given, else on a free display. Returns ":N".
    QString startDesktop(const QString &size, const QImage &wallpaper, const QString &fixedDisplay = {});
    // Bus, keyring, account server, the signed-in session.
    void startSession();

    // The environment a program on `display` starts with.
    QProcessEnvironment environment(const QString &display) const;

    // Runs a program to its end; the time is from start to exit.
    Run run(const QString &program, const QStringList &arguments, const QString &display) const;

    // Ends everything started (also called on failure).
    void stopAll();

private:
    void setEnvironment(const QString &name, const QString &value);
    void copyProgram();

    QTemporaryDir m_work;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_processes; // X servers, window managers, keyring, account server
    qint64 m_busPid = 0;
    QString m_program;
    QString m_accountUrl;
    QString m_accountKey;
};

// A program left running until stop() (the one under test, the bare Qt
// window); its output goes to `log`, or nowhere when that is empty.
class Launched
{
public:
    Launched(const QString &program, const QProcessEnvironment &environment, const QString &log = {});
    ~Launched();
    Launched(const Launched &) = delete;
    Launched &operator=(const Launched &) = delete;
    void start();
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // How the program ended ("exit code 1", "killed by signal 9"), or empty
    // while it runs.
    QString ending();
    void stop();

private:
    QProcess m_process;
    QString m_program;
};

} // namespace desk
