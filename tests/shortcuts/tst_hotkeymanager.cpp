// Registering the seven hot keys over a recorded registrar: results, texts,
// what is never grabbed, and how a press reaches the action.
#include "support/FakeHotKeyRegistrar.h"
#include "support/TestSupport.h"

#include "capture/CaptureError.h"
#include "shortcuts/GlobalHotKeyManager.h"
#include "shortcuts/HotKeyDiversion.h"
#include "shortcuts/ShortcutSettings.h"

#include <QTest>
#include <QThread>

namespace {

using T = ScreenshotShortcutTarget;

// Builds the combination that the default control-shift shortcuts are grabbed with, as
// defaultsRegisterSevenHotKeys expects, for the given virtual key code.
HotKeyCombination controlShift(quint32 vk)
{
    return HotKeyCombination{vk, false, true, false, true};
}

// Each test gets fresh temporary settings, so the store starts from the default shortcuts. The
// registrar pointer is passed to the manager and also kept here, so tests can read grabs, grabLog
// and the call counts, set refusals and simulate presses. The action records each target it is run
// for in pressed.
struct Fixture
{
    testsupport::TempSettings temp;
    ShortcutSettings store{temp.settings()};
    FakeHotKeyRegistrar *registrar = new FakeHotKeyRegistrar;
    GlobalHotKeyManager manager{registrar};
    QList<T> pressed;
    GlobalHotKeyManager::Action action = [this](T target) { pressed.append(target); };
};

} // namespace

class TestHotKeyManager : public QObject
{
    Q_OBJECT

private slots:
    void textsSayWhatIsTrueHere_data();
    void textsSayWhatIsTrueHere();
    void defaultsRegisterSevenHotKeys();
    void registeringAgainReplacesEverything();
    void takenCombinationFailsAlone();
    void refusalsSayWhyInThisSystemsTerms_data();
    void refusalsSayWhyInThisSystemsTerms();
    void registration_data();
    void registration();
    void installFailureFailsAllAndIsRetried();
    void withoutX11EveryTargetFails();
    void pressRunsTheActionOnALaterTurn();
    void divertedPressReachesTheRecorderInstead();
    void idsAndModifierBits();
};

// There is one result per target, in allScreenshotShortcutTargets order, each one successful with
// no status or message. Grabs carry ids 1 to 7 in that same order. For example, the area's ⌃⇧4 is
// id 1 with code 21, and the app's ⌃⇧6 is id 2 with code 22. When everything succeeds, applying
// the results yields no notice.
void TestHotKeyManager::defaultsRegisterSevenHotKeys()
{
    Fixture f;
    const auto results = f.manager.registerShortcuts(f.store, f.action);
    QCOMPARE(results.size(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(results[i].target, allScreenshotShortcutTargets()[i]);
        QCOMPARE(results[i].shortcut, f.store.shortcut(results[i].target));
        QVERIFY(results[i].success);
        QCOMPARE(results[i].statusCode, std::nullopt);
        QCOMPARE(results[i].message, std::nullopt);
    }
    const QList<QPair<quint32, HotKeyCombination>> expected = {
        {1, controlShift(21)}, {2, controlShift(22)}, {3, controlShift(23)}, {4, controlShift(20)},
        {5, controlShift(26)}, {6, controlShift(49)}, {7, controlShift(9)}};
    QCOMPARE(f.registrar->grabs, expected);
    QCOMPARE(f.store.applyRegistrationResults(results), std::nullopt);
}

// The first action fails the test if it ever runs, so the second registration must replace it.
// There are two ungrab calls across the two registrations, meaning each registration releases
// grabs first, but only one install call, so installation is kept once it succeeds. The new area
// shortcut is grabbed under id 1 with code 40, and a press of id 1 reaches the new action.
void TestHotKeyManager::registeringAgainReplacesEverything()
{
    Fixture f;
    f.manager.registerShortcuts(f.store, [](T) { QFAIL("the first action was replaced"); });
    f.store.setShortcut(CaptureShortcut{"k", true, false, false, false, 40}, T::area);
    f.manager.registerShortcuts(f.store, f.action);
    QCOMPARE(f.registrar->ungrabCalls, 2);
    QCOMPARE(f.registrar->installCalls, 1);
    QCOMPARE(f.registrar->grabs.size(), 7);
    QCOMPARE(f.registrar->grabs.first(), qMakePair(1u, (HotKeyCombination{40, true, false, false, false})));
    f.registrar->press(1);
    QTRY_COMPARE(f.pressed, QList<T>{T::area});
}

// One row checks the text for a hand-built result carrying alreadyUsedStatus. The other checks the
// description of a cancelled capture.
void TestHotKeyManager::textsSayWhatIsTrueHere_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    HotKeyRegistrationResult taken;
    taken.target = T::area;
    taken.shortcut = CaptureShortcut::defaultArea();
    taken.statusCode = HotKeyRegistrationResult::alreadyUsedStatus;
    QTest::newRow("hot key taken") << taken.displayMessage()
                                   << "⌃⇧4 is already used by the desktop or another program. Choose a different "
                                      "shortcut for selected area screenshot.";
    QTest::newRow("capture cancelled") << errorDescription(CaptureError::cancelled)
                                       << "The capture was cancelled or the screen could not be read.";
}

