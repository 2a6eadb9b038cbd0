// The history overlay and the launcher on a real X server, with keys typed by
// xdotool: keys whose X and virtual codes differ, both overlays' monitors at
// once, modifier presses, letters reaching the search field, and a panel
// taking the keyboard over another window that had it.
#include "support/FakeCaptureHistorySource.h"
#include "support/ManualScheduler.h"
#include "support/TestSupport.h"

#include "canvas/LevelRegistry.h"
#include "overlays/CaptureHistoryCarouselCard.h"
#include "overlays/CaptureHistoryCarouselView.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/CaptureHistoryOverlayController.h"
#include "overlays/CaptureHistoryPanel.h"
#include "overlays/CaptureLauncherOverlayController.h"
#include "overlays/CaptureLauncherOptionView.h"
#include "overlays/CaptureLauncherPanel.h"
#include "overlays/CaptureLauncherView.h"
#include "overlays/ClassicCaptureHistoryView.h"
#include "platform/KeyMonitor.h"
#include "platform/NotificationHub.h"
#include "platform/ScreenInfo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QProcess>
#include <QTest>
#include <QVariantAnimation>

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

    CaptureHistoryOverlayController *history(const QList<const char *> &titles = {"one", "two", "three"})
    {
        auto *source = new FakeCaptureHistorySource;
        for (const char *title : titles)
            source->historyList.append(
                FakeCaptureHistorySource::capture(title, CaptureMode::area, QString(title) + ".png", int(qstrlen(title))));
        return new CaptureHistoryOverlayController(source, services, [this] { log << "history closed"; });
    }

    // A history with a shelf entry, five captures and a clipboard entry,
    // each picture a different colour with a light band, so the cards and
    // rows can be told apart on a screenshot.
    CaptureHistoryOverlayController *fullHistory()
    {
        auto *source = new FakeCaptureHistorySource;
        const QList<QPair<QString, CaptureMode>> captures{{"Invoice draft", CaptureMode::area},
                                                         {"Team dashboard", CaptureMode::fullscreen},
                                                         {"Login dialog", CaptureMode::window},
                                                         {"Release notes", CaptureMode::app},
                                                         {"Chart export", CaptureMode::area}};
        const QList<QColor> colours{QColor(0x2f6fd6), QColor(0xd6762f), QColor(0x3aa55b), QColor(0x9a4fd0),
                                    QColor(0xc7354a), QColor(0x2aa3a8), QColor(0x8d8d2a)};
        auto picture = [&](int i) {
            QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(colours.at(i % colours.size()));
            QPainter painter(&image);
            painter.fillRect(QRect(24, 30, 200, 18), QColor(255, 255, 255, 190));
            painter.fillRect(QRect(24, 64, 260, 110), QColor(255, 255, 255, 90));
            return image;
        };
        for (int i = 0; i < captures.size(); ++i) {
            CaptureItem item = FakeCaptureHistorySource::capture(captures.at(i).first, captures.at(i).second,
                                                                 QString("Velmorax-%1.png").arg(i + 1), 3 + 7 * i);
            item.thumbnail = picture(i);
            source->historyList.append(item);
        }
        QuickCapturePreviewItem quick = FakeCaptureHistorySource::quick("Velmorax-0.png", 1);
        quick.image = picture(5);
        source->quickList = {quick};
        ClipboardHistoryItem clip = FakeCaptureHistorySource::clip("Copied note", 2);
        clip.preview = picture(6);
        source->clipboardList = {clip};
        return new CaptureHistoryOverlayController(source, services, [this] { log << "history closed"; });
    }
};

// The screen's pixels under frame (what the X server shows, not what the
// widget would paint); saved as name when VELMORAX_SHOTS names a folder.
QImage screenShot(const QRectF &frame, const QString &name)
{
    const QRect r = frame.toAlignedRect();
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    const QString folder = qEnvironmentVariable("VELMORAX_SHOTS");
    if (!folder.isEmpty())
        shot.save(folder + "/" + name);
    return shot;
}

} // namespace

class TestHistoryOverlaysX11 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void historyTakesTheKeyboardOverAnotherWindow();
    void launcherDigitsAndMonitorOrder();
    void screenshotsWithSelectionAndHover();
    void hoverBarFollowsThePointerWhenTheRowScrolls();
};

void TestHistoryOverlaysX11::init()
{
    VELMORAX_REQUIRE_X11();
}

void TestHistoryOverlaysX11::historyTakesTheKeyboardOverAnotherWindow()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.other));
    QPointer<CaptureHistoryOverlayController> history = f.history({"one", "two", "three", "four"});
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
    QTRY_COMPARE(history->model()->items().size(), 3);
    QCOMPARE(view->searchField()->text(), QString("T"));
    QVERIFY(f.otherField->text().isEmpty());
    // BackSpace alone corrects the search text and removes nothing.
    xdotool({"key", "BackSpace"});
    QTRY_COMPARE(view->searchField()->text(), QString());
    QTest::qWait(100);
    QCOMPARE(history->model()->items().size(), 3);
    // With nothing left to correct, BackSpace removes, and so does Delete
    // (X 119, virtual 117).
    xdotool({"key", "BackSpace"});
    QTRY_COMPARE(history->model()->items().size(), 2);
    xdotool({"key", "Delete"});
    QTRY_COMPARE(history->model()->items().size(), 1);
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
    QVERIFY(QTest::qWaitForWindowExposed(history->panel()));
    // Without a window manager the keyboard focus goes back to whatever lies
    // under the pointer once the launcher's window is gone: the history here,
    // wherever earlier suites left the pointer.
    const QPoint overHistory = history->panel()->geometry().center();
    xdotool({"mousemove", QString::number(overHistory.x()), QString::number(overHistory.y())});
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

