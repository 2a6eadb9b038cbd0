// The built program, started from a copy of its runtime folder under the test
// X server with a private home: it stays up, maps its editor when there is no
// tray (with the keyboard on its first button, and Ctrl+, opening Settings),
// takes a capture from a system-wide hot key (loading its media module
// only then, for the capture sound) and ends on SIGTERM.
// Its update check goes to a release stand-in on 127.0.0.1. A second start
// hands over to the running copy and ends.
// With a tray host (trayer) its icon docks there, drawn in more than one
// colour; with a tray that never takes the icon in, the editor is shown.
// Whatever stands where Info.json or the settings file should be, it starts.
// Through a capture and an MP4 export its terminal shows only its own lines.
#include "support/ReleaseServer.h"
#include "support/ProgramCopy.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>
#include <QWidget>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testsupport::copyTree;

QString run(const QString &program, const QStringList &arguments)
{
    return testsupport::outputOf(program, arguments);
}

QStringList captureFiles(const QString &cacheHome)
{
    return QDir(cacheHome + "/Velmorax").entryList({"Velmorax-*.png"}, QDir::Files);
}

// The first mapped top-level window whose title matches `name` (a regular
// expression), or "".
QString waitForWindow(const QString &name, int timeoutMs)
{
    QString window;
    QDeadlineTimer deadline(timeoutMs);
    while (window.isEmpty() && !deadline.hasExpired()) {
        window = run("xdotool", {"search", "--onlyvisible", "--name", name}).section(QLatin1Char(10), 0, 0);
        if (window.isEmpty())
            QTest::qWait(100);
    }
    return window;
}

// The first mapped top-level window titled exactly "Velmorax", or "".
QString waitForEditor(int timeoutMs)
{
    return waitForWindow("^Velmorax$", timeoutMs);
}

// True when top-level window `upper` is stacked above `lower` (ids in
// decimal), through their frames when a window manager put them in some.
bool stackedAbove(const QString &upper, const QString &lower)
{
    X11Desktop x;
    return x.stackedAbove(xcb_window_t(upper.toULong()), xcb_window_t(lower.toULong()));
}

// Whether the process has the media module (FFmpeg, Tesseract, Qt
// Multimedia) mapped.
bool mapsMediaModule(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("velmorax_media.so");
}

// Mapped windows titled exactly "Velmorax".
QStringList mappedEditors()
{
    return run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).split(QLatin1Char(10), Qt::SkipEmptyParts);
}

// The program's menus on screen: mapped windows that bypass the window
// manager, as Qt's menus do (Qt marks some as menus in _NET_WM_WINDOW_TYPE,
// a tool button's as a normal window), other than tooltips and Qt's 1 x 1
// helper windows. Nothing else on the test's X server makes such windows.
QList<xcb_window_t> openMenus(X11Desktop &desktop)
{
    QList<xcb_window_t> menus;
    for (xcb_window_t window : desktop.stacking()) {
        if (!desktop.isViewable(window) || !desktop.overrideRedirect(window))
            continue;
        const QRect geometry = desktop.rootGeometry(window);
        if (geometry.width() < 8 || geometry.height() < 8
            || desktop.atoms(window, "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP")))
            continue;
        menus.append(window);
    }
    return menus;
}

// A plain X connection of the test's own.
class XClient
{
public:
    XClient() : m_c(xcb_connect(nullptr, nullptr)), m_screen(xcb_setup_roots_iterator(xcb_get_setup(m_c)).data) {}
    ~XClient() { xcb_disconnect(m_c); }

