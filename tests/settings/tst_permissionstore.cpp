/*
 * Tests the screen-recording permission store through the fakes that PermissionStoreFixture wires
 * into it: the screen access with its preflight, request and probe, a scheduler driven by virtual
 * time, the guide, the launcher, the terminator and the build info. refresh() asks the preflight
 * and starts a probe. The probe's completion is the only thing that sets readiness, the relaunch
 * need, the texts and polling. startPermissionFlow() requests access, schedules a guide check at
 * 700 ms and arms the automatic relaunch, which fires 900 ms after a failed probe while access is
 * reported. Monitoring polls every 1500 ms until a probe finds the store ready.
 */
#include "PermissionStoreFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Expected texts are compared exactly, so any change of wording in the store has to be made here
// too.
const QString titleCreated = QStringLiteral("Screen Recording");
const QString titleReady = QStringLiteral("Ready to capture");
const QString titleFinishing = QStringLiteral("Finishing setup");
const QString titleAllow = QStringLiteral("Allow Screen Recording");
const QString titleRestart = QStringLiteral("Restart Velmorax");
const QString statusReady = QStringLiteral("Screen Recording is on. You can take screenshots now.");
const QString statusRestart =
    QStringLiteral("Screen Recording is on, but Velmorax needs a quick restart to use it.");

// How a test ends the pending probe: none leaves it pending, listsDisplay and listsNothing
// complete it with two or zero displays, and fails reports a failure.
enum class Probe { none, listsDisplay, listsNothing, fails };

// index picks which pending probe answers, in the order they were started, so 0 is the oldest; the
// overlapping-probe test answers index 1 before index 0.
void finish(FakeScreenCaptureAccess &access, Probe probe, int index = 0)
{
    switch (probe) {
    case Probe::none:
        break;
    case Probe::listsDisplay:
        access.completeProbe(2, index);
        break;
    case Probe::listsNothing:
        access.completeProbe(0, index);
        break;
    case Probe::fails:
        access.failProbe(index);
        break;
    }
}

} // namespace

// Registering the enums lets QTest data columns and QFETCH carry Probe and the build channel.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(VelmoraxBuildChannel)

class PermissionStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Building the store must not touch the access, schedule anything or start polling; a sum of
    // zero over the three counters proves that none of them was called.
    void aNewStoreAsksNothing()
    {
        PermissionStoreFixture f;
        QVERIFY(!f.store->isReady());
        QVERIFY(!f.store->isChecking());
        QVERIFY(!f.store->needsRelaunch());
        QCOMPARE(f.store->statusTitle(), titleCreated);
        QCOMPARE(f.store->status(), QStringLiteral("Velmorax needs Screen Recording so it can capture your display."));
        QCOMPARE(f.store->statusSymbol(), QStringLiteral("rectangle.dashed.badge.record"));
        QCOMPARE(f.access.preflightCalls + f.access.requestCalls + f.access.probeCalls, 0);
        QCOMPARE(f.scheduler.pendingCount(), 0);
        QVERIFY(!f.store->isMonitoring());
    }

    // What refresh() shows before its probe answers: readiness is never
    // changed by the preflight alone.
    void refreshTexts_data()
    {
        // Each row sets whether the store was ready before and what the preflight answers, then
        // gives the title and status shown while the probe is still out.
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("preflight");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::newRow("not ready, preflight yes") << false << true << titleFinishing
            << "Screen Recording shows as on. Velmorax is confirming capture access.";
        QTest::newRow("not ready, preflight no") << false << false << titleAllow
            << "Turn on Velmorax in System Settings, then return here. Velmorax will detect it automatically.";
        QTest::newRow("ready, preflight yes") << true << true << titleReady << statusReady;
        QTest::newRow("ready, preflight no: only a probe changes readiness") << true << false << titleReady
                                                                             << statusReady;
    }

    void refreshTexts()
    {
        QFETCH(bool, ready);
        QFETCH(bool, preflight);
        QFETCH(QString, title);
        QFETCH(QString, status);
        PermissionStoreFixture f;
        if (ready)
            f.makeReady();
        f.access.preflightAnswer = preflight;
        // makeReady may already have probed, so the check is that refresh adds exactly one probe.
        const int probesBefore = f.access.probeCalls;
        f.store->refresh();
        QCOMPARE(f.store->isReady(), ready);
        QVERIFY(f.store->isChecking());
        // hasAccess follows the preflight at once, while isReady keeps its old value until a probe
        // completes.
        QCOMPARE(f.store->hasAccess(), preflight);
        QCOMPARE(f.store->statusTitle(), title);
        QCOMPARE(f.store->status(), status);
        QCOMPARE(f.access.probeCalls, probesBefore + 1);
    }

    // The outcome of a probe, with or without the preflight's yes.
    void probeOutcome_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("preflight");
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<bool>("isReady");
        QTest::addColumn<bool>("needsRelaunch");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("symbol");
        // Two different Allow texts tell a probe that listed no display apart from one that
        // failed.
        const QString allowNoDisplay = QStringLiteral("Turn on Velmorax in System Settings, then return here.");
        const QString allowFailed = QStringLiteral("Turn on Velmorax in Screen Recording settings, then return here.");
        // A listed display makes the store ready even with the preflight's no. With no display or
        // a failure, a preflight yes gives Restart with needsRelaunch, and a no gives Allow. A
        // ready store loses readiness on a failed probe.
        QTest::newRow("display listed, preflight no") << false << false << Probe::listsDisplay << true << false
                                                      << titleReady << statusReady << "checkmark.seal.fill";
        QTest::newRow("no display, no access") << false << false << Probe::listsNothing << false << false
                                               << titleAllow << allowNoDisplay << "rectangle.dashed.badge.record";
        QTest::newRow("failed, no access") << false << false << Probe::fails << false << false << titleAllow
                                           << allowFailed << "rectangle.dashed.badge.record";
        QTest::newRow("no display, access") << false << true << Probe::listsNothing << false << true << titleRestart
                                            << statusRestart << "arrow.clockwise.circle.fill";
        QTest::newRow("failed, access") << false << true << Probe::fails << false << true << titleRestart
                                        << statusRestart << "arrow.clockwise.circle.fill";
        QTest::newRow("ready store, failed, access") << true << true << Probe::fails << false << true
                                                     << titleRestart << statusRestart << "arrow.clockwise.circle.fill";
        QTest::newRow("ready store, failed, no access") << true << false << Probe::fails << false << false
                                                        << titleAllow << allowFailed << "rectangle.dashed.badge.record";
    }

    void probeOutcome()
    {
        QFETCH(bool, ready);
        QFETCH(bool, preflight);
        QFETCH(Probe, probe);
        QFETCH(bool, isReady);
        QFETCH(bool, needsRelaunch);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(QString, symbol);
        PermissionStoreFixture f;
        if (ready)
            f.makeReady();
        // Clearing the calls left by makeReady means only the guide calls of this refresh and
        // probe are checked.
        f.guide.calls.clear();
        f.access.preflightAnswer = preflight;
        f.store->refresh();
        finish(f.access, probe);
        QCOMPARE(f.store->isReady(), isReady);
        QCOMPARE(f.store->needsRelaunch(), needsRelaunch);
        QCOMPARE(f.store->statusTitle(), title);
        QCOMPARE(f.store->status(), status);
        QCOMPARE(f.store->statusSymbol(), symbol);
        QVERIFY(!f.store->isChecking());
        // A probe that finds the store ready ends polling and hides the guide;
        // any other starts polling.
        QCOMPARE(f.store->isMonitoring(), !isReady);
        // When the outcome is ready, the last guide call is a dismiss; otherwise no dismiss ends
        // the list.
        QCOMPARE(f.guide.calls.endsWith(QStringLiteral("dismiss")), isReady);
        if (isReady)
            QVERIFY(f.store->hasAccess());
        // No relaunch was asked for: the flow was never started.
        f.scheduler.runAll(50);
        QVERIFY(f.launcher.starts.isEmpty());
    }

    // A granted request never asks the preflight, and a refused one asks it once. hasAccess is
    // request || preflight; for example, refused with preflight yes gives one preflight call,
    // hasAccess true and the Finishing title.
    void requestAsksThePreflightOnlyWhenRefused_data()
    {
        QTest::addColumn<bool>("request");
        QTest::addColumn<bool>("preflight");
        QTest::addColumn<int>("preflightCalls");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        const QString finishing = QStringLiteral("Approval received. Velmorax is confirming capture access.");
        QTest::newRow("granted") << true << false << 0 << titleFinishing << finishing;
        QTest::newRow("refused, preflight yes") << false << true << 1 << titleFinishing << finishing;
        QTest::newRow("refused, preflight no") << false << false << 1 << titleAllow
            << "The screen could not be read: Velmorax needs an X11 desktop session.";
    }

    void requestAsksThePreflightOnlyWhenRefused()
    {
        QFETCH(bool, request);
        QFETCH(bool, preflight);
        QFETCH(int, preflightCalls);
        QFETCH(QString, title);
        QFETCH(QString, status);
        PermissionStoreFixture f;
        f.access.requestAnswer = request;
        f.access.preflightAnswer = preflight;
        f.store->startPermissionFlow();
        QCOMPARE(f.access.requestCalls, 1);
        QCOMPARE(f.access.preflightCalls, preflightCalls);
        QCOMPARE(f.store->hasAccess(), request || preflight);
        QCOMPARE(f.store->statusTitle(), title);
        QCOMPARE(f.store->status(), status);
        QVERIFY(f.store->isChecking());
        // startPermissionFlow also starts exactly one probe, just as refresh does.
        QCOMPARE(f.access.pendingProbes(), 1);
    }

    // Nothing orders probes by when they started: each applies when it finishes, so the last to
    // finish wins. Here that is the older one, index 0, which fails with preflight yes and leaves
    // Restart.
    void overlappingProbesApplyInCompletionOrder()
    {
        PermissionStoreFixture f;
        f.access.preflightAnswer = true;
        f.store->refresh();
        f.store->refresh();
        QCOMPARE(f.access.pendingProbes(), 2);
        f.access.completeProbe(1, 1); // the newer one answers first: ready
        QVERIFY(f.store->isReady());
        // The first completion clears isChecking even though another probe is still pending.
        QVERIFY(!f.store->isChecking()); // the first to end clears it
        f.access.failProbe(0); // the older one, late, still applies and stands
        QVERIFY(!f.store->isReady());
        QCOMPARE(f.store->statusTitle(), titleRestart);
    }

    // The generic changed signal fires once per property assignment, even when the value stays the
    // same. The per-property signals fire only on a real change, so after makeReady a refresh
    // emits six changed signals but no readiness or title signal.
    void everyAssignmentIsAnnounced()
    {
        PermissionStoreFixture f;
        f.makeReady();
        QSignalSpy changed(f.store.get(), &ScreenRecordingPermissionStore::changed);
        QSignalSpy readyChanged(f.store.get(), &ScreenRecordingPermissionStore::isReadyChanged);
        QSignalSpy titleChanged(f.store.get(), &ScreenRecordingPermissionStore::statusTitleChanged);
        f.store->refresh(); // nothing but isChecking moves
        // isChecking, buildChannel, needsRelaunch, hasAccess, title, status.
        QCOMPARE(changed.size(), 6);
        QCOMPARE(readyChanged.size(), 0);
        QCOMPARE(titleChanged.size(), 0);
        changed.clear();
        // openSystemSettings presents the guide and leaves the state and the refresh's pending
        // probe untouched.
        f.store->openSystemSettings(); // changes nothing, starts nothing
        QCOMPARE(changed.size(), 0);
        QCOMPARE(f.access.pendingProbes(), 1);
        QCOMPARE(f.guide.count("present"), 1);
    }

    // The guide is presented at 700 ms only if the store is still not ready and the preflight
    // still says no at that moment. With "granted meanwhile", the preflight turns yes before 700
    // ms, so nothing is shown. With "ready before, lost meanwhile", the failed probe clears
    // readiness, so the guide shows.
    void guideFollowsTheFlowAfter700ms_data()
    {
        QTest::addColumn<bool>("readyBefore");
        QTest::addColumn<bool>("preflightLater");
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<bool>("presented");
        QTest::newRow("still missing") << false << false << Probe::fails << true;
        QTest::newRow("still waiting for the probe") << false << false << Probe::none << true;
        QTest::newRow("granted meanwhile") << false << true << Probe::none << false;
        QTest::newRow("ready meanwhile") << false << false << Probe::listsDisplay << false;
        QTest::newRow("ready before") << true << true << Probe::none << false;
        QTest::newRow("ready before, lost meanwhile") << true << false << Probe::fails << true;
    }

    void guideFollowsTheFlowAfter700ms()
    {
        QFETCH(bool, readyBefore);
        QFETCH(bool, preflightLater);
        QFETCH(Probe, probe);
        QFETCH(bool, presented);
        PermissionStoreFixture f;
        if (readyBefore)
            f.makeReady();
        f.guide.calls.clear();
        f.access.preflightAnswer = false;
        f.store->startPermissionFlow();
        finish(f.access, probe);
        f.access.preflightAnswer = preflightLater;
        // Advancing 699 ms and then 1 ms pins the guide check to exactly 700 ms after the flow.
        f.scheduler.advance(699);
        QCOMPARE(f.guide.count("present"), 0);
        f.scheduler.advance(1);
        QCOMPARE(f.guide.count("present"), presented ? 1 : 0);
    }

    // Calling beginPermissionMonitoring twice still leaves a single 1500 ms wait, and the first
    // poll comes only after that wait, not at the start.
    void pollsEvery1500msWhileMissing()
    {
        PermissionStoreFixture f;
        f.store->beginPermissionMonitoring();
        f.store->beginPermissionMonitoring(); // no second loop
        QCOMPARE(f.scheduler.pendingDelays(), QList<int>{1500});
        f.scheduler.advance(1499);
        QCOMPARE(f.access.probeCalls, 0);
        f.scheduler.advance(1);
        QCOMPARE(f.access.probeCalls, 1); // the first poll, 1.5 s after the start
        f.access.failProbe(); // not ready: the loop that runs goes on, no second one
        QCOMPARE(f.scheduler.pendingDelays(), QList<int>{1500});
        f.scheduler.advance(1500);
        QCOMPARE(f.access.probeCalls, 2);
        // One listed display makes the store ready, which ends monitoring.
        f.access.completeProbe(1); // ready: polling ends
        QVERIFY(!f.store->isMonitoring());
        // The wait already scheduled still gets its turn, but it finds the store ready: no third
        // probe, nothing rescheduled, and the only guide call is the dismiss.
        f.scheduler.runNextTurn(); // the cut-short wait's turn finds the store ready
        QCOMPARE(f.scheduler.pendingCount(), 0);
        QCOMPARE(f.access.probeCalls, 2);
        QCOMPARE(f.guide.calls, QStringList{"dismiss"});
    }

    // Ending monitoring while not ready is not final: the cut-short wait still refreshes once, and
    // a failed result from that refresh starts polling again.
    void endingWhileMissingRefreshesOnceMore()
    {
        PermissionStoreFixture f;
        f.store->beginPermissionMonitoring();
        f.scheduler.advance(300);
        f.store->endPermissionMonitoring();
        QVERIFY(!f.store->isMonitoring());
        QCOMPARE(f.access.probeCalls, 0);
        f.scheduler.runNextTurn(); // the cut-short wait still runs its turn
        QCOMPARE(f.access.probeCalls, 1);
        QCOMPARE(f.scheduler.pendingCount(), 0); // and the loop has ended
        f.access.failProbe(); // that probe ends not ready: polling resumes
        QVERIFY(f.store->isMonitoring());
        QCOMPARE(f.scheduler.pendingDelays(), QList<int>{1500});

        // Ended while ready: the extra turn finds the store ready and stops.
        PermissionStoreFixture g;
        g.makeReady();
        g.store->beginPermissionMonitoring();
        g.store->endPermissionMonitoring();
        const int probes = g.access.probeCalls;
        g.scheduler.runAll();
        QCOMPARE(g.access.probeCalls, probes);
    }

    // The automatic relaunch: armed by the flow while not ready, once per run,
    // 900 ms after a probe fails while access is reported.
    void relaunchesOnceAfterTheFlow()
    {
        // With preflight yes, a failure after the flow sets needsRelaunch and schedules one 900 ms
        // step. A second failure during the wait adds no second step. At exactly 900 ms the
        // launcher starts once and the terminator quits after 0 ms.
        PermissionStoreFixture f;
        f.access.preflightAnswer = true;
        f.store->startPermissionFlow();
        f.access.failProbe();
        QVERIFY(f.store->needsRelaunch());
        QVERIFY(f.scheduler.pendingDelays().contains(900));
        f.store->refresh(); // a second failure during the wait schedules nothing
        f.access.failProbe();
        QCOMPARE(f.scheduler.pendingDelays().count(900), 1);
        f.scheduler.advance(899);
        QVERIFY(f.launcher.starts.isEmpty());
        f.scheduler.advance(1);
        QCOMPARE(f.launcher.starts.size(), 1);
        QCOMPARE(f.terminator.quitAfterMs, QList<int>{0});
        QVERIFY(!f.store->needsRelaunch());
        // Never a second time in the run, even after a new flow.
        f.store->startPermissionFlow();
        f.access.failProbe();
        f.scheduler.advance(5000);
        QCOMPARE(f.launcher.starts.size(), 1);
    }

    void relaunchArmingAndTheDisarm_data()
    {
        // flow arms the relaunch. confirmedBetween adds a probe that finds the store ready before
        // the final failure, which disarms it.
        QTest::addColumn<bool>("flow");
        QTest::addColumn<bool>("confirmedBetween");
        QTest::addColumn<bool>("relaunches");
        QTest::newRow("flow, then failures") << true << false << true;
        QTest::newRow("no flow: only the button relaunches") << false << false << false;
        // A probe that confirmed access disarms: losing access later must not
        // restart the program (and lose what it holds in memory) unasked.
        QTest::newRow("flow, access confirmed, then a failure") << true << true << false;
    }

    void relaunchArmingAndTheDisarm()
    {
        QFETCH(bool, flow);
        QFETCH(bool, confirmedBetween);
        QFETCH(bool, relaunches);
        PermissionStoreFixture f;
        f.access.preflightAnswer = false;
        if (flow) {
            f.store->startPermissionFlow();
            f.access.failProbe(); // denied: Allow Screen Recording
        }
        // From here the preflight says yes, so each failed probe reads as access that cannot be
        // used yet, and the title becomes Restart.
        f.access.preflightAnswer = true;
        if (confirmedBetween) {
            f.store->refresh();
            f.access.completeProbe(1);
            QVERIFY(f.store->isReady());
        }
        f.store->refresh();
        f.access.failProbe();
        QCOMPARE(f.store->statusTitle(), titleRestart);
        f.scheduler.advance(5000);
        // Polling during the 5000 ms starts more probes; failing them all leaves none pending
        // before the counts are checked.
        while (f.access.pendingProbes())
            f.access.failProbe();
        QCOMPARE(f.launcher.starts.size(), relaunches ? 1 : 0);
        QCOMPARE(f.terminator.quitAfterMs.size(), relaunches ? 1 : 0);
    }

    void relaunchCommand_data()
    {
        QTest::addColumn<bool>("launchFails");
        QTest::newRow("launched") << false;
        QTest::newRow("launch fails: the program ends all the same") << true;
    }

    // The manual relaunch needs no arming and quits even when the launch fails.
    void relaunchCommand()
    {
        QFETCH(bool, launchFails);
        PermissionStoreFixture f;
        f.launcher.refuse = launchFails;
        f.access.preflightAnswer = true;
        f.store->refresh();
        f.access.failProbe();
        QVERIFY(f.store->needsRelaunch());
        bool launchedBeforeQuit = false;
        // The terminator hook records whether the launch was issued before the quit.
        f.terminator.onTerminate = [&] { launchedBeforeQuit = f.launcher.starts.size() == 1; };
        f.store->relaunchVelmorax();
        QVERIFY(!f.store->needsRelaunch());
        QCOMPARE(f.launcher.starts.size(), 1);
        QCOMPARE(f.launcher.starts.first().first, QStringLiteral("/bin/sh"));
        // The path travels as $1, never inside the command text.
        const QStringList expected{"-c", "sleep 0.6; exec \"$1\"", "velmorax-relaunch", f.executable};
        QCOMPARE(f.launcher.starts.first().second, expected);
        QCOMPARE(f.terminator.quitAfterMs, QList<int>{0});
        QVERIFY(launchedBeforeQuit);
    }

    // The real shell runs the executable itself after its short wait: a path
    // with blanks, quotes and a semicolon is one argument, never a command.
    void relaunchRunsTheExecutableThroughTheShell()
    {
        QTemporaryDir dir;
        // The folder and file names carry blanks, quotes, a semicolon and a command substitution,
        // which would run if the shell ever parsed the path as command text.
        const QString folder = dir.filePath(QStringLiteral("Velmorax \"it's\"; touch injected"));
        QVERIFY(QDir().mkpath(folder));
        const QString marker = dir.filePath(QStringLiteral("started"));
        const QString program = QDir(folder).filePath(QStringLiteral("velmorax $(touch injected2)"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its own $0 into the file named by the environment variable, which
        // proves it ran and under which path.
        script.write("#!/bin/sh\necho \"$0\" > \"$VELMORAX_TEST_MARKER\"\n");
        script.close();
        // Execute permission is needed for the shell's exec to start the script.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("VELMORAX_TEST_MARKER", marker.toLocal8Bit());

        PermissionStoreFixture f;
        // The real launcher starts a real shell; the terminator stays fake so this test process
        // survives the quit.
        SystemProcessLauncher launcher;
        ScreenRecordingPermissionStore::Dependencies d;
        d.access = &f.access;
        d.scheduler = &f.scheduler;
        d.guide = &f.guide;
        d.launcher = &launcher;
        d.terminator = &f.terminator;
        d.info = &f.info;
        d.executablePath = program;
        ScreenRecordingPermissionStore store(d);
        QElapsedTimer clock;
        clock.start();
        store.relaunchVelmorax();
        QCOMPARE(f.terminator.quitAfterMs, QList<int>{0});
        // QTRY_VERIFY keeps polling until the child has written the marker.
        QTRY_VERIFY(QFileInfo(marker).size() > 0);
        QVERIFY(clock.elapsed() >= 550); // the shell's wait before it starts the program
        QFile started(marker);
        QVERIFY(started.open(QIODevice::ReadOnly));
        // $0 equal to the full path shows the path arrived as one intact argument.
        QCOMPARE(QString::fromLocal8Bit(started.readAll()).trimmed(), program);
        // None of the injected touch commands ran, either in the working directory or in the odd
        // folder.
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("injected"))));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("injected2"))));
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("injected2"))));
        qunsetenv("VELMORAX_TEST_MARKER");
    }

    void buildChannel_data()
    {
        // Only "production" in any letter case selects downloaded. A trailing blank, other text, a
        // number or a missing key all select localTest.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<VelmoraxBuildChannel>("channel");
        QTest::newRow("production") << QVariant("production") << VelmoraxBuildChannel::downloaded;
        QTest::newRow("other case") << QVariant("PRODuction") << VelmoraxBuildChannel::downloaded;
        QTest::newRow("blank after it") << QVariant("production ") << VelmoraxBuildChannel::localTest;
        QTest::newRow("another text") << QVariant("beta") << VelmoraxBuildChannel::localTest;
        QTest::newRow("a number") << QVariant(1) << VelmoraxBuildChannel::localTest;
        QTest::newRow("missing") << QVariant() << VelmoraxBuildChannel::localTest;
    }

    void buildChannel()
    {
        QFETCH(QVariant, value);
        QFETCH(VelmoraxBuildChannel, channel);
        PermissionStoreFixture f;
        // The missing row leaves the key unset instead of storing an invalid QVariant.
        if (value.isValid())
            f.info.setValue(BuildChannel::infoKey, value);
        QCOMPARE(BuildChannel::current(f.info), channel);
        // Each refresh reads it again.
        f.info.setValue(BuildChannel::infoKey, QStringLiteral("Production"));
        f.store->refresh();
        QCOMPARE(f.store->buildChannel(), VelmoraxBuildChannel::downloaded);
    }

    void buildChannelNotes()
    {
        const QString local = BuildChannel::explanation(VelmoraxBuildChannel::localTest);
        // The length is counted in UTF-8 bytes, where the em dash takes three.
        QCOMPARE(local.toUtf8().size(), 132);
        QVERIFY(local.contains(QStringLiteral(" \u2014 ")));
        QCOMPARE(BuildChannel::explanation(VelmoraxBuildChannel::downloaded),
                 QStringLiteral("Enable the Velmorax app shown below in Screen Recording."));
    }

    // The store is released while its probe is pending. The late completion must not reach it, and
    // nothing scheduled runs afterwards.
    void aProbeAnsweringAfterTheStoreIsGoneIsDropped()
    {
        PermissionStoreFixture f;
        f.store->refresh();
        f.store.reset();
        f.access.completeProbe(1); // must not touch the released store
        QCOMPARE(f.scheduler.runAll(), 0);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PermissionStoreTest)
#include "tst_permissionstore.moc"
