// The built program, started from a copy of its runtime folder under the test
// X server with a private home: it stays up, maps its editor when there is no
// tray, takes a capture from a system-wide hot key and ends on SIGTERM.
// Its update check goes to a release stand-in on 127.0.0.1. A second start
// hands over to the running copy and ends.
#include "support/ReleaseServer.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>
#include <QWidget>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList captureFiles(const QString &cacheHome)
{
    return QDir(cacheHome + "/Velmorax").entryList({"Velmorax-*.png"}, QDir::Files);
}

// A private home (settings, caches, runtime folder) in `dir`.
QProcessEnvironment privateHome(const QTemporaryDir &dir)
{
    const QString home = dir.filePath("home");
    QDir().mkpath(home + "/config");
    QDir().mkpath(home + "/cache");
    QDir().mkpath(home + "/data");
    QDir().mkpath(home + "/runtime");
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.remove("VELMORAX_SUPABASE_URL");
    env.remove("QT_QPA_PLATFORM");
    // Accounts go to a closed loopback port: nobody is signed in.
    env.insert("VELMORAX_SUPABASE_URL", "http://127.0.0.1:1");
    return env;
}

// The first mapped top-level window titled exactly "Velmorax", or "".
QString waitForEditor(int timeoutMs)
{
    QString window;
    QDeadlineTimer deadline(timeoutMs);
    while (window.isEmpty() && !deadline.hasExpired()) {
        window = run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).section(QLatin1Char(10), 0, 0);
        if (window.isEmpty())
            QTest::qWait(100);
    }
    return window;
}

// True when top-level window `upper` is stacked above `lower` (ids in
// decimal; without a window manager the root's children are the top-levels,
// listed by xwininfo top first).
bool stackedAbove(const QString &upper, const QString &lower)
{
    QProcess tree;
    tree.start("xwininfo", {"-root", "-children"});
    tree.waitForFinished(10000);
    const QString out = QString::fromUtf8(tree.readAllStandardOutput());
    const auto position = [&out](const QString &decimal) {
        const QString hex = QStringLiteral("0x") + QString::number(decimal.toULongLong(), 16) + QLatin1Char(' ');
        return out.indexOf(hex);
    };
    const qsizetype up = position(upper);
    const qsizetype down = position(lower);
    return up >= 0 && down >= 0 && up < down;
}

// Mapped windows titled exactly "Velmorax".
QStringList mappedEditors()
{
    return run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).split(QLatin1Char(10), Qt::SkipEmptyParts);
}

} // namespace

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
        QVERIFY(QDir().mkpath(home + "/config") && QDir().mkpath(home + "/cache") && QDir().mkpath(home + "/data"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("XDG_DATA_HOME", home + "/data");
        QVERIFY(QDir().mkpath(home + "/runtime"));
        QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        env.remove("VELMORAX_SUPABASE_URL");
        env.remove("QT_QPA_PLATFORM");
        QProcess velmorax;
        velmorax.setProcessEnvironment(env);
        velmorax.setProcessChannelMode(QProcess::ForwardedChannels);
        velmorax.start(app + "/velmorax", {});
        QVERIFY(velmorax.waitForStarted());
        QTest::qWait(3000);
        QCOMPARE(velmorax.state(), QProcess::Running);

        // No tray host on a bare X server: the editor is mapped.
        QString window;
        QDeadlineTimer deadline(20000);
        while (window.isEmpty() && !deadline.hasExpired()) {
            window = run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).section(QLatin1Char(10), 0, 0);
            if (window.isEmpty())
                QTest::qWait(100);
        }
        QVERIFY2(!window.isEmpty(), "the editor window is not mapped");
        // The update check went to the stand-in on loopback.
        QTRY_VERIFY_WITH_TIMEOUT(releases.requests().size() >= 1, 10000);

        // The full-screen hot key, pressed while the editor has the focus.
        run("xdotool", {"windowactivate", "--sync", window});
        QVERIFY(captureFiles(home + "/cache").isEmpty());
        run("xdotool", {"key", "--clearmodifiers", "ctrl+shift+3"});
        QTRY_COMPARE_WITH_TIMEOUT(captureFiles(home + "/cache").size(), 1, 15000);
        QTest::qWait(500);
        QCOMPARE(captureFiles(home + "/cache").size(), 1);

        // "Settings…" of the editor's menu opens the settings window.
        QVERIFY(run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax Settings$"}).isEmpty());
        // The menu opens on a later turn of the program's loop: on a busy
        // machine the keys can arrive before it, so the choice is tried again.
        QString settings;
        for (int attempt = 0; attempt < 3 && settings.isEmpty(); ++attempt) {
            if (attempt > 0)
                run("xdotool", {"key", "Escape"}); // a menu left open by the last try
            run("xdotool", {"windowactivate", "--sync", window});
            run("xdotool", {"mousemove", "--window", window, "30", "12", "click", "1"});
            QTest::qWait(400 + 600 * attempt);
            run("xdotool", {"key", "Down", "Return"});
            QDeadlineTimer settingsDeadline(5000);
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
        QVERIFY(velmorax.waitForFinished(15000));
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

        QTemporaryDir dir;
        const QProcessEnvironment env = privateHome(dir);
        const QString program = testsupport::runtimeDir() + "/velmorax";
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
                if (!first.waitForFinished(15000)) {
                    first.kill();
                    first.waitForFinished();
                }
            }
        });
        const QString editor = waitForEditor(20000);
        QVERIFY2(!editor.isEmpty(), "the first copy's editor is not mapped");
        QCOMPARE(first.state(), QProcess::Running);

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
        QVERIFY2(second.waitForFinished(5000), "the second start did not end within 5 s");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The running copy shows its editor: in front of the other window.
        QTRY_VERIFY_WITH_TIMEOUT(stackedAbove(editor, otherId), 5000);
        QVERIFY(!run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).isEmpty());
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(mappedEditors().size(), 1);

        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(15000));
    }
};

QTEST_MAIN(VelmoraxProcessTest)
#include "tst_velmorax_x11.moc"