    xcb_atom_t atom(const QByteArray &name)
    {
        auto *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(name.size()), name.constData()),
                                            nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    xcb_window_t selectionOwner(const QByteArray &selection)
    {
        auto *reply = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, atom(selection)), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
        std::free(reply);
        return owner;
    }

    // Takes the tray selection and announces it as a tray host does, then
    // never embeds anything.
    void ownTraySelection()
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_c, window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = m_screen->root;
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = window;
        xcb_send_event(m_c, 0, m_screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&manager));
        xcb_flush(m_c);
    }

    // A viewable window of process pid that some other window has taken in
    // (its parent is not the root), or none.
    xcb_window_t embeddedWindowOf(qint64 pid)
    {
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        std::function<xcb_window_t(xcb_window_t)> walk = [&](xcb_window_t parent) -> xcb_window_t {
            auto *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, parent), nullptr);
            if (!tree)
                return XCB_NONE;
            const xcb_window_t *children = xcb_query_tree_children(tree);
            const int count = xcb_query_tree_children_length(tree);
            xcb_window_t found = XCB_NONE;
            for (int i = 0; i < count && found == XCB_NONE; ++i) {
                const xcb_window_t child = children[i];
                if (parent != m_screen->root && pidOf(child, pidAtom) == pid && isViewable(child))
                    found = child;
                else
                    found = walk(child);
            }
            std::free(tree);
            return found;
        };
        return walk(m_screen->root);
    }

    QImage image(xcb_window_t window)
    {
        auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        if (!geometry)
            return QImage();
        const int w = geometry->width;
        const int h = geometry->height;
        const int windowDepth = geometry->depth;
        std::free(geometry);
        auto *reply = xcb_get_image_reply(
            m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, quint16(w), quint16(h), ~0u), nullptr);
        if (!reply)
            return QImage();
        QImage image;
        if (windowDepth == 24 || windowDepth == 32) {
            image = QImage(xcb_get_image_data(reply), w, h, w * 4, QImage::Format_RGB32).copy();
        }
        std::free(reply);
        return image;
    }

    QSize size(xcb_window_t window)
    {
        auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        const QSize result = geometry ? QSize(geometry->width, geometry->height) : QSize();
        std::free(geometry);
        return result;
    }

private:
    qint64 pidOf(xcb_window_t window, xcb_atom_t pidAtom)
    {
        auto *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    bool isViewable(xcb_window_t window)
    {
        auto *attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    xcb_connection_t *m_c;
    xcb_screen_t *m_screen;
};

QString mappedEditor(int waitMs)
{
    QString window;
    QDeadlineTimer deadline(waitMs);
    do {
        window = run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).section(QLatin1Char(10), 0, 0);
        if (window.isEmpty())
            QTest::qWait(100);
    } while (window.isEmpty() && !deadline.hasExpired());
    return window;
}

} // namespace

// How long the program waits for its tray icon to dock.
constexpr int TrayWaitMs = 4000;

class VelmoraxProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void residentWithEditorAndHotKey()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");

        testsupport::ReleaseServer releases;
        QVERIFY(releases.start());
        QJsonObject manifest{{"version", "1.0.0"}, {"build", 1}, {"downloadURL", "http://127.0.0.1:1/x.tar.gz"},
                             {"releaseNotes", ""}};
        releases.setJson("/latest.json", QJsonDocument(manifest).toJson());

        QTemporaryDir dir;
        const QString app = dir.filePath("Velmorax");
        QVERIFY(copyTree(testsupport::runtimeDir(), app));
        QFile infoFile(app + "/Info.json");
        QVERIFY(infoFile.open(QIODevice::ReadOnly));
        QJsonObject info = QJsonDocument::fromJson(infoFile.readAll()).object();
        infoFile.close();
        info.insert("VelmoraxUpdateManifestURL", releases.url("/latest.json").toString());
        // Accounts go to a closed loopback port: nobody is signed in.
        info.insert("VelmoraxSupabaseURL", "http://127.0.0.1:1");
        QVERIFY(infoFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        infoFile.write(QJsonDocument(info).toJson());
        infoFile.close();

        const QString home = dir.filePath("home");
        const QProcessEnvironment env = testsupport::privateHome(dir);
        QProcess velmorax;
        velmorax.setProcessEnvironment(env);
        velmorax.setProcessChannelMode(QProcess::ForwardedChannels);
        velmorax.start(app + "/velmorax", {});
        QVERIFY(velmorax.waitForStarted());
        QTest::qWait(3000);
        QCOMPARE(velmorax.state(), QProcess::Running);

        // No tray host on a bare X server: the editor is mapped.
        QString window;
        QDeadlineTimer deadline(VELMORAX_TEST_WAIT_MS);
        while (window.isEmpty() && !deadline.hasExpired()) {
            window = run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).section(QLatin1Char(10), 0, 0);
            if (window.isEmpty())
                QTest::qWait(100);
        }
        QVERIFY2(!window.isEmpty(), "the editor window is not mapped");
        // The update check went to the stand-in on loopback.
        QTRY_VERIFY(releases.requests().size() >= 1);
        // Nothing running needs the media module yet: it is not loaded.
        QVERIFY(!mapsMediaModule(velmorax.processId()));

        // The editor came up with the keyboard on its first button, the
        // area capture: Space alone presses it (nobody is signed in, so the
        // capture is a simulated one, written at once).
        run("xdotool", {"windowactivate", "--sync", window});
        QVERIFY(captureFiles(home + "/cache").isEmpty());
        run("xdotool", {"key", "space"});
        QTRY_COMPARE(captureFiles(home + "/cache").size(), 1);

        // The full-screen hot key, pressed while the editor has the focus.
        run("xdotool", {"windowactivate", "--sync", window});
        run("xdotool", {"key", "--clearmodifiers", "ctrl+shift+3"});
        QTRY_COMPARE(captureFiles(home + "/cache").size(), 2);
        QTest::qWait(500);
        QCOMPARE(captureFiles(home + "/cache").size(), 2);
        // The capture's sound loaded it.
        QTRY_VERIFY(mapsMediaModule(velmorax.processId()));

        // Ctrl+, in the editor opens the settings window; Escape closes it.
        QVERIFY(run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax Settings$"}).isEmpty());
        run("xdotool", {"windowactivate", "--sync", window});
        run("xdotool", {"key", "--clearmodifiers", "ctrl+comma"});
        QVERIFY2(!waitForWindow("^Velmorax Settings$", VELMORAX_TEST_WAIT_MS).isEmpty(), "Ctrl+, did not open Settings");
        run("xdotool", {"key", "Escape"});
        QDeadlineTimer closed(VELMORAX_TEST_WAIT_MS);
        while (!run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax Settings$"}).isEmpty()
               && !closed.hasExpired())
            QTest::qWait(100);

        // "Settings…" of the editor's menu opens the settings window.
        QVERIFY(run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax Settings$"}).isEmpty());
        // The menu opens on a later turn of the program's loop: on a busy
        // machine the keys can arrive before it, so the choice is tried again.
        QString settings;
        X11Desktop desktop;
        for (int attempt = 0; attempt < 3 && settings.isEmpty(); ++attempt) {
            if (attempt > 0)
                run("xdotool", {"key", "Escape"}); // a menu left open by the last try
            run("xdotool", {"windowactivate", "--sync", window});
            run("xdotool", {"mousemove", "--window", window, "30", "12", "click", "1"});
            if (!QTest::qWaitFor([&] { return !openMenus(desktop).isEmpty(); }, VELMORAX_TEST_WAIT_MS))
                continue;
            run("xdotool", {"key", "Down", "Return"});
            QDeadlineTimer settingsDeadline(VELMORAX_TEST_WAIT_MS);
            while (settings.isEmpty() && !settingsDeadline.hasExpired()) {
                settings = run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax Settings$"});
                if (settings.isEmpty())
                    QTest::qWait(100);
            }
        }
        QVERIFY2(!settings.isEmpty(), "the settings window is not mapped");
        const QString geometry = run("xdotool", {"getwindowgeometry", settings.section(QLatin1Char(10), 0, 0)});
        QVERIFY2(geometry.contains("680x660"), qPrintable(geometry));

        ::kill(pid_t(velmorax.processId()), SIGTERM);
        QVERIFY(velmorax.waitForFinished(VELMORAX_TEST_WAIT_MS));
    }

    // A capture hot key pressed while a menu of the program is open (the menu
    // holds the keyboard): the menu closes and the capture is taken, as when
    // one of the menu's own items is chosen.
    void hotKeyClosesAnOpenMenuAndCaptures_data()
    {
        QTest::addColumn<bool>("fromRight"); // where the menu's button is: x from the editor's right edge
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("the editor's menu") << false << 30 << 12;
        QTest::newRow("the export menu") << true << 143 << 50;
    }

    void hotKeyClosesAnOpenMenuAndCaptures()
    {
        QFETCH(bool, fromRight);
        QFETCH(int, x);
        QFETCH(int, y);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
        QVERIFY2(mappedEditors().isEmpty(), "an editor of another run is still on the X server");

        testsupport::ProgramCopy app;
        QVERIFY(app.prepare());
        const QString cache = app.env.value("XDG_CACHE_HOME");
        QProcess velmorax;
        velmorax.setProcessEnvironment(app.env);
        velmorax.setProcessChannelMode(QProcess::ForwardedChannels);
        velmorax.start(app.program, {});
        QVERIFY(velmorax.waitForStarted());
        const auto stop = qScopeGuard([&] {
            if (velmorax.state() != QProcess::NotRunning) {
                ::kill(pid_t(velmorax.processId()), SIGTERM);
                velmorax.waitForFinished(VELMORAX_TEST_WAIT_MS);
            }
        });
        const QString editor = waitForEditor(VELMORAX_TEST_WAIT_MS);
        QVERIFY2(!editor.isEmpty(), "the editor window is not mapped");
        const QString geometry = run("xdotool", {"getwindowgeometry", editor});
        const int width = geometry.section(QLatin1String("Geometry: "), 1).section(QLatin1Char('x'), 0, 0).toInt();
        QVERIFY2(width > 400, qPrintable(geometry));

        // The menu opens on a later turn of the program's loop: the click is
        // tried again on a busy machine.
        X11Desktop desktop;
        QVERIFY(desktop.connected());
        for (int attempt = 0; attempt < 3 && openMenus(desktop).isEmpty(); ++attempt) {
            run("xdotool", {"windowactivate", "--sync", editor});
            run("xdotool", {"mousemove", "--window", editor, QString::number(fromRight ? width - x : x),
                            QString::number(y), "click", "1"});
            if (QTest::qWaitFor([&] { return !openMenus(desktop).isEmpty(); }, 3000 + 3000 * attempt))
                break;
        }
        QVERIFY2(!openMenus(desktop).isEmpty(), "the menu did not open");
        QVERIFY(captureFiles(cache).isEmpty());

        run("xdotool", {"key", "ctrl+shift+3"});
        QTRY_COMPARE(captureFiles(cache).size(), 1);
        QTRY_VERIFY2(openMenus(desktop).isEmpty(), "the menu is still open");
        QTest::qWait(500);
        QCOMPARE(captureFiles(cache).size(), 1);
        // The keyboard is free again: the next press comes the usual way.
        run("xdotool", {"key", "ctrl+shift+3"});
        QTRY_COMPARE(captureFiles(cache).size(), 2);
    }

    // A run as a user makes it, at the default logging rules: another
    // program's clipboard offer read, a capture checked for sensitive text
    // (Tesseract) with its sound (Qt Multimedia) and exported as MP4 (FFmpeg,
    // libx264). Standard error holds nothing but Velmorax's own lines.
    void terminalKeepsQuietThroughACaptureAndAnMp4()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
        QVERIFY2(mappedEditors().isEmpty(), "an editor of another run is still on the X server");

        testsupport::ProgramCopy app;
        QVERIFY(app.prepare());
        for (const char *name : {"QT_LOGGING_RULES", "QT_LOGGING_CONF"})
            app.env.remove(QString::fromLatin1(name));
        // Each message says its level and category.
        app.env.insert("QT_MESSAGE_PATTERN", "%{type} %{category}: %{message}");
        const QString home = app.env.value("HOME");
        QVERIFY(QDir().mkpath(app.env.value("XDG_CONFIG_HOME") + "/Velmorax"));
        QFile settings(app.env.value("XDG_CONFIG_HOME") + "/Velmorax/Velmorax.ini");
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nVelmorax.autoRedactSensitiveText=true\n");
        settings.close();

        QProcess velmorax;
        velmorax.setProcessEnvironment(app.env);
        velmorax.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        velmorax.start(app.program, {});
        QVERIFY(velmorax.waitForStarted());
        const auto stop = qScopeGuard([&] {
            if (velmorax.state() != QProcess::NotRunning) {
                ::kill(pid_t(velmorax.processId()), SIGTERM);
                velmorax.waitForFinished(VELMORAX_TEST_WAIT_MS);
            }
        });
        const QString editor = waitForEditor(VELMORAX_TEST_WAIT_MS);
        QVERIFY2(!editor.isEmpty(), "the editor window is not mapped");

        QGuiApplication::clipboard()->setText(QStringLiteral("copied in another program"));
        run("xdotool", {"windowactivate", "--sync", editor});
        run("xdotool", {"key", "--clearmodifiers", "ctrl+shift+3"});
        QTRY_COMPARE(captureFiles(home + "/cache").size(), 1);
        QTRY_VERIFY(mapsMediaModule(velmorax.processId()));

        // Export, Type, MP4; then the save button beside it, then the save
        // panel's proposed name in the home folder.
        const QString geometry = run("xdotool", {"getwindowgeometry", editor});
        const int width = geometry.section(QLatin1String("Geometry: "), 1).section(QLatin1Char('x'), 0, 0).toInt();
        QVERIFY2(width > 400, qPrintable(geometry));
        // Each key goes once the menu it is meant for is open.
        X11Desktop desktop;
        run("xdotool", {"windowactivate", "--sync", editor});
        run("xdotool", {"mousemove", "--window", editor, QString::number(width - 143), "50", "click", "1"});
        QTRY_VERIFY2(!openMenus(desktop).isEmpty(), "the export menu did not open");
        run("xdotool", {"key", "Down", "Right"});
        QTRY_VERIFY2(openMenus(desktop).size() >= 2, "the type menu did not open");
        run("xdotool", {"key", "Down", "Down", "Down", "Return"});
        QTRY_VERIFY2(openMenus(desktop).isEmpty(), "the menus did not close");
        run("xdotool", {"mousemove", "--window", editor, QString::number(width - 49), "50", "click", "1"});
        const QString savePanel = waitForWindow("^Save Velmorax$", VELMORAX_TEST_WAIT_MS);
        QVERIFY2(!savePanel.isEmpty(), "the save panel did not open");
        QTRY_COMPARE(run("xdotool", {"getwindowfocus"}).trimmed(), savePanel);
        run("xdotool", {"key", "Return"});
        QTRY_COMPARE(QDir(home).entryList({"*.mp4"}, QDir::Files).size(), 1);

        ::kill(pid_t(velmorax.processId()), SIGTERM);
        QVERIFY(velmorax.waitForFinished(VELMORAX_TEST_WAIT_MS));
        const QString output = QString::fromLocal8Bit(velmorax.readAllStandardError());
        // Velmorax's own warnings and errors, and the lines it prints itself.
        const QRegularExpression own(QStringLiteral("^((warning|critical|fatal) velmorax[.a-z]*|velmorax): "));
        for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(own.match(line).hasMatch(), qPrintable(QStringLiteral("not Velmorax's own:\n") + output));
    }

    // trayer started just before the program: the icon docks in it and shows
    // a picture (not one flat colour), and no editor is forced open.
    void iconDocksUnderTrayer()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable("trayer").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs trayer and xdotool (scripts/install-deps)");
        XClient x;
        QVERIFY2(x.selectionOwner("_NET_SYSTEM_TRAY_S0") == XCB_NONE, "a tray already runs on the test display");
        QProcess trayer;
        trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        QVERIFY(trayer.waitForStarted());
        const auto stopTrayer = qScopeGuard([&] {
            trayer.terminate();
            trayer.waitForFinished(3000);
        });
        QTRY_VERIFY(x.selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_NONE);

        testsupport::ProgramCopy app;
        QVERIFY(app.prepare());
        QProcess velmorax;
        velmorax.setProcessEnvironment(app.env);
        velmorax.setProcessChannelMode(QProcess::ForwardedChannels);
        velmorax.start(app.program, {});
        QVERIFY(velmorax.waitForStarted());
        const auto stop = qScopeGuard([&] {
            ::kill(pid_t(velmorax.processId()), SIGTERM);
            velmorax.waitForFinished(VELMORAX_TEST_WAIT_MS);
        });

        // Docked: taken in by the host and given the slot's size.
        xcb_window_t icon = XCB_NONE;
        QSize slot;
        QDeadlineTimer deadline(VELMORAX_TEST_WAIT_MS);
        while (!deadline.hasExpired()) {
            icon = x.embeddedWindowOf(velmorax.processId());
            slot = icon == XCB_NONE ? QSize() : x.size(icon);
            if (slot.width() >= 16 && slot.height() >= 16)
                break;
            QTest::qWait(100);
        }
        QVERIFY2(icon != XCB_NONE, "the icon did not dock in trayer");
        QVERIFY2(slot.width() >= 16 && slot.height() >= 16, qPrintable(QStringLiteral("%1x%2").arg(slot.width()).arg(slot.height())));

        // Drawn: light and dark parts, and colour.
        QImage picture;
        int darkest = 255, lightest = 0, mostColourful = 0;
        for (int attempt = 0; attempt < 30 && (lightest - darkest < 120 || mostColourful < 60); ++attempt) {
            QTest::qWait(100);
            // The program may offer its icon once more as a new window (when
            // the host gave the first one no room): read the one docked now.
            if (const xcb_window_t docked = x.embeddedWindowOf(velmorax.processId()); docked != XCB_NONE)
                icon = docked;
            picture = x.image(icon);
            darkest = 255;
            lightest = 0;
            mostColourful = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int px = 0; px < picture.width(); ++px) {
                    const QColor c = QColor::fromRgb(picture.pixel(px, y));
                    darkest = std::min(darkest, c.value());
                    lightest = std::max(lightest, c.value());
                    mostColourful = std::max(mostColourful, c.hsvSaturation() * c.value() / 255);
                }
            }
        }
        QVERIFY2(!picture.isNull(), "the icon's window could not be read");
        QVERIFY2(lightest - darkest >= 120, qPrintable(QStringLiteral("values %1 ... %2").arg(darkest).arg(lightest)));
        QVERIFY2(mostColourful >= 60, "the icon has no colour");

        // Docked: the program stays a tray program, its editor unmapped.
        QTest::qWait(TrayWaitMs + 1000);
        QVERIFY(mappedEditor(0).isEmpty());
        QCOMPARE(velmorax.state(), QProcess::Running);
    }

    // A tray selection whose owner never takes the icon in: after a few
    // seconds the program shows its editor, as without a tray.
    void editorShownWhenTrayNeverEmbeds()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
        XClient x;
        QVERIFY2(x.selectionOwner("_NET_SYSTEM_TRAY_S0") == XCB_NONE, "a tray already runs on the test display");
        x.ownTraySelection();
        QVERIFY(x.selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_NONE);

        testsupport::ProgramCopy app;
        QVERIFY(app.prepare());
        QProcess velmorax;
        velmorax.setProcessEnvironment(app.env);
        velmorax.setProcessChannelMode(QProcess::ForwardedChannels);
        velmorax.start(app.program, {});
        QVERIFY(velmorax.waitForStarted());
        const auto stop = qScopeGuard([&] {
            ::kill(pid_t(velmorax.processId()), SIGTERM);
            velmorax.waitForFinished(VELMORAX_TEST_WAIT_MS);
        });
        // Not at once: the tray gets its chance first.
        QTest::qWait(1500);
        QVERIFY(mappedEditor(0).isEmpty());
        QVERIFY2(!mappedEditor(TrayWaitMs + VELMORAX_TEST_WAIT_MS).isEmpty(), "the editor is not mapped");
        QCOMPARE(velmorax.state(), QProcess::Running);
    }

    // A second start finds the running copy, which brings its editor to the
    // front (here: takes the keyboard focus back from another window), and
    // ends with 0; a socket left behind by a copy that died is no obstacle.
    void secondStartHandsOverToTheRunningCopy_data()
    {
        QTest::addColumn<bool>("staleSocket");
        QTest::newRow("clean start") << false;
        QTest::newRow("socket left by a crashed copy") << true;
    }

    void secondStartHandsOverToTheRunningCopy()
    {
        QFETCH(bool, staleSocket);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
        QVERIFY2(mappedEditors().isEmpty(), "an editor of another run is still on the X server");

        testsupport::ProgramCopy copy;
        QVERIFY(copy.prepare());
        const QProcessEnvironment env = copy.env;
        const QString program = copy.program;
        if (staleSocket) {
            // Bound and never listened on nor removed: what a killed copy leaves.
            const QString folder = env.value("XDG_RUNTIME_DIR") + "/velmorax";
            QVERIFY(QDir().mkpath(folder));
            const QByteArray path = QFile::encodeName(folder + "/velmorax.socket");
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(fd >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
            ::close(fd);
            QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
        }

        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // Ended however the test ends.
        const auto endFirst = qScopeGuard([&first] {
            if (first.state() != QProcess::NotRunning) {
                ::kill(pid_t(first.processId()), SIGTERM);
                if (!first.waitForFinished(VELMORAX_TEST_WAIT_MS)) {
                    first.kill();
                    first.waitForFinished();
                }
            }
        });
        const QString editor = waitForEditor(VELMORAX_TEST_WAIT_MS);
        QVERIFY2(!editor.isEmpty(), "the first copy's editor is not mapped");
        QCOMPARE(first.state(), QProcess::Running);
        // Its own activation is done (without a window manager Qt finishes it,
        // raise included, once the copy has seen its window mapped).
        QTRY_COMPARE(run("xdotool", {"getwindowfocus"}).trimmed(), editor);

        // Another window comes on top of the editor.
        QWidget other;
        other.setWindowTitle("Another program");
        other.resize(200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const QString otherId = QString::number(other.winId());
        QTRY_VERIFY(stackedAbove(otherId, editor));

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program, {});
        QVERIFY(second.waitForStarted());
        QVERIFY2(second.waitForFinished(VELMORAX_TEST_WAIT_MS), "the second start did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The running copy shows its editor: in front of the other window.
        QTRY_VERIFY_WITH_TIMEOUT(stackedAbove(editor, otherId), 30000);
        QVERIFY(!run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).isEmpty());
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(mappedEditors().size(), 1);

        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(VELMORAX_TEST_WAIT_MS));
    }

    // Whatever stands in place of Info.json or of the settings file, the
    // program comes up on its built-in settings (here: no update check, no
    // account), says once why, and leaves the file as it was; a FIFO there
    // must not hold up its start.
    void startsWithUnusableStartFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString info = QStringLiteral("Info.json");
        const QString settings = QStringLiteral("Velmorax.ini");
        QTest::newRow("Info.json: fifo") << info << "fifo" << "is not a regular file";
        QTest::newRow("Info.json: directory") << info << "directory" << "is not a regular file";
        QTest::newRow("Info.json: truncated") << info << "truncated" << "is not a JSON object";
        QTest::newRow("settings: fifo") << settings << "fifo" << "is not a regular file";
        QTest::newRow("settings: directory") << settings << "directory" << "is not a regular file";
        QTest::newRow("settings: link to /dev/zero") << settings << "zero" << "is not a regular file";
        QTest::newRow("settings: far too large") << settings << "oversized" << "is too large";
        QTest::newRow("settings: prose") << settings << "prose" << "is not a settings file";
        QTest::newRow("settings: a stray line among the settings") << settings << "stray" << "is not a settings file";
    }

    void startsWithUnusableStartFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
        QVERIFY2(mappedEditors().isEmpty(), "an editor of another run is still on the X server");

        // Its update check and account at closed loopback ports.
        testsupport::ProgramCopy copy;
        QVERIFY(copy.prepare());
        const bool info = file == QLatin1String("Info.json");
        const QString path = info ? QFileInfo(copy.program).path() + "/Info.json"
                                  : copy.env.value("XDG_CONFIG_HOME") + "/Velmorax/Velmorax.ini";
        QByteArray whole;
        if (info) {
            QFile infoFile(path);
            QVERIFY(infoFile.open(QIODevice::ReadOnly));
            whole = infoFile.readAll();
            infoFile.close();
            QVERIFY(QFile::remove(path));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            // Settings that would show (the zoom), then 8 MiB of comments;
            // text that is not settings; or settings with a line that is none.
            if (kind == "prose")
                whole = "Things to do \xe2\x80\x94 call the bank.\nThe zoom is fine at 200%.\n";
            else if (kind == "stray")
                whole = "[General]\ncanvasZoom=200%\nput the zoom back after the talk\n";
            else
                whole = "[General]\ncanvasZoom=200%\n" + QByteArray(8 * 1024 * 1024, ';') + "\n";
        }
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "directory") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            QFile written(path);
            QVERIFY(written.open(QIODevice::WriteOnly));
            const QByteArray contents = kind == "truncated" ? whole.left(whole.size() / 2) : whole;
            QCOMPARE(written.write(contents), contents.size());
        }
        struct stat before{};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &before), 0);

        // The built-in settings: no account address from the environment.
        QProcessEnvironment env = copy.env;
        env.remove("VELMORAX_SUPABASE_URL");
        env.remove("VELMORAX_SUPABASE_PUBLISHABLE_KEY");
        QProcess velmorax;
        velmorax.setProcessEnvironment(env);
        velmorax.setProcessChannelMode(QProcess::MergedChannels);
        velmorax.start(copy.program, {});
        QVERIFY(velmorax.waitForStarted());
        const auto end = qScopeGuard([&velmorax] {
            if (velmorax.state() != QProcess::NotRunning) {
                velmorax.kill();
                velmorax.waitForFinished();
            }
        });
        QVERIFY2(!waitForEditor(VELMORAX_TEST_WAIT_MS).isEmpty(), "the editor window is not mapped");
        ::kill(pid_t(velmorax.processId()), SIGTERM);
        QVERIFY(velmorax.waitForFinished(VELMORAX_TEST_WAIT_MS));

        const QString output = QString::fromLocal8Bit(velmorax.readAll());
        // One line, with the program's one prefix.
        const QString warning = info ? QStringLiteral("velmorax.bundle: %1 %2; using the built-in settings.\n")
                                           .arg(path, reason)
                                     : QStringLiteral("velmorax.settings: %1 %2; using the built-in settings for this"
                                                      " run and leaving the file as it is (changes made in this run"
                                                      " are not kept).\n")
                                           .arg(path, reason);
        QVERIFY2(output.count(warning) == 1, qPrintable(output));
        QVERIFY2(output.startsWith(warning) || output.contains(QLatin1Char('\n') + warning), qPrintable(output));
        QVERIFY2(output.count(file) == 1, qPrintable(output));
        // Left as it was, also by what the program writes as it ends.
        struct stat after{};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (kind == "zero")
            QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));
        if (kind == "directory")
            QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        if (!info)
            QCOMPARE(QDir(QFileInfo(path).path())
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList({file}));
    }
};

QTEST_MAIN(VelmoraxProcessTest)
#include "tst_velmorax_x11.moc"
