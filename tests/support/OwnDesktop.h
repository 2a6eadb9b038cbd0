#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <sys/types.h>

namespace testsupport {

// A desktop of a suite's own: an Xvfb and a window manager on it, started
// before the suite's application connects. For suites that need another
// window manager than the openbox scripts/test runs everything under (a
// tiling one), or that start and stop bars and trays of their own without
// disturbing other suites. The server and the manager end with the object.
class OwnDesktop
{
public:
    enum class Manager { i3, openbox };

    struct Options
    {
        Manager manager = Manager::i3;
        QSize screen = QSize(1920, 1080);
        // i3 only: a bar at the bottom edge (i3bar), with or without its
        // tray (XEmbed system tray selection).
        bool bar = false;
        bool barTray = false;
    };

    // Starts the server and the manager and returns once the manager has
    // taken the screen; null with the reason in `error` when either could not.
    static std::unique_ptr<OwnDesktop> start(const Options &options, QString *error);
    ~OwnDesktop();
    OwnDesktop(const OwnDesktop &) = delete;
    OwnDesktop &operator=(const OwnDesktop &) = delete;

    // ":N", for DISPLAY.
    QString display() const { return m_display; }
    const Options &options() const { return m_options; }

    // Sends an i3 IPC command (i3-msg) to this desktop's i3 and returns its
    // answer; empty when the manager is not i3 or the command failed.
    QByteArray i3Message(const QStringList &arguments) const;

    // Stops the window manager's own process, or lets it go on again: a
    // manager that is slow to get to a window, as on a busy machine. Whether
    // the signal was delivered.
    bool pauseManager();
    bool resumeManager();

    // The desktop a suite's main() started (see VELMORAX_OWN_DESKTOP_MAIN);
    // null outside such a suite.
    static OwnDesktop *current();
    static void setCurrent(OwnDesktop *desktop);

private:
    OwnDesktop() = default;
    static pid_t spawn(const QStringList &command, const QString &display, const QString &logFile);
    void stop();

    Options m_options;
    QString m_display;
    QString m_folder;
    pid_t m_server = -1;
    pid_t m_manager = -1;
};

// Starts the desktop and points DISPLAY and the Qt platform at it. Under
// scripts/test (VELMORAX_X11_REQUIRED) a desktop that cannot start is a
// failure (exit code 1 from main); otherwise the suite runs offscreen and its
// X11 cases skip.
std::unique_ptr<OwnDesktop> startOwnDesktopForMain(const OwnDesktop::Options &options, bool *fatal);

} // namespace testsupport

// A QtTest main() whose suite runs on a desktop of its own (see OwnDesktop).
#define VELMORAX_OWN_DESKTOP_MAIN(TestObject, ...)                                       \
    int main(int argc, char *argv[])                                                     \
    {                                                                                    \
        bool fatal = false;                                                              \
        auto desktop = testsupport::startOwnDesktopForMain(                              \
            testsupport::OwnDesktop::Options __VA_ARGS__, &fatal);                       \
        if (fatal)                                                                       \
            return 1;                                                                    \
        testsupport::OwnDesktop::setCurrent(desktop.get());                              \
        QApplication app(argc, argv);                                                    \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                         \
        TestObject tc;                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                       \
        const int result = QTest::qExec(&tc, argc, argv);                                \
        testsupport::OwnDesktop::setCurrent(nullptr);                                    \
        return result;                                                                   \
    }