void TestHistoryOverlaysX11::screenshotsWithSelectionAndHover()
{
    // Classic form: the second capture selected by the keyboard.
    {
        Fixture f;
        QPointer<CaptureHistoryOverlayController> history = f.fullHistory();
        history->show();
        QVERIFY(QTest::qWaitForWindowActive(history->panel()));
        history->fadeAnimation()->setCurrentTime(history->fadeAnimation()->duration());
        xdotool({"key", "Down"});
        QTRY_COMPARE(history->model()->selectedItem()->title, QString("Team dashboard"));
        QTest::qWait(300);
        // The card with its margin.
        const QRectF window(history->panel()->geometry());
        QCOMPARE(window.size(), QSizeF(676, 536));
        const QImage shot = screenShot(window, "x11-history-classic.png");
        QCOMPARE(shot.size(), QSize(676, 536));
        history->close();
    }

    // Top-centre form on a screen declared with a top housing: the pointer
    // over the third card (hover bar), the second selected.
    {
        qputenv("VELMORAX_SCREEN_TOP_INSET", "32");
        Fixture f;
        QPointer<CaptureHistoryOverlayController> history = f.fullHistory();
        qunsetenv("VELMORAX_SCREEN_TOP_INSET");
        QVERIFY(history->usesDynamicNotch());
        history->show();
        f.scheduler.runNextTurn();
        auto *view = qobject_cast<CaptureHistoryCarouselView *>(history->view());
        QTRY_COMPARE(view->expansion(), 1.0);
        const QRectF frame = history->panel()->frame();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(frame, QRectF((screen.width() - 620) / 2.0, 0, 620, 168));
        xdotool({"key", "Right"});
        QTRY_VERIFY(view->cards().at(1)->isSelected());
        // The selection scrolls the row: the card is aimed at where it rests.
        QTRY_COMPARE(view->scrollAnimation()->state(), QAbstractAnimation::Stopped);
        CaptureHistoryCarouselCard *hovered = view->cards().at(2);
        const QPoint centre = hovered->mapToGlobal(hovered->cardRect().center());
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
        QTRY_VERIFY(hovered->isHovering());
        QTRY_COMPARE(hovered->hover(), 1.0);
        QTest::qWait(300);
        const QImage shot = screenShot(frame, "x11-history-notch.png");
        // The hover bar's darkening lies over the hovered card's lower part.
        const QPoint barPoint = hovered->mapTo(history->panel(), hovered->cardRect().bottomLeft() + QPoint(12, -6));
        const QPoint picturePoint = hovered->mapTo(history->panel(), hovered->cardRect().topLeft() + QPoint(12, 60));
        QVERIFY(qGray(shot.pixel(barPoint)) < qGray(shot.pixel(picturePoint)));
        xdotool({"mousemove", "5", "700"});
        history->close();
    }

    // The launcher with the pointer over Window.
    {
        Fixture f;
        QPointer<CaptureLauncherOverlayController> launcher = new CaptureLauncherOverlayController(
            f.services, [](CaptureMode) {}, [] {});
        launcher->show();
        QVERIFY(QTest::qWaitForWindowActive(launcher->panel()));
        CaptureLauncherOptionView *window = launcher->view()->optionButtons().at(2);
        const QPoint centre = window->mapToGlobal(window->rect().center());
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
        QTRY_COMPARE(launcher->view()->selectedIndex(), 2);
        QTest::qWait(300);
        const QImage shot = screenShot(QRectF(launcher->panel()->geometry()), "x11-launcher.png");
        QCOMPARE(shot.size(), QSize(318, 68));
        xdotool({"mousemove", "5", "700"});
        launcher->close();
    }
}

// The keyboard moves the selection and the row scrolls under a pointer that
// stays put: the bar is on the card the pointer is over now, and on no other.
void TestHistoryOverlaysX11::hoverBarFollowsThePointerWhenTheRowScrolls()
{
    qputenv("VELMORAX_SCREEN_TOP_INSET", "32");
    Fixture f;
    QPointer<CaptureHistoryOverlayController> history = f.fullHistory();
    qunsetenv("VELMORAX_SCREEN_TOP_INSET");
    history->show();
    f.scheduler.runNextTurn();
    auto *view = qobject_cast<CaptureHistoryCarouselView *>(history->view());
    QTRY_COMPARE(view->expansion(), 1.0);
    CaptureHistoryCarouselCard *first = view->cards().at(1);
    const QPoint pointer = first->mapToGlobal(first->cardRect().center());
    xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())});
    QTRY_VERIFY(first->isHovering());
    xdotool({"key", "Right", "Right", "Right"});
    QTRY_VERIFY(view->cards().at(3)->isSelected());
    QTRY_COMPARE(view->scrollAnimation()->state(), QAbstractAnimation::Stopped);
    QVERIFY(view->scrollOffset() > 0);
    QList<CaptureHistoryCarouselCard *> under;
    QList<CaptureHistoryCarouselCard *> hovering;
    for (CaptureHistoryCarouselCard *card : view->cards()) {
        if (QRect(card->mapToGlobal(card->cardRect().topLeft()), card->cardRect().size()).contains(pointer))
            under.append(card);
        if (card->isHovering())
            hovering.append(card);
    }
    QCOMPARE(under.size(), 1);
    QVERIFY(under.first() != first);
    QCOMPARE(hovering, under);
    xdotool({"mousemove", "5", "700"});
    history->close();
}

QTEST_MAIN(TestHistoryOverlaysX11)
#include "tst_historyoverlays_x11.moc"
