// A capture killed at any moment leaves nothing under a capture's name that
// is empty or cut short, and a later start takes away what it left in the
// capture folder. The capturing program is a child (capture_child) that takes
// captures one after another and is killed at several moments: during the
// pause before the shot, while the picture is written, as it is named.
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

const QSize screenSize(1280, 800);

// A PNG that ends where a PNG ends and decodes to the whole screen.
bool isWholeCapture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    static const QByteArray end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    if (!bytes.endsWith(end))
        return false;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read().size() == screenSize;
}

QStringList allEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class CaptureKillTest : public QObject
{
    Q_OBJECT

private slots:
    void killedMidCapture_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("delayMs");
        for (const char *how : {"fullscreen", "area"}) {
            for (const int delay : {50, 200, 400, 900})
                QTest::addRow("%s, killed after %d ms", how, delay) << QString::fromLatin1(how) << delay;
        }
    }

    void killedMidCapture()
    {
        QFETCH(QString, how);
        QFETCH(int, delayMs);
        QTemporaryDir cache;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(CAPTURE_CHILD), {cache.path(), how});
        QVERIFY(child.waitForStarted());
        QDeadlineTimer ready(10000);
        while (!child.canReadLine() && !ready.hasExpired() && child.state() == QProcess::Running)
            child.waitForReadyRead(100);
        QCOMPARE(child.readLine().trimmed(), QByteArray("started"));

        QTest::qWait(delayMs);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QStringList reported;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("captured "))
                reported.append(QString::fromLocal8Bit(line.mid(9)));
        }

        // Every file under a capture's name holds the whole picture, and
        // every capture the program finished is there.
        const QString folder = cache.path() + QStringLiteral("/Velmorax");
        const QStringList named = QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
        for (const QString &name : named)
            QVERIFY2(isWholeCapture(folder + QLatin1Char('/') + name), qPrintable(name + " is not a whole capture"));
        for (const QString &path : reported)
            QVERIFY2(named.contains(QFileInfo(path).fileName()), qPrintable(path + " is gone"));

        // A later start takes away what the kill left, and nothing else.
        QProcess later;
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(QStringLiteral(CAPTURE_CHILD), {cache.path(), QStringLiteral("start")});
        QVERIFY(later.waitForFinished(10000));
        QCOMPARE(later.exitCode(), 0);
        if (QFileInfo::exists(folder))
            QCOMPARE(allEntries(folder), named);
    }
};

QTEST_MAIN(CaptureKillTest)
#include "tst_capture_kill.moc"
