// The desktop benchmark's idle count (ThreadTrace): a program whose threads
// start, wake and end while it is followed. Threads that end count all they
// did up to their end, as they count it themselves, and the CPU time they
// ran; the program goes on as before once the count is taken.
#include "ThreadTrace.h"

#include <QProcess>
#include <QtTest>

using namespace desk;

namespace {

// The program's next line, without its line break; empty when it ended or
// said nothing within 10 s.
QByteArray nextLine(QProcess &program)
{
    QDeadlineTimer deadline(10000);
    while (!program.canReadLine() && !deadline.hasExpired()
           && program.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
    }
    return program.readLine().trimmed();
}

} // namespace

class TestThreadTrace : public QObject
{
    Q_OBJECT

private slots:
    void countsWhatThreadsRan_data();
    void countsWhatThreadsRan();
};

void TestThreadTrace::countsWhatThreadsRan_data()
{
    QTest::addColumn<QString>("how"); // what the threads do, see ThreadTraceFixture.cpp
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("work"); // wake-ups, or ms of CPU for "burn"

    QTest::newRow("threads that wake 20 times and end") << "end" << 4 << 20;
    QTest::newRow("threads that wake 20 times and stay") << "stay" << 3 << 20;
    QTest::newRow("a thread that runs 40 ms on a CPU and ends") << "burn" << 1 << 40;
    QTest::newRow("the program ends") << "exit" << 2 << 5;
}

void TestThreadTrace::countsWhatThreadsRan()
{
    QFETCH(QString, how);
    QFETCH(int, threads);
    QFETCH(int, work);

    QProcess program;
    program.start(QStringLiteral(THREADTRACE_FIXTURE), {how, QString::number(threads), QString::number(work)});
    QVERIFY(program.waitForStarted());
    QCOMPARE(nextLine(program), QByteArray("ready"));

    ThreadTrace trace(program.processId());
    program.write("g");
    const QByteArray done = nextLine(program);
    QVERIFY2(done.startsWith("done "), done.constData());
    // The threads' own count of the times they were put on a CPU.
    const qint64 counted = done.mid(5).toLongLong();
    if (how == "exit")
        QVERIFY(program.waitForFinished(10000));
    const ProcessMeter::Activity activity = trace.finish();
    if (!activity.exact)
        QSKIP("ptrace is not allowed here: the counts come from samples");

    if (how == "exit") {
        QVERIFY(activity.processEnded);
        QCOMPARE(program.exitCode(), 3);
        return;
    }
    QVERIFY(!activity.processEnded);
    // Followed, each new thread counts one run more than it would have had:
    // after the stop it starts with. The trace leaves that out.
    if (how == "stay") {
        QCOMPARE(activity.threadsEnded, 0);
        QVERIFY2(activity.wakeUps >= counted - threads, qPrintable(activity.busiest));
    } else {
        QCOMPARE(activity.threadsEnded, threads);
        // A thread's last steps after it counted itself (to its end) may add one.
        QVERIFY2(activity.endedWakeUps >= counted - threads && activity.endedWakeUps <= counted,
                 qPrintable(QStringLiteral("%1 counted by the threads, %2 by the trace: %3")
                                .arg(counted)
                                .arg(activity.endedWakeUps)
                                .arg(activity.busiest)));
    }
    if (how == "burn")
        QVERIFY2(activity.cpuMs >= work, qPrintable(QString::number(activity.cpuMs)));
    QVERIFY(activity.wakeUps >= activity.endedWakeUps);
    QCOMPARE(activity.threadsSeen, 2 + threads); // the first thread, the sleeper and the new ones

    // Let go: the program goes on and ends as it would.
    program.write("g");
    QCOMPARE(nextLine(program), QByteArray("bye"));
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestThreadTrace)
#include "tst_threadtrace.moc"
