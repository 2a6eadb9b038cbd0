#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Tesseract's OpenMP regions run serially on the recogniser's threads, unless
// the environment sets OMP_THREAD_LIMIT. OpenMP reads that variable when it is
// loaded, so each case runs a probe process with the environment it needs.
class ThreadLimitTest : public QObject
{
    Q_OBJECT

private:
    static QStringList probe(const QStringList &arguments, const QString &limit)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("OMP_THREAD_LIMIT"));
        if (!limit.isEmpty())
            env.insert(QStringLiteral("OMP_THREAD_LIMIT"), limit);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(OMP_LIMIT_PROBE), arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return {QStringLiteral("probe did not finish")};
        QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (process.exitCode() != 0)
            lines << QStringLiteral("exit %1").arg(process.exitCode());
        return lines;
    }

private slots:
    void scopeKeepsRegionsSerial_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no limit set: one thread inside, restored after")
            << QString() << QStringList{"team 1", "after 4"};
        QTest::newRow("limit set by the user: followed") << "3" << QStringList{"team 3", "after 3"};
    }

    void scopeKeepsRegionsSerial()
    {
        QFETCH(QString, limit);
        QFETCH(QStringList, expected);
        QCOMPARE(probe({QStringLiteral("region")}, limit), expected);
    }

    // Loading the engines and recognising leave no OpenMP workers behind on
    // any thread they used: the only threads added are the recogniser's own,
    // one helper for the second engine and, for recognize(), the job thread.
    void recognitionRunsNoOpenMpWorkers_data()
    {
        QTest::addColumn<QString>("thread");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("recognize() on the job thread") << "job" << QStringList{"lines 2", "added 2"};
        QTest::newRow("recognizeNow() on the calling thread") << "caller" << QStringList{"lines 2", "added 1"};
    }

    void recognitionRunsNoOpenMpWorkers()
    {
        QFETCH(QString, thread);
        QFETCH(QStringList, expected);
        QCOMPARE(probe({QStringLiteral("recognize"), thread}, QString()), expected);
    }
};

QTEST_APPLESS_MAIN(ThreadLimitTest)
#include "tst_thread_limit.moc"
