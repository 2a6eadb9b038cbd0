/*
 * Runs a program inside dbus-run-session with a gnome-keyring-daemon of its own, in a home and XDG
 * folders that all lie inside a temporary directory. missingTools() reports which of the two
 * helpers is not on the PATH; run() builds the environment, hands dbus-run-session a short shell
 * script that starts the keyring and then the program, and collects the exit and merged output
 * within a time limit.
 */
#include "support/KeyringSession.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {

// Names each helper that findExecutable() cannot find, joined by ", "; an empty string when both
// are there.
QString KeyringSession::missingTools()
{
    QStringList missing;
    for (const QString &tool : {QStringLiteral("dbus-run-session"), QStringLiteral("gnome-keyring-daemon")}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing.append(tool);
    }
    return missing.join(QStringLiteral(", "));
}

KeyringSession::Run KeyringSession::run(const QString &program, const QStringList &arguments,
                                        const QProcessEnvironment &variables, int timeoutMs, Keyring keyring)
{
    Run run;
    QTemporaryDir home;
    // Without a temporary home the default Run comes back: finished false and exitCode -1, so both
    // succeeded() and keyringUnavailable() are false.
    if (!home.isValid())
        return run;
    QDir(home.path()).mkpath(QStringLiteral("data"));
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    // dbus-run-session gives the script a bus address of its own, so nothing here reaches the
    // caller's session bus.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (keyring == Keyring::noDefaultCollection) {
        // Without a display the keyring cannot ask for a password to make
        // the collection, a window that would wait for a user.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    // Added last, so a caller's value replaces any set above, HOME and the XDG folders included.
    environment.insert(variables);

    // Inside the private session: a keyring of our own (unlocking it makes
    // the login collection), then the program.
    const QString start = keyring == Keyring::unlockedLogin
        ? QStringLiteral("printf 'velmorax-test' | \"$1\" --unlock --components=secrets --daemonize")
        : QStringLiteral("\"$1\" --components=secrets --daemonize");
    // The keyring's output is discarded; if it cannot start, the script exits with
    // keyringUnavailable (77). After shift drops the daemon's path, "$@" is the program and its
    // arguments.
    const QString script = QStringLiteral("%1 >/dev/null || exit %2\n"
                                          "shift\n"
                                          "\"$@\"\n")
                               .arg(start)
                               .arg(keyringUnavailable);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // "sh" becomes the script's $0, the daemon's path $1, then the program and its arguments
    // follow.
    process.start(QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")),
                  QStringList{QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                              QStringLiteral("sh"), QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")),
                              program}
                      + arguments);
    if (!process.waitForStarted()) {
        run.output = process.errorString().toUtf8();
        return run;
    }
    // Past the time limit the process is killed and waited for again so its status can be read;
    // finished stays false.
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    // Channels were merged, so this holds standard output and error together.
    run.output = process.readAll();
    return run;
}

} // namespace testsupport
