#include "app/VelmoraxApp.h"

#include "app/ActionInEveryWindow.h"
#include "app/EditorCaptureReturn.h"
#include "app/EditorWindow.h"
#include "app/ShellActions.h"
#include "app/ScrollWheelGuard.h"
#include "app/SettingsWindowOpener.h"
#include "app/ShellPanelFactory.h"
#include "app/ShelfMakesWay.h"
#include "app/TrayController.h"
#include "app/VelmoraxServices.h"
#include "app/WindowPresenter.h"
#include "capture/AutoRedactionWarmUp.h"
#include "canvas/DeviceFramePreview.h"
#include "editor/ContentView.h"
#include "editor/UpdateNowBanner.h"
#include "editor/ScreenRecordingPermission.h"
#include "inspector/InspectorSidebar.h"
#include "overlays/OverlayServices.h"
#include "overlays/ShellOverlayFactory.h"
#include "platform/DialogLayer.h"
#include "platform/KeyMonitor.h"
#include "platform/ModuleVideoPlayer.h"
#include "preview/DragStarter.h"
#include "canvas/LevelRegistry.h"
#include "model/EditorState.h"
#include "model/VelmoraxPrivacySettings.h"
#include "capture/CaptureStore.h"
#include "capture/DownloadsAccessStore.h"
#include "overlays/FloatingPinWindow.h"
#include "platform/AppActivation.h"
#include "platform/AppTerminator.h"
#include "platform/BundleLocator.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemSettings.h"
#include "settings/ScreenRecordingPermissionGuide.h"
#include "platform/HeldScheduler.h"
#include "platform/MediaModule.h"
#include "platform/MemoryReleaser.h"
#include "platform/ModuleStillVideoWriter.h"
#include "platform/ModuleVideoFrameReader.h"
#include "platform/QtOpenPanels.h"
#include "platform/QtPasteboard.h"
#include "platform/QtSaveDialogs.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsStore.h"
#include "platform/ModuleTextRecognizer.h"
#include "platform/BundleInfo.h"
#include "platform/Environment.h"
#include "platform/MaimScreenshotTool.h"
#include "platform/ModuleSoundPlayer.h"
#include "platform/NotificationHub.h"
#include "platform/Scheduler.h"
#include "platform/ScreenCaptureAccess.h"
#include "platform/ScreenInfo.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/SettingsOpener.h"
#include "platform/SystemTray.h"
#include "platform/X11CompositorWatch.h"
#include "platform/X11HotKeyRegistrar.h"
#include "platform/XcbScreenGrabber.h"
#include "update/AppUpdateInstaller.h"

#include <QApplication>
#include <QClipboard>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTimer>

namespace {

// How long the start-up work waits for the editor's first frame at most.
constexpr int firstPaintPatience = 1500; // ms

// Ends the run. Not quit(): that first asks every window to close, and the
// editor answers a close by minimising (or hiding), which would cancel it.
void endRun()
{
    QCoreApplication::exit(0);
}

// Runs `then` once, on the turn after `window` was first painted (its first
// frame is then on its way to the screen), or after `latest` ms when it has
// not been painted by then.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, int latest, std::function<void()> then)
        : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(latest, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { finish(); });
        }
        return false;
    }

private:
    void finish()
    {
        if (!m_then)
            return;
        const std::function<void()> then = std::exchange(m_then, {});
        then();
        deleteLater();
    }

    std::function<void()> m_then;
};

} // namespace

