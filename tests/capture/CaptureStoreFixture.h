/*
 * Sets up a CaptureStore whose Services point at the fixture's own fake members, so every fake
 * must outlive the store. The constructor fills the services, builds the store, then connects its
 * signals to counters and lists that tests read back. Tests drive time through `scheduler` and
 * `clock`. They can react to window hiding through `onHide`.
 */
#pragma once

#include "capture/CaptureStore.h"
#include "platform/Clock.h"
#include "support/FakeCapturePanels.h"
#include "support/FakeScreenGrabber.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeScreenshotTool.h"
#include "support/FakeSoundPlayer.h"
#include "support/ManualScheduler.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// A capture store on fakes: a stepped scheduler, one 1280 × 800 screen with
// the pointer on it, a screenshot program that writes `toolImage`, a clock
// standing at 2025-03-07 09:05:02 local time, and caches in a temporary folder.
// Every status write is logged in order.
struct CaptureStoreFixture
{
    CaptureStoreFixture()
        : clock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)).toUTC())
    {
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 24, 0, QStringLiteral("FAKE-1"))};
        screens.pointerLocation = QPointF(100, 100);
        tool.image = toolImage();
        CaptureStore::Services services;
        services.screenGrabber = &grabber;
        services.screenshotTool = &tool;
        services.soundPlayer = &sound;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.clock = &clock;
        services.cacheRoot = cache.path();
        // Each hide request is counted before `onHide` runs, so a test can act at the very moment
        // windows are hidden.
        services.hideWindows = [this] {
            ++hides;
            if (onHide)
                onHide();
        };
        store = std::make_unique<CaptureStore>(services);
        // Status is read when the signal arrives, so `statuses` keeps every status in emission
        // order, repeats included.
        QObject::connect(store.get(), &CaptureStore::statusChanged, [this] { statuses.append(store->status()); });
        QObject::connect(store.get(), &CaptureStore::captureFailureNeedsAttention,
                         [this](const QString &status) { attention.append(status); });
        QObject::connect(store.get(), &CaptureStore::newCaptureWillBecomeCurrent, [this] { ++captureChanges; });
    }

    // The picture is one solid colour, 900 × 500 unless given otherwise.
    static QImage toolImage(int w = 900, int h = 500)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        return image;
    }

    QString captureFolder() const { return cache.path() + QStringLiteral("/Velmorax"); }
    QString quickActionFolder() const { return captureFolder() + QStringLiteral("/QuickActions"); }

    QTemporaryDir cache;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    FakeScreenGrabber grabber;
    FakeScreenshotTool tool;
    FakeSoundPlayer sound;
    FakeCapturePanels panels;
    ManualClock clock;
    int hides = 0;
    std::function<void()> onHide;
    QStringList statuses;
    QStringList attention;
    // New captures that became current.
    int captureChanges = 0;
    // The store is declared last, so it is destroyed first, before the fakes it holds pointers to.
    std::unique_ptr<CaptureStore> store;
};