// Texts a user meets on this desktop name no other system.
void TestHotKeyManager::textsSayWhatIsTrueHere()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
    // No user-facing text may contain "mac" in any letter case.
    QVERIFY2(!text.contains(QLatin1String("mac"), Qt::CaseInsensitive), qPrintable(text));
}

// The registrar refuses the app's combination (code 22) as already used and the timer's (code 26)
// as refused. Only results 1 and 4 fail. The other five succeed, and only those five appear in
// grabs, so refused grabs are not kept there.
void TestHotKeyManager::takenCombinationFailsAlone()
{
    Fixture f;
    f.registrar->refusals = {{controlShift(22), HotKeyRegistrar::GrabStatus::alreadyUsed},
                             {controlShift(26), HotKeyRegistrar::GrabStatus::refused}};
    const auto results = f.manager.registerShortcuts(f.store, f.action);
    QCOMPARE(results[1].success, false);
    QCOMPARE(results[1].statusCode, -9878);
    QCOMPARE(results[1].displayMessage(),
             QStringLiteral("⌃⇧6 is already used by the desktop or another program. Choose a different shortcut for app screenshot."));
    QCOMPARE(results[4].statusCode, HotKeyRegistrationResult::refusedStatus);
    for (int i : {0, 2, 3, 5, 6})
        QVERIFY(results[i].success);
    QCOMPARE(f.registrar->grabs.size(), 5);
}

// An already-used grab maps to alreadyUsedStatus with the same text, whether or not an X error
// code comes with it. A refused grab with an X error keeps that code as its status: 2 and 3 are
// named BadValue and BadWindow, and any other code, such as 160, is shown as "X error 160". A
// refusal without a code gets refusedStatus and only the base sentence. A failed install yields
// unavailableStatus and the X11 session sentence.
void TestHotKeyManager::refusalsSayWhyInThisSystemsTerms_data()
{
    // refusal: how the registrar answers the area's grab; installed: false
    // when no global grabs can be made at all.
    QTest::addColumn<HotKeyRegistrar::GrabResult>("refusal");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<qint32>("statusCode");
    QTest::addColumn<QString>("text");
    using S = HotKeyRegistrar::GrabStatus;
    const QString failed = QStringLiteral("Velmorax could not register ⌃⇧4 for selected area screenshot.");
    QTest::newRow("held by another program (BadAccess)")
        << HotKeyRegistrar::GrabResult(S::alreadyUsed, 10) << true << HotKeyRegistrationResult::alreadyUsedStatus
        << "⌃⇧4 is already used by the desktop or another program. Choose a different shortcut for selected area "
           "screenshot.";
    QTest::newRow("held by another of our own")
        << HotKeyRegistrar::GrabResult(S::alreadyUsed) << true << HotKeyRegistrationResult::alreadyUsedStatus
        << "⌃⇧4 is already used by the desktop or another program. Choose a different shortcut for selected area "
           "screenshot.";
    QTest::newRow("refused with BadValue") << HotKeyRegistrar::GrabResult(S::refused, 2) << true << 2
                                           << failed + " The X server refused it (BadValue).";
    QTest::newRow("refused with BadWindow") << HotKeyRegistrar::GrabResult(S::refused, 3) << true << 3
                                            << failed + " The X server refused it (BadWindow).";
    QTest::newRow("refused with an extension's error") << HotKeyRegistrar::GrabResult(S::refused, 160) << true << 160
                                                       << failed + " The X server refused it (X error 160).";
    QTest::newRow("refused without an X error")
        << HotKeyRegistrar::GrabResult(S::refused) << true << HotKeyRegistrationResult::refusedStatus << failed;
    QTest::newRow("no X11 session") << HotKeyRegistrar::GrabResult() << false
                                    << HotKeyRegistrationResult::unavailableStatus
                                    << failed + " System-wide shortcuts need an X11 session.";
}