struct VelmoraxApp::Parts
{
    // FFmpeg, Tesseract and Qt Multimedia, loaded when first needed.
    // Declared first: its services go before it.
    MediaModule media{MediaModule::runningProgramPath()};
    // Read only when it is a regular file of a sane size: otherwise the
    // built-in settings, kept in memory for the run.
    SettingsFile settingsFile{SettingsFile::defaultPath()};
    JsonBundleInfo info{JsonBundleInfo::defaultPath()};
    SystemEnvironment environment;
    // Its worker starts once the first window is up (the session's read waits in its queue).
    SecretServiceKeychain keychain{SecretServiceKeychain::defaultWriteLimitMs, SecretServiceKeychain::defaultPromptLimitMs,
                                   SecretServiceKeychain::Start::onStart};
    QNetworkAccessManager network;
    AppUpdateInstaller installer;
    X11ScreenCaptureAccess screenAccess;
    QtScheduler scheduler;
    // What the stores start at start-up waits until the first window has
    // been painted (see start()); from then on it is the scheduler above.
    HeldScheduler startScheduler{&scheduler};
    // Gives back what a burst of captures freed, once it is over.
    MemoryReleaser memoryReleaser{&scheduler};
    QtScreenInfo screens;
    XcbScreenGrabber grabber;
    MaimScreenshotTool screenshotTool;
    ModuleSoundPlayer sound{&media, [] { return CaptureStore::screenshotSoundURL(); }};
    X11CompositorWatch compositor;
    LevelRegistry levels{&compositor};
    MarkerBundleLocator bundleLocator;
    LinuxSystemSettings systemSettings;
    ScreenRecordingPermissionGuide permissionGuide{
        {&systemSettings, &scheduler, &levels, &bundleLocator, &info}};
    SystemProcessLauncher launcher;
    QtAppTerminator terminator;
    ShellPanelFactory panels{&screens, &scheduler, &levels};
    SettingsStore settingsStore{settingsFile.settings()};
    QtPasteboard pasteboard{QGuiApplication::clipboard()};
    QtSaveDialogs saveDialogs;
    ModuleStillVideoWriter videoWriter{&media};
    ModuleVideoFrameReader videoFrameReader{&media};
    QtOpenPanels openPanels;
    DownloadsAccessStore downloadsAccess{&settingsStore, saveDialogs,
                                         QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)};
    FloatingPinWindowFactory pinWindows{screens, &compositor};
    ModuleTextRecognizer textRecognizer{&media};
    AutoRedactionWarmUp redactionWarmUp{&settingsStore, &textRecognizer};
    KeyMonitor keyMonitor{QCoreApplication::instance()};
    // Our dialogs: above the pins and panels while up, answered only by the
    // user. Made after the key monitor, so it sees a key aimed at a dialog
    // first.
    DialogLayer dialogs{QCoreApplication::instance()};
    ScrollWheelGuard wheelGuard{QCoreApplication::instance()};
    QtDragStarter dragStarter;
    std::unique_ptr<ShellOverlayFactory> overlays;
    QtAppActivation activation;
    NotificationHub hub;
    QtSystemTray tray;
    WindowPresenter presenter{&activation, &hub};
    std::unique_ptr<VelmoraxServices> services;
    // The editor and Settings are never left under the notch shelf.
    std::unique_ptr<ShelfMakesWay> shelfMakesWay;
    // Declared after the services: the window goes first at the end.
    SettingsWindowOpener settingsOpener{[this] {
        SettingsServices shared;
        shared.shortcuts = services->shortcutSettings();
        shared.backend = services->backend();
        shared.updateChecker = services->updateChecker();
        shared.screenRecording = services->screenRecording();
        shared.settings = &settingsStore;
        shared.keys = &keyMonitor;
        shared.hotKeys = services->hotKeyDiversion();
        return shared;
    }};
    std::unique_ptr<ScreenRecordingPermission> permission;
    std::unique_ptr<ShellActions> actions;
    // Ctrl+, in every window of the program.
    std::unique_ptr<ActionInEveryWindow> settingsKey;
    std::unique_ptr<EditorWindow> editor;
    std::unique_ptr<TrayController> trayController;
    std::unique_ptr<EditorCaptureReturn> editorReturn;
    bool hasTray = false;
};

