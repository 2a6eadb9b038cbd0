// A program whose text recogniser never returns (its language data a pipe
// nobody writes, as a stalled mount would hold it) still ends when it is
// quit: its end neither waits for the recognition nor leaves the process
// running after main() has returned. A real process with the real media
// module; a recogniser that can read ends as it always did.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class RecognizerQuitTest : public QObject
{
    Q_OBJECT

private slots:
    void quitEndsTheProcess_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("language data never comes") << "pipe";
        QTest::newRow("language data missing") << "missing";
    }

    void quitEndsTheProcess()
    {
        QFETCH(QString, data);
        QTemporaryDir tessdata;
        QVERIFY(tessdata.isValid());
        if (data == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(tessdata.filePath(QStringLiteral("eng.traineddata"))).constData(), 0600), 0);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSDATA_PREFIX"), tessdata.path() + QLatin1Char('/'));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(RECOGNIZER_QUIT_CHILD), {});
        QVERIFY(child.waitForStarted(60000));
        // Ended, at all: before, it waited for the pipe for ever. The wait
        // is generous for a busy machine; the program's figure is measured
        // by hand.
        const bool ended = child.waitForFinished(60000);
        if (!ended) {
            child.kill();
            child.waitForFinished(10000);
        }
        const QByteArray out = child.readAllStandardOutput();
        QVERIFY2(ended, out.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(out.contains("reading\n"));
        QVERIFY(out.contains("ended\n"));
    }
};

QTEST_GUILESS_MAIN(RecognizerQuitTest)
#include "tst_recognizer_quit.moc"