// A hot key that cannot be had says why in the terms of this desktop: the
// X error, or the missing X11 session; never another system's status.
void TestHotKeyManager::refusalsSayWhyInThisSystemsTerms()
{
    QFETCH(HotKeyRegistrar::GrabResult, refusal);
    QFETCH(bool, installed);
    QFETCH(qint32, statusCode);
    QFETCH(QString, text);
    Fixture f;
    f.registrar->installSucceeds = installed;
    f.registrar->refusals = {{controlShift(21), refusal}};
    const auto results = f.manager.registerShortcuts(f.store, f.action);
    QVERIFY(!results[0].success);
    QCOMPARE(results[0].statusCode, std::optional<qint32>(statusCode));
    QCOMPARE(results[0].message, std::nullopt);
    QCOMPARE(results[0].displayMessage(), text);
    const std::optional<QString> notice = f.store.applyRegistrationResults(results);
    QVERIFY(notice);
    QVERIFY2(notice->startsWith("System-wide shortcut issue: " + text), qPrintable(*notice));
    QVERIFY2(!notice->contains(QLatin1String("OSStatus")), qPrintable(*notice));
    QVERIFY2(!notice->contains(QLatin1String("mac"), Qt::CaseInsensitive), qPrintable(*notice));
    // Only that target failed, unless nothing could be registered.
    for (int i = 1; i < 7; ++i)
        QCOMPARE(results[i].success, installed);
}

// Each row stores a timer shortcut and gives the expected success, the message, and the key code
// the registrar was asked to grab under id 5, or none if no grab was attempted. Keys without any
// modifier are refused before grabbing, except F5 and Print. Shift alone counts as a modifier.
// Without a key code, "V" is asked as 9 and "$" as 21. "é" has no code and no grab. "§" is asked
// as 10 yet still fails with the not-supported message, not with a status.
void TestHotKeyManager::registration_data()
{
    QTest::addColumn<CaptureShortcut>("shortcut");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<std::optional<quint32>>("grabbedCode");
    const QString noModifier = QStringLiteral(" for timer screenshot without a modifier key. Use a shortcut with at "
                                              "least one modifier key.");
    QTest::newRow("outside the key map") << CaptureShortcut{"é", false, false, false, true, std::nullopt} << false
                                         << "Velmorax cannot register ⌃É because that key is not supported for "
                                            "system-wide shortcuts."
                                         << std::optional<quint32>();
    QTest::newRow("no X key for the code") << CaptureShortcut{"§", false, false, false, true, 10} << false
                                           << "Velmorax cannot register ⌃§ because that key is not supported for "
                                              "system-wide shortcuts."
                                           << std::optional<quint32>(10);
    QTest::newRow("letter alone") << CaptureShortcut{"a", false, false, false, false, 0} << false
                                  << "Velmorax cannot register A" + noModifier << std::optional<quint32>();
    QTest::newRow("digit alone, no code") << CaptureShortcut{"4", false, false, false, false, std::nullopt} << false
                                          << "Velmorax cannot register 4" + noModifier << std::optional<quint32>();
    QTest::newRow("space alone") << CaptureShortcut{" ", false, false, false, false, 49} << false
                                 << "Velmorax cannot register Space" + noModifier << std::optional<quint32>();
    QTest::newRow("keypad digit alone") << CaptureShortcut{"1", false, false, false, false, 83} << false
                                        << "Velmorax cannot register 1" + noModifier << std::optional<quint32>();
    QTest::newRow("F5 alone") << CaptureShortcut{QString(QChar(0xF708)), false, false, false, false, 96} << true << ""
                              << std::optional<quint32>(96);
    QTest::newRow("Print (F13) alone") << CaptureShortcut{QString(QChar(0xF710)), false, false, false, false, 105}
                                       << true << "" << std::optional<quint32>(105);
    QTest::newRow("letter with shift") << CaptureShortcut{"a", false, true, false, false, 0} << true << ""
                                       << std::optional<quint32>(0);
    QTest::newRow("upper case without code") << CaptureShortcut{"V", false, false, true, true, std::nullopt} << true
                                             << "" << std::optional<quint32>(9);
    QTest::newRow("shifted symbol without code") << CaptureShortcut{"$", true, false, false, false, std::nullopt}
                                                 << true << "" << std::optional<quint32>(21);
}