VelmoraxApp::VelmoraxApp(QObject *parent) : QObject(parent), d(std::make_unique<Parts>())
{
    Parts *parts = d.get();
    VelmoraxServices::Dependencies deps;
    deps.settings = d->settingsFile.settings();
    deps.info = &d->info;
    deps.environment = &d->environment;
    deps.keychain = &d->keychain;
    deps.network = &d->network;
    deps.installer = &d->installer;
    deps.hotKeys = new X11HotKeyRegistrar; // the hot-key manager takes it over
    deps.screenAccess = &d->screenAccess;
    deps.permissionGuide = &d->permissionGuide;
    deps.launcher = &d->launcher;
    deps.terminator = &d->terminator;
    deps.executablePath = QCoreApplication::applicationFilePath();
    deps.scheduler = &d->startScheduler;
    deps.editorPresenter = &d->presenter;
    deps.tray = &d->tray;
    deps.capture.screenGrabber = &d->grabber;
    deps.capture.screenshotTool = &d->screenshotTool;
    deps.capture.soundPlayer = &d->sound;
    deps.capture.screenInfo = &d->screens;
    deps.capture.panels = &d->panels;
    deps.capture.pasteboard = &d->pasteboard;
    deps.capture.saveDialogs = &d->saveDialogs;
    deps.capture.videoWriter = &d->videoWriter;
    deps.capture.downloadsAccess = &d->downloadsAccess;
    deps.capture.pinWindows = &d->pinWindows;
    deps.capture.hideWindows = [parts] {
        if (parts->editorReturn)
            parts->editorReturn->hideForCapture();
        else
            CaptureStore::hideOwnWindows();
    };
    deps.textRecognizer = &d->textRecognizer;
    OverlayServices overlayServices;
    overlayServices.screens = &d->screens;
    overlayServices.scheduler = &d->scheduler;
    overlayServices.keys = &d->keyMonitor;
    overlayServices.hub = &d->hub;
    overlayServices.levels = &d->levels;
    overlayServices.editor = &d->presenter;
    overlayServices.drags = &d->dragStarter;
    d->overlays = std::make_unique<ShellOverlayFactory>(overlayServices);
    connect(&d->levels, &LevelRegistry::restacked, &d->dialogs, &DialogLayer::raiseDialogs);
    connect(&d->dialogs, &DialogLayer::dialogsClosed, &d->levels, &LevelRegistry::restack);
    deps.overlays = d->overlays.get();
    d->services = std::make_unique<VelmoraxServices>(deps);
    // While a capture's picture is being taken, windows open once it has been taken.
    d->presenter.setOpeningGate(d->services->captureStore()->openingGate());
    d->settingsOpener.setOpeningGate(d->services->captureStore()->openingGate());
    d->permission = std::make_unique<ScreenRecordingPermission>(d->services->screenRecording());

    d->actions = std::make_unique<ShellActions>(d->services.get(), &d->presenter, &d->settingsOpener,
                                                [] { endRun(); });
    d->settingsKey = std::make_unique<ActionInEveryWindow>(d->actions->settingsAction());
    d->editor = std::make_unique<EditorWindow>(d->services.get(), d->actions.get(), &d->presenter,
                                               [parts] { return parts->hasTray; });
    d->editor->setWindowIcon(TrayController::windowIcon());
    ContentView::Services view;
    view.editorState = d->services->editorState();
    view.captureStore = d->services->captureStore();
    view.captureActions = d->services.get();
    view.permission = d->permission.get();
    view.updateChecker = d->services->updateChecker();
    view.settingsOpener = &d->settingsOpener;
    view.settings = &d->settingsStore;
    view.notifications = &d->hub;
    view.videoPlayers = [parts] { return std::make_unique<ModuleVideoPlayer>(&parts->media); };
    auto *root = new ContentView(view);
    InspectorContext inspector;
    inspector.editorState = d->services->editorState();
    inspector.captureStore = d->services->captureStore();
    inspector.backend = d->services->backend();
    inspector.shortcutSettings = d->services->shortcutSettings();
    inspector.settingsOpener = &d->settingsOpener;
    inspector.videoFrameReader = &d->videoFrameReader;
    inspector.openPanels = &d->openPanels;
    inspector.scheduler = &d->startScheduler;
    root->setSidebar(new InspectorSidebar(inspector));
    d->editor->setRoot(root, root->firstControl());
    d->presenter.addWindow(d->editor.get());
    d->shelfMakesWay = std::make_unique<ShelfMakesWay>(d->services->captureStore());
    d->shelfMakesWay->watchEditor(d->editor.get(), &d->hub);
    d->settingsOpener.setOnOpened([parts](QWidget *window) {
        parts->shelfMakesWay->watch(window);
        parts->shelfMakesWay->opened(window);
    });
    d->presenter.followScreens(d->screens);
    d->editorReturn = std::make_unique<EditorCaptureReturn>(d->services->captureStore(),
                                                            [parts] { return parts->hasTray; });
    d->editorReturn->setEditor(d->editor.get());
    d->trayController = std::make_unique<TrayController>(&d->tray, d->services.get(), d->actions.get());
    // Captures whose text could not be checked are shown and handed out
    // exactly while automatic redaction is off.
    connect(&d->settingsStore, &SettingsStore::valueChanged, d->services->captureStore(), [parts](const QString &key) {
        if (key == VelmoraxPrivacySettings::autoRedactSensitiveTextKey)
            parts->services->captureStore()->autoRedactionSwitched();
    });
    // Captures, exports, recognitions and edits all end in writes to these.
    connect(d->services->captureStore(), &CaptureStore::willChange, &d->memoryReleaser, &MemoryReleaser::noteActivity);
    connect(d->services->editorState(), &EditorState::willChange, &d->memoryReleaser, &MemoryReleaser::noteActivity);
}

