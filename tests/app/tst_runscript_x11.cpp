// scripts/run on a build that is already there (VELMORAX_RUN_PREBUILT=1), from
// a copy of the runtime folder whose update check goes to a closed loopback
// port, with a private home and no session bus: Velmorax comes up with its
// own account server and a session bus of the run; after "Quit Velmorax" the
// script ends and no process of the run is left.
#include "support/ProgramCopy.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

using testsupport::copyTree;

QString run(const QString &program, const QStringList &arguments)
{
    return testsupport::outputOf(program, arguments);
}

// "pid name" of every process whose environment holds `entry` exactly.
QStringList processesWith(const QByteArray &entry)
{
    QStringList found;
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        QFile environ("/proc/" + pid + "/environ");
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        if (!environ.readAll().split('\0').contains(entry))
            continue;
        QFile comm("/proc/" + pid + "/comm");
        comm.open(QIODevice::ReadOnly);
        found << pid + " " + QString::fromUtf8(comm.readAll()).trimmed();
    }
    return found;
}

} // namespace

class RunScriptTest : public QObject
{
    Q_OBJECT

private slots:
    void endsAfterQuitWithNothingOfTheRunLeft()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        if (QStandardPaths::findExecutable("xdotool").isEmpty()
            || QStandardPaths::findExecutable("dbus-run-session").isEmpty())
            QSKIP("needs xdotool and dbus-run-session");
        QVERIFY2(run("xdotool", {"search", "--name", "^Velmorax$"}).isEmpty(),
                 "an editor of another run is still on the X server");

        QTemporaryDir dir;
        QVERIFY(copyTree(testsupport::runtimeDir(), dir.filePath("build/bin")));
        QFile infoFile(dir.filePath("build/bin/Info.json"));
        QVERIFY(infoFile.open(QIODevice::ReadOnly));
        QJsonObject info = QJsonDocument::fromJson(infoFile.readAll()).object();
        infoFile.close();
        info.insert("VelmoraxUpdateManifestURL", "http://127.0.0.1:1/latest.json");
        QVERIFY(infoFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        infoFile.write(QJsonDocument(info).toJson());
        infoFile.close();

        // Every process of the run inherits this entry: it finds them all.
        const QByteArray mark = "VELMORAX_RUN_TEST_MARK=" + QByteArray::number(QCoreApplication::applicationPid())
            + "-" + QFileInfo(dir.path()).fileName().toUtf8();
        QProcessEnvironment env = testsupport::privateHome(dir);
        env.insert("VELMORAX_RELEASE_BUILD_DIR", dir.filePath("build"));
        env.insert("VELMORAX_RUN_PREBUILT", "1");
        env.insert(QString::fromUtf8(mark.left(mark.indexOf('='))), QString::fromUtf8(mark.mid(mark.indexOf('=') + 1)));
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("VELMORAX_SUPABASE_URL");
        env.remove("VELMORAX_SUPABASE_PUBLISHABLE_KEY");

        QProcess script;
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start("bash", {qEnvironmentVariable("VELMORAX_SOURCE_DIR") + "/scripts/run"});
        QVERIFY(script.waitForStarted());

        QString editor;
        QDeadlineTimer deadline(30000);
        while (editor.isEmpty() && !deadline.hasExpired() && script.state() == QProcess::Running) {
            editor = run("xdotool", {"search", "--onlyvisible", "--name", "^Velmorax$"}).section(QLatin1Char(10), 0, 0);
            if (editor.isEmpty())
                QTest::qWait(100);
        }
        QVERIFY2(!editor.isEmpty(), "the editor is not mapped");
        // The run: the program, its account server and the bus made for it.
        const QStringList during = processesWith(mark);
        const auto has = [&](const QString &name) {
            return std::any_of(during.begin(), during.end(), [&](const QString &p) { return p.endsWith(" " + name); });
        };
        QVERIFY2(has("velmorax") && has("velmorax-accoun") && has("dbus-daemon"), qPrintable(during.join(", ")));

        // "Quit Velmorax" from the editor's "Velmorax" menu (its last item,
        // chosen with Up from the top). The menu opens on a later turn of the program's loop: on a
        // busy machine the keys can come first, so the choice is tried again.
        bool ended = false;
        for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
            if (attempt > 0)
                run("xdotool", {"key", "Escape"});
            run("xdotool", {"mousemove", "--window", editor, "30", "12", "click", "1"});
            QTest::qWait(400 + 600 * attempt);
            run("xdotool", {"key", "Up", "Return"});
            ended = script.waitForFinished(attempt < 2 ? 8000 : 20000);
        }
        const QStringList left = processesWith(mark);
        if (!ended || !left.isEmpty()) {
            // Nothing of a failed run stays behind for the next suites.
            for (const QString &process : left)
                ::kill(pid_t(process.section(QLatin1Char(' '), 0, 0).toInt()), SIGKILL);
            script.waitForFinished(5000);
        }
        QVERIFY2(ended, qPrintable("scripts/run still runs 20 s after the quit: " + left.join(", ")));
        QCOMPARE(script.exitStatus(), QProcess::NormalExit);
        QCOMPARE(script.exitCode(), 0);
        QCOMPARE(left, QStringList());
    }
};

QTEST_MAIN(RunScriptTest)
#include "tst_runscript_x11.moc"
