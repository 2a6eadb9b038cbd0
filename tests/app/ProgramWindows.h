#pragma once

#include "app/ApplicationLook.h"
#include "editor/ContentView.h"
#include "editor/UpdateNowBanner.h"
#include "inspector/SidebarFixture.h"
#include "canvas/OverlayPanel.h"
#include "overlays/CaptureHistoryOverlayController.h"
#include "overlays/CaptureHistoryPanel.h"
#include "overlays/CaptureLauncherPanel.h"
#include "overlays/CaptureLauncherOverlayController.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "platform/KeyMonitor.h"
#include "settings/SettingsWindow.h"
#include "settings/PermissionStoreFixture.h"
#include "update/AppUpdateChecker.h"
#include "update/AppUpdateInstaller.h"

#include "canvas/LevelRegistry.h"
#include "preview/DragStarter.h"
#include "support/FakeCaptureHistorySource.h"
#include "support/RecordingEditorPresenter.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QPointer>

#include <memory>

// The program's windows as the composition root builds them, on the shared
// objects of the tests: the program's look applied to the application, the
// editor (content view with the inspector column) at the default 1280 × 800
// with a capture in it and a few captures in its history, the settings
// window, and the overlays (classic and top-centre capture history, the
// launcher, a quick preview), each shown on request.
struct ProgramWindows : SidebarFixture
{
    ProgramWindows()
    {
        ApplicationLook::apply(*qApp);
        for (int i = 0; i < 3; ++i)
            capture();

        ContentView::Services view;
        view.editorState = &state;
        view.captureStore = store.get();
        view.captureActions = &actions;
        view.settingsOpener = &opener;
        view.settings = &settingsStore;
        view.notifications = &hub;
        editor = std::make_unique<ContentView>(view);
        editor->setSidebar(sidebar.release());
        editor->resize(1280, 800);

        updateInfo.setValue(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.0"));
        updateInfo.setValue(QStringLiteral("CFBundleVersion"), QStringLiteral("1"));
        // The update check goes to a closed loopback port and fails quietly.
        updateInfo.setValue(QStringLiteral("VelmoraxUpdateManifestURL"),
                            QStringLiteral("http://127.0.0.1:1/manifest.json"));
        updates = std::make_unique<AppUpdateChecker>(updateInfo, &network, &installer);
        settingsWindow = std::make_unique<SettingsWindow>(SettingsServices{
            shortcuts.get(), backend.get(), updates.get(), permission.store.get(), &settingsStore, &keys, nullptr});

        overlayServices.screens = &screens;
        overlayServices.scheduler = &scheduler;
        overlayServices.keys = &keys;
        overlayServices.hub = &hub;
        overlayServices.levels = &levels;
        overlayServices.editor = &presenter;
        overlayServices.drags = &drags;
    }

    ~ProgramWindows()
    {
        for (const QPointer<QObject> &overlay : overlays)
            delete overlay.data();
        settingsWindow.reset();
        editor.reset();
    }

    // The history overlay in its classic form, or with a camera housing on
    // the screen, in its top-centre form; shown and opened to the end.
    QWidget *showHistory(bool notch)
    {
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1440, 900), 30, notch ? 32 : 0)};
        screens.pointerLocation = QPointF(700, 400);
        auto *source = new FakeCaptureHistorySource;
        const QStringList titles{"Area", "Window", "Full Screen"};
        for (int i = 0; i < titles.size(); ++i)
            source->historyList.append(FakeCaptureHistorySource::capture(titles.at(i), CaptureMode::area,
                                                                         titles.at(i) + ".png", i + 1));
        auto *controller = new CaptureHistoryOverlayController(source, overlayServices, [] {});
        overlays.append(controller);
        controller->show();
        scheduler.runNextTurn();
        scheduler.advance(1000);
        return controller->panel();
    }

    // The classic history overlay with one capture, on `onScreens` (a real
    // desktop's), shown and opened to the end.
    QWidget *showHistoryOn(const ScreenInfo *onScreens)
    {
        OverlayServices services = overlayServices;
        services.screens = onScreens;
        auto *source = new FakeCaptureHistorySource;
        source->historyList.append(
            FakeCaptureHistorySource::capture(QStringLiteral("Area"), CaptureMode::area, "Area.png", 1));
        auto *controller = new CaptureHistoryOverlayController(source, services, [] {});
        overlays.append(controller);
        controller->show();
        scheduler.runNextTurn();
        scheduler.advance(1000);
        return controller->panel();
    }

    QWidget *showLauncher()
    {
        auto *controller = new CaptureLauncherOverlayController(overlayServices, [](CaptureMode) {}, [] {});
        overlays.append(controller);
        controller->show();
        scheduler.advance(1000);
        return controller->panel();
    }

    QWidget *showQuickPreview()
    {
        QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x3A, 0x6E, 0xA5));
        QuickCaptureOverlay::Callbacks callbacks;
        auto *controller = new QuickCaptureOverlayController(image, QUrl::fromLocalFile("/tmp/Velmorax-sample.png"),
                                                             std::move(callbacks), screens, scheduler, &levels, &drags);
        overlays.append(controller);
        controller->show(0);
        scheduler.advance(1000);
        return controller->panel();
    }

    struct NoDrags : DragStarter
    {
        bool dragFile(QWidget *, const QUrl &, const QImage &) override { return false; }
    };

    PermissionStoreFixture permission;
    StaticBundleInfo updateInfo;
    QNetworkAccessManager network;
    AppUpdateInstaller installer;
    std::unique_ptr<AppUpdateChecker> updates;
    KeyMonitor keys{qApp};
    LevelRegistry levels;
    RecordingEditorPresenter presenter;
    NoDrags drags;
    OverlayServices overlayServices;
    std::unique_ptr<ContentView> editor;
    std::unique_ptr<SettingsWindow> settingsWindow;
    QList<QPointer<QObject>> overlays;
};
