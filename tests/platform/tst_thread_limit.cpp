#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// OpenMP reads OMP_THREAD_LIMIT only when it is loaded; the program sets it by
// starting itself again, once, when it was started without it.
class ThreadLimitTest : public QObject
{
    Q_OBJECT

private slots:
    void startsAgainOnlyWithoutTheVariable_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("unset: one restart, limit 1") << QString() << QStringList{"start unset", "start 1", "openmp 1"};
        QTest::newRow("set by the user: kept, no restart") << "3" << QStringList{"start 3", "openmp 3"};
    }

    void startsAgainOnlyWithoutTheVariable()
    {
        QFETCH(QString, given);
        QFETCH(QStringList, expected);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("OMP_THREAD_LIMIT");
        if (!given.isEmpty())
            env.insert("OMP_THREAD_LIMIT", given);
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(OMP_LIMIT_PROBE), {"--some", "argument"});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, expected);
    }
};

QTEST_APPLESS_MAIN(ThreadLimitTest)
#include "tst_thread_limit.moc"
