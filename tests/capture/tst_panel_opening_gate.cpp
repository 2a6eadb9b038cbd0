// The gate that holds the program's openings back while a capture's picture
// is being taken: what waits opens in the order asked for, on the turn after
// the last hold ends, and a hold ends however the work that took it ends.
#include "capture/PanelOpeningGate.h"

#include "support/ManualScheduler.h"

#include <QTest>

#include <functional>
#include <memory>

class PanelOpeningGateTest : public QObject
{
    Q_OBJECT

private slots:
    void opensAtOnceWhenNothingHolds()
    {
        ManualScheduler scheduler;
        PanelOpeningGate gate(&scheduler);
        QStringList opened;
        gate.open(nullptr, [&] { opened << "history"; });
        QCOMPARE(opened, QStringList({"history"}));
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    // Several holds (the coordinator's, the store's): the openings wait for
    // the last, then open on the next turn in the order asked for; one asked
    // for before that turn comes after them.
    void waitsForTheLastHoldThenOpensInOrder()
    {
        ManualScheduler scheduler;
        PanelOpeningGate gate(&scheduler);
        QStringList opened;
        PanelOpeningGate::Hold coordinator = gate.hold();
        PanelOpeningGate::Hold store = gate.hold();
        gate.open(nullptr, [&] { opened << "history"; });
        gate.open(nullptr, [&] { opened << "editor"; });
        coordinator.reset();
        scheduler.runAll();
        QVERIFY(opened.isEmpty());
        QCOMPARE(gate.waitingCount(), 2);

        store.reset();
        gate.open(nullptr, [&] { opened << "launcher"; });
        QVERIFY(opened.isEmpty());
        scheduler.runNextTurn();
        QCOMPARE(opened, QStringList({"history", "editor", "launcher"}));
        QCOMPARE(gate.waitingCount(), 0);
    }

    // A hold kept in a completion that is dropped (a later request replaced
    // it) ends with it: nothing waits for ever.
    void aDroppedCompletionEndsItsHold()
    {
        ManualScheduler scheduler;
        PanelOpeningGate gate(&scheduler);
        bool opened = false;
        std::function<void()> completion = [hold = gate.hold()] {};
        std::function<void()> copy = completion;
        gate.open(nullptr, [&] { opened = true; });
        completion = {};
        QVERIFY(gate.isHeld());
        copy = {};
        QVERIFY(!gate.isHeld());
        scheduler.runNextTurn();
        QVERIFY(opened);
    }

    // An opening that starts a capture (a hold again): those after it wait
    // for that capture too.
    void anOpeningThatHoldsAgainKeepsTheRestWaiting()
    {
        ManualScheduler scheduler;
        PanelOpeningGate gate(&scheduler);
        QStringList opened;
        PanelOpeningGate::Hold first = gate.hold();
        PanelOpeningGate::Hold second;
        gate.open(nullptr, [&] {
            opened << "launcher";
            second = gate.hold();
        });
        gate.open(nullptr, [&] { opened << "history"; });
        first.reset();
        scheduler.runNextTurn();
        QCOMPARE(opened, QStringList({"launcher"}));
        second.reset();
        scheduler.runNextTurn();
        QCOMPARE(opened, QStringList({"launcher", "history"}));
    }

    // An opening whose owner went while it waited is dropped; the gate
    // going first takes its holds' ends quietly.
    void guardsAndTheGateGoing()
    {
        ManualScheduler scheduler;
        auto gate = std::make_unique<PanelOpeningGate>(&scheduler);
        QStringList opened;
        PanelOpeningGate::Hold hold = gate->hold();
        auto owner = std::make_unique<QObject>();
        gate->open(owner.get(), [&] { opened << "gone"; });
        gate->open(nullptr, [&] { opened << "kept"; });
        owner.reset();
        hold.reset();
        scheduler.runNextTurn();
        QCOMPARE(opened, QStringList({"kept"}));

        hold = gate->hold();
        gate->open(nullptr, [&] { opened << "never"; });
        gate.reset();
        hold.reset();
        scheduler.runAll();
        QCOMPARE(opened, QStringList({"kept"}));
    }
};

QTEST_MAIN(PanelOpeningGateTest)
#include "tst_panel_opening_gate.moc"
