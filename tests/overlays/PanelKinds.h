#pragma once

// Every kind of floating panel (and the pin window) built as the program
// builds it, on one fake screen, for the suites that try them all on a real
// X server.

#include "support/FakeCaptureHistorySource.h"
#include "support/FakeScreenInfo.h"
#include "support/ManualScheduler.h"

#include "canvas/LevelRegistry.h"
#include "capture/CapturePanelFactory.h"
#include "capture/CaptureStore.h"
#include "overlays/CaptureHistoryCarouselCard.h"
#include "overlays/CaptureHistoryCarouselView.h"
#include "overlays/CaptureHistoryOverlayController.h"
#include "overlays/CaptureHistoryPanel.h"
#include "overlays/CaptureLauncherOverlayController.h"
#include "overlays/CaptureLauncherPanel.h"
#include "overlays/DynamicQuickCaptureShelfCard.h"
#include "overlays/DynamicQuickCaptureShelfController.h"
#include "overlays/DynamicQuickCaptureShelfView.h"
#include "overlays/FloatingPinWindow.h"
#include "overlays/OverlayServices.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "overlays/QuickCaptureOverlayView.h"
#include "overlays/TimerCountdownOverlayController.h"
#include "platform/KeyMonitor.h"
#include "platform/NotificationHub.h"
#include "preview/ScreenshotFileDragSource.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace panelkinds {

inline QImage picture(QColor color)
{
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The program's shared objects for the panels, on a notched or a plain fake
// screen, with the compositing manager the watch reports.
struct Fixture : CapturePanelFactory
{
    Fixture(CompositorWatch *compositor, bool notch) : levels(compositor), compositor(compositor)
    {
        screens.screenList = {notch ? FakeScreenInfo::screen(QRectF(0, 0, 1440, 900), 24, 32, "NOTCHED")
                                    : FakeScreenInfo::screen(QRectF(0, 0, 1440, 900), 24)};
        screens.pointerLocation = QPointF(700, 400);
        services.screens = &screens;
        services.scheduler = &scheduler;
        services.keys = &keys;
        services.hub = &hub;
        services.levels = &levels;
    }

    // The capture store's shelf is the real one.
    TimerCountdownOverlay *createTimerCountdownOverlay(int) override { return nullptr; }
    QuickCaptureOverlay *createQuickCaptureOverlay(const QImage &, const QUrl &,
                                                   QuickCaptureOverlay::Callbacks) override
    {
        return nullptr;
    }
    QuickCaptureShelf *createQuickCaptureShelf(CaptureStore *store, QuickCaptureShelf::Callbacks callbacks) override
    {
        shelf = new DynamicQuickCaptureShelfController(store, std::move(callbacks), screens, scheduler, &levels);
        return shelf;
    }

    FakeScreenInfo screens;
    ManualScheduler scheduler;
    KeyMonitor keys{qApp};
    NotificationHub hub;
    LevelRegistry levels;
    CompositorWatch *compositor;
    OverlayServices services;
    QTemporaryDir cache;
    std::unique_ptr<CaptureStore> store;
    QPointer<DynamicQuickCaptureShelfController> shelf;
    std::vector<std::unique_ptr<QObject>> owned;
};

// One shown panel: its window, and where the pointer goes first to bring up
// the controls that show only while it is there (none: all show at once).
struct Shown
{
    QWidget *window = nullptr;
    QWidget *hoverFirst = nullptr;
};

using Maker = std::function<Shown(Fixture &)>;

inline Shown quickPreview(Fixture &f)
{
    auto *preview = new QuickCaptureOverlayController(picture(Qt::darkCyan), QUrl::fromLocalFile("/tmp/x.png"), {},
                                                      f.screens, f.scheduler, &f.levels);
    f.owned.emplace_back(preview);
    preview->show(0);
    // The classic card shows its buttons while the pointer is over it.
    return {preview->panel(), preview->view()->dragSource()};
}

inline Shown shelf(Fixture &f)
{
    CaptureStore::Services services;
    services.scheduler = &f.scheduler;
    services.screenInfo = &f.screens;
    services.panels = &f;
    services.cacheRoot = f.cache.path();
    services.hideWindows = [] {};
    f.store = std::make_unique<CaptureStore>(services);
    f.store->simulateCapture();
    f.scheduler.advance(500);
    if (!f.shelf)
        return {};
    // A card shows its action bar while the pointer is over it.
    const QList<DynamicQuickCaptureShelfCard *> cards = f.shelf->view()->cards();
    return {f.shelf->panel(), cards.isEmpty() ? nullptr : cards.first()};
}

inline Shown history(Fixture &f)
{
    auto *source = new FakeCaptureHistorySource;
    for (const char *title : {"one", "two"})
        source->historyList.append(
            FakeCaptureHistorySource::capture(title, CaptureMode::area, QString(title) + ".png", int(qstrlen(title))));
    auto *history = new CaptureHistoryOverlayController(source, f.services, [] {});
    f.owned.emplace_back(history);
    history->show();
    QWidget *first = nullptr;
    if (auto *carousel = qobject_cast<CaptureHistoryCarouselView *>(history->view())) {
        // A carousel card shows its action bar while the pointer is over it.
        if (!carousel->cards().isEmpty())
            first = carousel->cards().first();
    }
    return {history->panel(), first};
}

inline Shown launcher(Fixture &f)
{
    auto *launcher = new CaptureLauncherOverlayController(f.services, [](CaptureMode) {}, [] {});
    f.owned.emplace_back(launcher);
    launcher->show();
    return {launcher->panel(), nullptr};
}

inline Shown badge(Fixture &f)
{
    auto *badge = new TimerCountdownOverlayController(3, &f.screens, &f.levels);
    f.owned.emplace_back(badge);
    badge->show();
    return {badge->panel(), nullptr};
}

inline Shown pin(Fixture &f)
{
    auto *pin = new FloatingPinWindow(Picture(picture(Qt::darkMagenta)), f.screens, f.compositor);
    f.owned.emplace_back(pin);
    pin->present();
    return {pin, nullptr};
}

} // namespace panelkinds

Q_DECLARE_METATYPE(panelkinds::Maker)

namespace panelkinds {

// A test row per floating panel kind ("make", "notch"), the pin window too when asked.
inline void addPanelRows(bool withPin)
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<bool>("notch");
    QTest::newRow("quick preview") << Maker(quickPreview) << false;
    QTest::newRow("quick preview in the notch") << Maker(quickPreview) << true;
    QTest::newRow("shelf") << Maker(shelf) << true;
    QTest::newRow("history") << Maker(history) << false;
    QTest::newRow("history in the notch") << Maker(history) << true;
    QTest::newRow("launcher") << Maker(launcher) << false;
    QTest::newRow("countdown badge") << Maker(badge) << false;
    if (withPin)
        QTest::newRow("pin") << Maker(pin) << false;
}

} // namespace panelkinds