void TestHotKeyManager::registration()
{
    QFETCH(CaptureShortcut, shortcut);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(std::optional<quint32>, grabbedCode);
    Fixture f;
    // The timer shortcut comes in through a snapshot, as a synced record would, and the notice is
    // cleared before registering.
    VelmoraxShortcutSnapshot snapshot = f.store.snapshot();
    snapshot.timer = shortcut;
    f.store.applySnapshot(snapshot);
    f.store.setNotice({});
    // A synced record is stored as given (normalization aside); the grab decides.
    const CaptureShortcut stored = f.store.timerShortcut();
    const auto results = f.manager.registerShortcuts(f.store, f.action);
    const HotKeyRegistrationResult &timer = results[4];
    QCOMPARE(timer.shortcut, stored);
    QCOMPARE(timer.success, success);
    QCOMPARE(timer.statusCode, std::nullopt);
    QCOMPARE(timer.message.value_or(QString()), message);
    QList<quint32> asked;
    // grabLog records every grab that was asked for, including failed ones, unlike grabs. Only
    // asks under id 5, the timer's id, are kept here.
    for (const auto &[id, combination] : std::as_const(f.registrar->grabLog)) {
        if (id == 5)
            asked.append(combination.virtualKeyCode);
    }
    QCOMPARE(asked, grabbedCode ? QList<quint32>{*grabbedCode} : QList<quint32>());
    if (!success)
        QCOMPARE(f.store.applyRegistrationResults(results), "System-wide shortcut issue: " + message);
}

// With installation failing, every target fails with unavailableStatus and no message, and not a
// single grab is attempted. The failure is not remembered: the next registration installs again
// (installCalls becomes 2), and every grab then succeeds.
void TestHotKeyManager::installFailureFailsAllAndIsRetried()
{
    Fixture f;
    f.registrar->installSucceeds = false;
    const auto failed = f.manager.registerShortcuts(f.store, f.action);
    for (const HotKeyRegistrationResult &result : failed) {
        QVERIFY(!result.success);
        QCOMPARE(result.statusCode, HotKeyRegistrationResult::unavailableStatus);
        QCOMPARE(result.message, std::nullopt);
    }
    QVERIFY(f.registrar->grabLog.isEmpty());
    f.registrar->installSucceeds = true;
    const auto retried = f.manager.registerShortcuts(f.store, f.action);
    QCOMPARE(f.registrar->installCalls, 2);
    QVERIFY(std::all_of(retried.begin(), retried.end(), [](const auto &r) { return r.success; }));
}

// Runs only where no X11 connection exists, using a manager built without a test registrar. All
// seven results are unavailable, and the notice joins their texts in target order, starting with
// the area's and going straight on to the next target's.
void TestHotKeyManager::withoutX11EveryTargetFails()
{
    if (testsupport::onX11())
        QSKIP("runs where no X11 connection exists");
    testsupport::TempSettings temp;
    ShortcutSettings store(temp.settings());
    GlobalHotKeyManager manager;
    const auto results = manager.registerShortcuts(store, [](T) {});
    QCOMPARE(results.size(), 7);
    for (const HotKeyRegistrationResult &result : results)
        QCOMPARE(result.statusCode, HotKeyRegistrationResult::unavailableStatus);
    const auto notice = store.applyRegistrationResults(results);
    QVERIFY(notice);
    QVERIFY(notice->startsWith(QStringLiteral("System-wide shortcut issue: Velmorax could not register ⌃⇧4 for "
                                              "selected area screenshot. System-wide shortcuts need an X11 session. "
                                              "Velmorax could not register")));
}

// Ids 0 and 8 lie outside 1 to 7 and are ignored, while id 7 maps to captureHistory. The action
// does not run inside press; it runs on a later event-loop turn, on the test's thread.
void TestHotKeyManager::pressRunsTheActionOnALaterTurn()
{
    Fixture f;
    QList<QThread *> threads;
    f.manager.registerShortcuts(f.store, [&](T target) {
        f.pressed.append(target);
        threads.append(QThread::currentThread());
    });
    f.registrar->press(0);
    f.registrar->press(8);
    f.registrar->press(7);
    QCOMPARE(f.pressed, QList<T>()); // never inside the platform's handler
    QTRY_COMPARE(f.pressed, QList<T>{T::captureHistory});
    QCOMPARE(threads, QList<QThread *>{QThread::currentThread()});
    // The action in place when the turn comes runs.
    f.registrar->press(6);
    f.manager.registerShortcuts(f.store, f.action);
    QTRY_COMPARE(f.pressed, (QList<T>{T::captureHistory, T::launcher}));
    QTest::qWait(50);
    QCOMPARE(f.pressed.size(), 2);
}

