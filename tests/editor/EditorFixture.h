#pragma once

#include "capture/CaptureStore.h"
#include "model/EditorState.h"
#include "platform/Clock.h"
#include "platform/NotificationHub.h"
#include "platform/SettingsStore.h"

#include "support/FakeCaptureActions.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeSettingsOpener.h"
#include "support/ManualScheduler.h"
#include "support/RecordingPinWindowFactory.h"
#include "support/ScriptedSaveDialogs.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <memory>

// The shared objects of the editor window: a real capture store on fake
// outputs (clipboard, save dialogs, pin windows), a real editor state and a
// settings store on a temporary settings file, a notification hub, and
// recorders for the capture requests and the settings window.
struct EditorFixture
{
    EditorFixture()
        : clock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)).toUTC())
        , settingsStore(settings.settings())
        , state(settings.settings())
    {
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800))};
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.clock = &clock;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        services.pasteboard = &pasteboard;
        services.saveDialogs = &dialogs;
        services.pinWindows = &pins;
        store = std::make_unique<CaptureStore>(services);
    }

    // Makes the simulated sample picture the current capture.
    void capture()
    {
        store->simulateCapture();
        scheduler.runAll();
    }

    QTemporaryDir cache;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    ManualClock clock;
    FakePasteboard pasteboard;
    ScriptedSaveDialogs dialogs;
    RecordingPinWindowFactory pins;
    testsupport::TempSettings settings;
    SettingsStore settingsStore;
    EditorState state;
    NotificationHub hub;
    FakeCaptureActions actions;
    FakeSettingsOpener opener;
    std::unique_ptr<CaptureStore> store;
};
