// The built program, started from a copy of its runtime folder under the test
// X server with a private home: it stays up, maps its editor when there is no
// tray, takes a capture from a system-wide hot key and ends on SIGTERM.
// Its update check goes to a release stand-in on 127.0.0.1.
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

#include <csignal>
#include <sys/stat.h>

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

    // Whatever stands in place of Info.json, the program comes up on its
    // built-in settings (here: no update check, no account) and says once
    // why; a FIFO there must not block its start.
    void startsWithUnusableInfoJson_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo" << "is not a regular file";
        QTest::newRow("directory") << "directory" << "is not a regular file";
        QTest::newRow("truncated") << "truncated" << "is not a JSON object";
    }

    void startsWithUnusableInfoJson()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");

        QTemporaryDir dir;
        const QString app = dir.filePath("Velmorax");
        QVERIFY(copyTree(testsupport::runtimeDir(), app));
        const QString infoPath = app + "/Info.json";
        QFile infoFile(infoPath);
        QVERIFY(infoFile.open(QIODevice::ReadOnly));
        const QByteArray whole = infoFile.readAll();
        infoFile.close();
        QVERIFY(QFile::remove(infoPath));
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(infoPath).constData(), 0600), 0);
        } else if (kind == "directory") {
            QVERIFY(QDir().mkpath(infoPath));
        } else {
            QVERIFY(infoFile.open(QIODevice::WriteOnly));
            infoFile.write(whole.left(whole.size() / 2));
            infoFile.close();
        }

        const QString home = dir.filePath("home");
        QVERIFY(QDir().mkpath(home + "/config") && QDir().mkpath(home + "/cache") && QDir().mkpath(home + "/data"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.remove("VELMORAX_SUPABASE_URL");
        env.remove("VELMORAX_SUPABASE_PUBLISHABLE_KEY");
        env.remove("QT_QPA_PLATFORM");
        QProcess velmorax;
        velmorax.setProcessEnvironment(env);
        velmorax.setProcessChannelMode(QProcess::MergedChannels);
        velmorax.start(app + "/velmorax", {});
        QVERIFY(velmorax.waitForStarted());

        QString window;
        QDeadlineTimer deadline(20000);
        while (window.isEmpty() && !deadline.hasExpired() && velmorax.state() == QProcess::Running) {
            window = run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).section(QLatin1Char(10), 0, 0);
            if (window.isEmpty())
                QTest::qWait(100);
        }
        QVERIFY2(!window.isEmpty(), "the editor window is not mapped");
        ::kill(pid_t(velmorax.processId()), SIGTERM);
        QVERIFY(velmorax.waitForFinished(15000));

        const QString output = QString::fromLocal8Bit(velmorax.readAll());
        const QString warning = QStringLiteral("Velmorax: %1 %2; using the built-in settings.").arg(infoPath, reason);
        QVERIFY2(output.count(warning) == 1, qPrintable(output));
        QVERIFY2(output.count(QStringLiteral("Info.json")) == 1, qPrintable(output));
    }
};

QTEST_MAIN(VelmoraxProcessTest)
#include "tst_velmorax_x11.moc"