// The diverted press reports the grabbed combination rather than running the action. A receiver
// may stop the diversion from inside its callback, and the next press then runs the action again.
// The window's "$", stored without a code, was grabbed as code 21, so a press of it is reported as
// "4" with code 21.
void TestHotKeyManager::divertedPressReachesTheRecorderInstead()
{
    Fixture f;
    HotKeyDiversion diversion;
    f.manager.setDiversion(&diversion);
    // A stored symbol without key code is grabbed as its base key.
    f.store.setShortcut(CaptureShortcut{"$", false, false, false, true, std::nullopt}, T::window);
    f.manager.registerShortcuts(f.store, f.action);
    QList<CaptureShortcut> recorded;
    diversion.divert([&](const CaptureShortcut &pressed) {
        recorded.append(pressed);
        diversion.stop();
    });
    f.registrar->press(GlobalHotKeyManager::hotKeyID(T::app));
    QTRY_COMPARE(recorded, QList<CaptureShortcut>{CaptureShortcut::defaultApp()});
    QTest::qWait(50);
    QCOMPARE(f.pressed, QList<T>());

    // The receiver stopped the diversion: the next press runs its action.
    f.registrar->press(GlobalHotKeyManager::hotKeyID(T::app));
    QTRY_COMPARE(f.pressed, QList<T>{T::app});

    diversion.divert([&](const CaptureShortcut &pressed) { recorded.append(pressed); });
    f.registrar->press(GlobalHotKeyManager::hotKeyID(T::window));
    QTRY_COMPARE(recorded.size(), 2);
    QCOMPARE(recorded[1], (CaptureShortcut{"4", false, false, false, true, 21u}));
    QCOMPARE(f.pressed, QList<T>{T::app});
}

// Ids run from 1 to 7 in target order, and targetForHotKeyID maps them back, with 0 and 8 giving
// none. signature packs the four characters into one 32-bit value, the first in the top byte. The
// modifier bits are 0x1200 for the default control-shift, 0x1B00 with all four flags set, and 0
// with none. Key codes match the grabs elsewhere: 9 for the capture-history default and for "V",
// 21 for "$", and none for "é".
void TestHotKeyManager::idsAndModifierBits()
{
    for (int i = 0; i < 7; ++i) {
        const T target = allScreenshotShortcutTargets()[i];
        QCOMPARE(GlobalHotKeyManager::hotKeyID(target), quint32(i + 1));
        QCOMPARE(GlobalHotKeyManager::targetForHotKeyID(quint32(i + 1)), target);
    }
    QCOMPARE(GlobalHotKeyManager::targetForHotKeyID(0), std::nullopt);
    QCOMPARE(GlobalHotKeyManager::targetForHotKeyID(8), std::nullopt);
    QCOMPARE(GlobalHotKeyManager::signature, quint32('V') << 24 | quint32('L') << 16 | quint32('H') << 8 | 'K');
    QCOMPARE(GlobalHotKeyManager::carbonModifiers(CaptureShortcut::defaultArea()), 0x1200u);
    QCOMPARE(GlobalHotKeyManager::carbonModifiers(CaptureShortcut{"k", true, true, true, true, 40}), 0x1B00u);
    QCOMPARE(GlobalHotKeyManager::carbonModifiers(CaptureShortcut{"k", false, false, false, false, 40}), 0u);
    QCOMPARE(GlobalHotKeyManager::carbonKeyCode(CaptureShortcut::defaultCaptureHistory()), 9u);
    QCOMPARE(GlobalHotKeyManager::carbonKeyCode(CaptureShortcut{"V", false, true, false, true, std::nullopt}), 9u);
    QCOMPARE(GlobalHotKeyManager::carbonKeyCode(CaptureShortcut{"$", false, true, false, true, std::nullopt}), 21u);
    QCOMPARE(GlobalHotKeyManager::carbonKeyCode(CaptureShortcut{"é", false, true, false, true, std::nullopt}),
             std::nullopt);
}

QTEST_MAIN(TestHotKeyManager)
#include "tst_hotkeymanager.moc"
