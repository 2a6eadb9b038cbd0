// The built program under openbox, on a desktop of the suite's own, with a
// tray host (trayer) that starts after it, as a panel does at login with
// autostart: the icon docks as soon as the tray is there, and again when the
// tray is restarted. The editor, shown at start as the way in, stays where
// the user has it when the tray comes; its close button then puts it in the
// tray. A tray that goes away for good leaves the editor as the way in again.
#include "support/OwnDesktop.h"
#include "support/ProgramCopy.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <functional>

namespace {

// How long the program waits for its icon to dock before it counts a tray
// as gone.
constexpr int trayWaitMs = 4000;

QString mappedEditor()
{
    return testsupport::outputOf("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"})
        .section(QLatin1Char('\n'), 0, 0);
}

QString waitForMappedEditor(int timeoutMs)
{
    QString window;
    QDeadlineTimer deadline(timeoutMs);
    while ((window = mappedEditor()).isEmpty() && !deadline.hasExpired())
        QTest::qWait(100);
    return window;
}

// What the test reads of the program's windows on the X server.
class Screen : public X11Desktop
{
public:
    xcb_window_t traySelectionOwner()
    {
        auto *reply = xcb_get_selection_owner_reply(
            connection(), xcb_get_selection_owner(connection(), atom("_NET_SYSTEM_TRAY_S0")), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
        std::free(reply);
        return owner;
    }

    // The program's window that a tray host has taken in (its parent is
    // not the root) at an icon's size, or none. (The window manager's frames
    // take the program's windows in too, at their own sizes.)
    xcb_window_t dockedIconOf(qint64 pid)
    {
        std::function<xcb_window_t(xcb_window_t)> walk = [&](xcb_window_t parent) -> xcb_window_t {
            auto *tree = xcb_query_tree_reply(connection(), xcb_query_tree(connection(), parent), nullptr);
            if (!tree)
                return XCB_NONE;
            const xcb_window_t *children = xcb_query_tree_children(tree);
            xcb_window_t found = XCB_NONE;
            for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i) {
                const xcb_window_t child = children[i];
                const QSize size = rootGeometry(child).size();
                if (parent != root() && cardinal(child, "_NET_WM_PID") == quint32(pid) && isViewable(child)
                    && size.width() >= 16 && size.height() >= 16 && size.width() <= 64 && size.height() <= 64)
                    found = child;
                else
                    found = walk(child);
            }
            std::free(tree);
            return found;
        };
        return walk(root());
    }

    // Asks the window to close, as its close button does.
    void close(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(connection());
    }
};

// A tray host on the desktop, for as long as it lives.
class Tray
{
public:
    bool start(Screen &screen)
    {
        m_process.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        if (!m_process.waitForStarted())
            return false;
        QDeadlineTimer deadline(10000);
        while (screen.traySelectionOwner() == XCB_NONE && !deadline.hasExpired())
            QTest::qWait(20);
        m_since.start();
        return screen.traySelectionOwner() != XCB_NONE;
    }
    void stop()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    ~Tray() { stop(); }
    // Since the tray took the selection.
    qint64 elapsed() const { return m_since.elapsed(); }

private:
    QProcess m_process;
    QElapsedTimer m_since;
};

// Waits up to `timeoutMs` for the program's icon to be docked; the time it
// took since the tray came, or -1.
qint64 dockTime(Screen &screen, qint64 pid, const Tray &tray, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (screen.dockedIconOf(pid) != XCB_NONE)
            return tray.elapsed();
        QTest::qWait(20);
    }
    return -1;
}

} // namespace

class LateTrayTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        VELMORAX_REQUIRE_X11();
        if (QStandardPaths::findExecutable("trayer").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs trayer and xdotool (scripts/install-deps)");
    }

    void iconDocksInATrayThatComesLaterAndComesBack()
    {
        Screen screen;
        QVERIFY(screen.connected());
        QCOMPARE(screen.traySelectionOwner(), xcb_window_t(XCB_NONE));
        testsupport::ProgramCopy copy;
        QVERIFY(copy.prepare());
        QProcess velmorax;
        velmorax.setProcessEnvironment(copy.env);
        velmorax.setProcessChannelMode(QProcess::ForwardedChannels);
        velmorax.start(copy.program, {});
        QVERIFY(velmorax.waitForStarted());
        const auto stop = qScopeGuard([&] {
            ::kill(pid_t(velmorax.processId()), SIGTERM);
            velmorax.waitForFinished(15000);
        });
        // No tray at start: the editor is the way in.
        const QString editor = waitForMappedEditor(20000);
        QVERIFY2(!editor.isEmpty(), "the editor is not mapped");

        // The tray comes: the icon is on it at once, and the editor stays.
        auto tray = std::make_unique<Tray>();
        QVERIFY(tray->start(screen));
        // How soon is a benchmark's business: here only that it docks, without
        // a restart, however long a busy machine takes.
        const qint64 first = dockTime(screen, velmorax.processId(), *tray, 60000);
        QVERIFY2(first >= 0, "the icon did not dock in the tray that came later");
        QCOMPARE(mappedEditor(), editor);

        // With a tray, the close button puts the editor in the tray (not in
        // the task bar). The program looks at its icon five times a second:
        // it has seen it docked a moment later.
        QTest::qWait(600);
        screen.close(xcb_window_t(editor.toULong()));
        QTRY_VERIFY_WITH_TIMEOUT(mappedEditor().isEmpty(), 30000);
        QVERIFY(!screen.atoms(xcb_window_t(editor.toULong()), "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"));

        // The tray restarts: the icon docks again, and the editor stays in the
        // tray (a tray back within the wait is no loss).
        tray.reset();
        QTRY_COMPARE_WITH_TIMEOUT(screen.traySelectionOwner(), xcb_window_t(XCB_NONE), 30000);
        tray = std::make_unique<Tray>();
        QVERIFY(tray->start(screen));
        const qint64 again = dockTime(screen, velmorax.processId(), *tray, 60000);
        QVERIFY2(again >= 0, "the icon did not dock in the restarted tray");
        QTest::qWait(trayWaitMs + 1000);
        QVERIFY(mappedEditor().isEmpty());

        // The tray goes for good: the editor is the way in again.
        tray.reset();
        QVERIFY2(!waitForMappedEditor(trayWaitMs + 10000).isEmpty(), "the editor did not come back without a tray");
        QCOMPARE(velmorax.state(), QProcess::Running);
    }
};

VELMORAX_OWN_DESKTOP_MAIN(LateTrayTest, {testsupport::OwnDesktop::Manager::openbox})
#include "tst_latetray_x11.moc"
