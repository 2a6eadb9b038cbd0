// The history overlay and the launcher on a real X server, with keys typed by
// xdotool: keys whose X and virtual codes differ, both overlays' monitors at
// once, modifier presses, letters reaching the search field, and a panel
// taking the keyboard over another window that had it.
#include "support/FakeCaptureHistorySource.h"
#include "support/ManualScheduler.h"
#include "support/TestSupport.h"

#include "canvas/LevelRegistry.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/CaptureHistoryOverlayController.h"
#include "overlays/CaptureHistoryPanel.h"
#include "overlays/CaptureLauncherOverlayController.h"
#include "overlays/CaptureLauncherPanel.h"
#include "overlays/ClassicCaptureHistoryView.h"
#include "platform/KeyMonitor.h"
#include "platform/NotificationHub.h"
#include "platform/ScreenInfo.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

namespace {

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

struct Fixture
{
    QtScreenInfo screens;
    ManualScheduler scheduler;
    KeyMonitor keys{qApp};
    NotificationHub hub;
    LevelRegistry levels;
    QStringList log;
    OverlayServices services;
    // Another window holding the keyboard, as another program's would.
    QWidget other;
    QLineEdit *otherField = new QLineEdit(&other);

    Fixture()
    {
        services.screens = &screens;
        services.scheduler = &scheduler;
        services.keys = &keys;
        services.hub = &hub;
        services.levels = &levels;
        other.setGeometry(50, 50, 400, 60);
        other.show();
        other.activateWindow();
        otherField->setFocus();
    }

    CaptureHistoryOverlayController *history()
    {
        auto *source = new FakeCaptureHistorySource;
        for (const char *title : {"one", "two", "three"})
            source->historyList.append(
                FakeCaptureHistorySource::capture(title, CaptureMode::area, QString(title) + ".png", int(qstrlen(title))));
        return new CaptureHistoryOverlayController(source, services, [this] { log << "history closed"; });
    }
};

} // namespace

class TestHistoryOverlaysX11 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void historyTakesTheKeyboardOverAnotherWindow();
    void launcherDigitsAndMonitorOrder();
};

void TestHistoryOverlaysX11::init()
{
    VELMORAX_REQUIRE_X11();
}

void TestHistoryOverlaysX11::historyTakesTheKeyboardOverAnotherWindow()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.other));
    QPointer<CaptureHistoryOverlayController> history = f.history();
    QVERIFY(!history->usesDynamicNotch());
    history->show();
    QVERIFY(QTest::qWaitForWindowActive(history->panel()));
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(history->view());
    QTRY_COMPARE(QApplication::focusWidget(), view->searchField());

    // Letters reach the search field; the pressed Shift alone does nothing.
    xdotool({"type", "--delay", "20", "T"});
    QTRY_COMPARE(view->searchField()->text(), QString("T"));
    QCOMPARE(view->rows().size(), 2); // "two", "three"
    // Down (X 116, virtual 125) moves; Control+BackSpace (X 22) removes.
    xdotool({"key", "Down"});
    QTRY_COMPARE(history->model()->selectedItem()->title, QString("three"));
    xdotool({"key", "ctrl+BackSpace"});
    QTRY_COMPARE(history->model()->items().size(), 2);
    QCOMPARE(view->searchField()->text(), QString("T"));
    QVERIFY(f.otherField->text().isEmpty());
    // Escape (X 9; virtual 9 would be "v") closes.
    xdotool({"key", "Escape"});
    QTRY_COMPARE(f.log, QStringList{"history closed"});
    QTRY_VERIFY(history.isNull());
}

void TestHistoryOverlaysX11::launcherDigitsAndMonitorOrder()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.other));
    QPointer<CaptureHistoryOverlayController> history = f.history();
    history->show();
    QPointer<CaptureLauncherOverlayController> launcher = new CaptureLauncherOverlayController(
        f.services, [&](CaptureMode mode) { f.log << "capture " + rawValue(mode); },
        [&] { f.log << "launcher closed"; });
    launcher->show();
    QVERIFY(QTest::qWaitForWindowActive(launcher->panel()));

    // The newest monitor (the launcher's) sees keys first: Right moves its
    // highlight, not the history's selection.
    const QUuid before = history->model()->selectedItem()->id;
    xdotool({"key", "Right"});
    QTest::qWait(100);
    QCOMPARE(history->model()->selectedItem()->id, before);
    // Shift+1 types "!": no digit; it passes on to the history (not routed).
    xdotool({"key", "shift+1"});
    QTest::qWait(100);
    QVERIFY(f.log.isEmpty());
    // The keypad's 3 (X 89, with Num Lock on) chooses Window.
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "KP_3"});
    xdotool({"key", "Num_Lock"});
    QTRY_COMPARE(f.log, (QStringList{"launcher closed", "capture Window"}));
    // With the launcher gone the history's monitor takes the keys again.
    xdotool({"key", "Down"});
    QTRY_VERIFY(history->model()->selectedItem()->id != before);
    history->close();
}

QTEST_MAIN(TestHistoryOverlaysX11)
#include "tst_historyoverlays_x11.moc"
