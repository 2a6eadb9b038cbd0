#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

// A program run inside a private D-Bus session with a gnome-keyring-daemon
// of its own, in a temporary home: never the user's bus or keyring. The
// keyring has an unlocked login collection behind its "default" alias, or
// none at all: as the keyring a bare session bus starts (the program then
// runs without a display, so the keyring cannot ask to make one), or as a
// desktop's keyring that was never given a login keyring, which asks its
// user for a password to make one on the display the caller names.
class KeyringSession
{
public:
    enum class Keyring { unlockedLogin, noDefaultCollection, asksForNewKeyring };

    // The exit code of a run whose keyring could not be started; a program
    // that finds the keyring unreachable answers with it too.
    static constexpr int keyringUnavailable = 77;

    struct Run
    {
        bool finished = false; // false: still running at the time limit, and killed
        QProcess::ExitStatus exitStatus = QProcess::NormalExit;
        int exitCode = -1;
        QByteArray output; // standard output and error
        bool keyringUnavailable() const
        {
            return finished && exitStatus == QProcess::NormalExit && exitCode == KeyringSession::keyringUnavailable;
        }
        bool succeeded() const { return finished && exitStatus == QProcess::NormalExit && exitCode == 0; }
    };

    // What is missing here for such a session (dbus-run-session,
    // gnome-keyring-daemon), or an empty string.
    static QString missingTools();

    // Runs the program with its arguments there, its environment being this
    // one's with `variables` added, for at most timeoutMs.
    static Run run(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &variables = QProcessEnvironment(), int timeoutMs = 60000,
                   Keyring keyring = Keyring::unlockedLogin);
};

} // namespace testsupport