VelmoraxApp::~VelmoraxApp() = default;

void VelmoraxApp::start()
{
    QApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            d->services->applicationDidBecomeActive();
    });
    d->startScheduler.nextTurn(this, [this] { d->services->applicationDidFinishLaunching(); });

    d->hasTray = d->trayController->install();
    // A tray that never shows the icon is no tray, nor one that went away
    // and did not come back: the editor is the way in (shown if it was not).
    connect(d->trayController.get(), &TrayController::notDocked, this, [this] {
        d->hasTray = false;
        if (!d->editor->isVisible())
            d->presenter.showEditor();
    });
    // A tray that comes later (a panel started after the program, or
    // restarted) is the way in from then on: the editor stays as the user
    // has it, and its close button (and a capture) puts it back in the tray.
    connect(d->trayController.get(), &TrayController::docked, this, [this] { d->hasTray = true; });
    if (d->hasTray) {
        // A tray program: the editor stays unmapped until asked for.
        d->activation.setPolicy(AppActivation::Policy::accessory);
        QTimer::singleShot(0, this, [this] { d->presenter.prepareForBackgroundUse(); });
    } else {
        // Without a tray the editor is the way in: show it.
        d->presenter.showEditor();
    }
    // The start-up work (hot keys, account, update check, clipboard, screen
    // probe, the workers below) would otherwise run between the showing of
    // the editor and its first frame, and delay it.
    if (d->editor->isVisible())
        new AfterFirstPaint(d->editor.get(), firstPaintPatience, [this] { d->startScheduler.release(); });
    else
        d->startScheduler.release();
    // For the windows opened later. The editor carries its own (the same
    // pixels): set before it was first shown, the program's icon would be
    // written to the editor's window twice.
    QApplication::setWindowIcon(d->editor->windowIcon());
    // Neither the compositor watch (for the rounded panels, none of which is
    // the first window) nor the keychain's worker is needed for the first
    // window: both start once it is up.
    d->startScheduler.nextTurn(this, [this] {
        d->compositor.start();
        d->keychain.start();
        // With automatic redaction on, the text engines load in the background.
        d->redactionWarmUp.start();
        // What building and painting the first window left cached is let go
        // once start-up has been quiet a moment, like after a capture.
        d->memoryReleaser.noteActivity();
    });
    // The media module (FFmpeg, Tesseract and Qt Multimedia) loads when
    // something first needs it: the capture sound is readied as the first
    // capture starts.
}

void VelmoraxApp::reopen()
{
    d->presenter.showEditor();
}

VelmoraxServices &VelmoraxApp::services()
{
    return *d->services;
}

EditorWindow &VelmoraxApp::editorWindow()
{
    return *d->editor;
}

WindowPresenter &VelmoraxApp::presenter()
{
    return d->presenter;
}
