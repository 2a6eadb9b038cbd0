#include "app/VelmoraxServices.h"

#include "account/VelmoraxBackend.h"
#include "account/VelmoraxCloudPreset.h"
#include "capture/CaptureOverlayFactory.h"
#include "model/EditorState.h"
#include "model/VelmoraxPrivacySettings.h"
#include "platform/EditorPresenter.h"
#include "platform/SystemTray.h"
#include "settings/ScreenRecordingPermissionStore.h"
#include "shortcuts/GlobalHotKeyManager.h"
#include "shortcuts/ScreenshotShortcutTarget.h"
#include "shortcuts/ShortcutSettings.h"
#include "update/AppUpdateChecker.h"

#include <QSettings>

#include <memory>

namespace {

constexpr int shortcutUploadDelay = 650;  // ms after the last change of a burst
constexpr int localHistoryPopupDelay = 180;

} // namespace

VelmoraxServices::VelmoraxServices(const Dependencies &dependencies, QObject *parent)
    : QObject(parent), m_deps(dependencies)
{
    // The stores, in the order the rest of the program relies on.
    CaptureStore::Services captureServices = m_deps.capture;
    captureServices.scheduler = m_deps.scheduler;
    captureServices.editorPresenter = m_deps.editorPresenter;
    m_captureStore = std::make_unique<CaptureStore>(captureServices);
    if (m_deps.textRecognizer)
        m_captureStore->setTextRecognizer(m_deps.textRecognizer);
    // The clipboard's first read loads every image format plugin: it waits
    // until the first window is up.
    if (captureServices.pasteboard)
        m_deps.scheduler->nextTurn(this, [this] { m_captureStore->startClipboardHistoryMonitoring(); });
    m_editorState = std::make_unique<EditorState>(m_deps.settings);
    m_shortcutSettings = std::make_unique<ShortcutSettings>(m_deps.settings);
    VelmoraxBackend::Dependencies backendDeps;
    backendDeps.info = m_deps.info;
    backendDeps.environment = m_deps.environment;
    backendDeps.keychain = m_deps.keychain;
    backendDeps.defaults = m_deps.settings;
    backendDeps.editorPresenter = m_deps.editorPresenter;
    m_backend = std::make_unique<VelmoraxBackend>(backendDeps);
    m_updateChecker = std::make_unique<AppUpdateChecker>(*m_deps.info, m_deps.network, m_deps.installer);
    ScreenRecordingPermissionStore::Dependencies permissionDeps;
    permissionDeps.access = m_deps.screenAccess;
    permissionDeps.scheduler = m_deps.scheduler;
    permissionDeps.guide = m_deps.permissionGuide;
    permissionDeps.launcher = m_deps.launcher;
    permissionDeps.terminator = m_deps.terminator;
    permissionDeps.info = m_deps.info;
    permissionDeps.executablePath = m_deps.executablePath;
    m_screenRecording = std::make_unique<ScreenRecordingPermissionStore>(permissionDeps);
    m_hotKeyManager = std::make_unique<GlobalHotKeyManager>(m_deps.hotKeys);
    m_hotKeyManager->setDiversion(&m_hotKeyDiversion);

    // A registration on the next turn; did-finish-launching adds its own.
    m_deps.scheduler->nextTurn(this, [this] { registerSystemHotKeys(); });
    // What a run that was killed left in the capture folders goes, off the
    // main thread.
    m_deps.scheduler->nextTurn(this, [this] { m_captureStore->removeLeftoverFiles(); });

    connect(m_shortcutSettings.get(), &ShortcutSettings::changed, this, &VelmoraxServices::changed);
    connect(m_updateChecker.get(), &AppUpdateChecker::changed, this, &VelmoraxServices::changed);
    connect(m_screenRecording.get(), &ScreenRecordingPermissionStore::changed, this, &VelmoraxServices::changed);

    // The capture engine reaches the editor and the presets through these.
    QPointer<VelmoraxServices> self(this);
    m_captureStore->applyPresetBeforeCapture = [self](CaptureMode mode) {
        if (!self)
            return;
        const std::optional<VelmoraxCloudPreset> preset = self->presetForCapture(mode);
        if (!preset)
            return;
        self->m_editorState->applyPresetSettings(preset->settings);
        self->m_backend->markPresetUsed(*preset);
    };
    m_captureStore->renderedQuickCaptureImage = [self]() -> Picture {
        if (!self)
            return {};
        return self->m_captureStore->renderedImage(self->m_editorState.get(), self->m_editorState->annotations());
    };
    QSettings *settings = m_deps.settings;
    m_captureStore->shouldAutoRedactCapturedImage = [settings]() {
        const QVariant value = settings->value(VelmoraxPrivacySettings::autoRedactSensitiveTextKey);
        if (value.typeId() == QMetaType::QString)
            return value.toString() == QLatin1String("true");
        return value.toBool();
    };
    m_captureStore->autoRedactEditorState = [self]() -> EditorState * {
        return self ? self->m_editorState.get() : nullptr;
    };
    // The shelf and the history hang in the same place: while the history
    // is open, or its opening waits for the shelf to close, the shelf stays shut.
    m_captureStore->quickShelfHeldBack = [self] {
        return self
            && (self->m_captureHistoryController || self->m_captureHistoryRequested || self->m_captureHistoryWaits);
    };

    // The shortcut set goes to the account 650 ms after the last change.
    connect(m_shortcutSettings.get(), &ShortcutSettings::changed, this, [this] {
        m_deps.scheduler->cancel(m_shortcutUploadTicket);
        m_shortcutUploadTicket =
            m_deps.scheduler->after(shortcutUploadDelay, this, [this] { syncShortcutPreferences(); });
    });

    // Every new session loads the account state, as a task of its own.
    connect(m_backend.get(), &VelmoraxBackend::sessionChanged, this, [this] {
        if (m_backend->isSignedIn())
            loadAccountState();
    }, Qt::QueuedConnection);

    connect(m_shortcutSettings.get(), &ShortcutSettings::shortcutChanged, this,
            [this](ScreenshotShortcutTarget) { registerSystemHotKeys(); });

    // A new capture must not inherit the previous one's annotations.
    connect(m_captureStore.get(), &CaptureStore::newCaptureWillBecomeCurrent, m_editorState.get(),
            &EditorState::clearAnnotations);
    connect(m_captureStore.get(), &CaptureStore::captureFailureNeedsAttention, this,
            &VelmoraxServices::reportCaptureFailure);

    if (m_backend->isSignedIn())
        m_deps.scheduler->nextTurn(this, [this] { loadAccountState(); });
    m_deps.scheduler->nextTurn(this, [this] {
        m_updateChecker->refreshUnlessFresh();
        m_updateChecker->beginUpdateMonitoring();
    });
    // One probe once the wiring is done, so the first capture request of a
    // signed-in user with screen access is already a real one.
    m_deps.scheduler->nextTurn(this, [this] { m_screenRecording->refresh(); });
}

VelmoraxServices::~VelmoraxServices() = default;

void VelmoraxServices::applicationDidFinishLaunching()
{
    registerSystemHotKeys();
}

void VelmoraxServices::applicationDidBecomeActive()
{
    m_updateChecker->refreshUnlessFresh();
}

void VelmoraxServices::registerSystemHotKeys()
{
    QPointer<VelmoraxServices> self(this);
    const QList<HotKeyRegistrationResult> results =
        m_hotKeyManager->registerShortcuts(*m_shortcutSettings, [self](ScreenshotShortcutTarget target) {
            if (!self)
                return;
            // A press while a menu of ours is open came through the menu's
            // hold on the keyboard: the menu closes, as it does when one of
            // its own items is chosen.
            CaptureStore::closeOwnPopups();
            switch (target) {
            case ScreenshotShortcutTarget::launcher:
                self->showCaptureLauncher();
                return;
            case ScreenshotShortcutTarget::captureHistory:
                self->showCaptureHistory();
                return;
            default:
                if (const std::optional<CaptureMode> mode = captureMode(target))
                    self->capture(*mode);
                return;
            }
        });
    if (const std::optional<QString> message = m_shortcutSettings->applyRegistrationResults(results))
        m_captureStore->setStatus(*message);
}

std::optional<VelmoraxCloudPreset> VelmoraxServices::presetForCapture(CaptureMode mode) const
{
    for (ScreenshotShortcutTarget target : allCases<ScreenshotShortcutTarget>()) {
        if (captureMode(target) == mode) {
            if (std::optional<VelmoraxCloudPreset> preset = m_backend->shortcutPreset(target))
                return preset;
            return m_backend->defaultPreset();
        }
    }
    return m_backend->defaultPreset();
}

void VelmoraxServices::syncShortcutPreferences()
{
    if (!m_backend->isSignedIn())
        return;
    m_backend->savePreferences(m_shortcutSettings->snapshot());
}

void VelmoraxServices::loadAccountState()
{
    QPointer<VelmoraxServices> self(this);
    m_backend->loadPresets([self] {
        if (!self)
            return;
        self->m_backend->loadPreferences([self](const VelmoraxPreferencesLoad &load) {
            if (!self)
                return;
            if (load.preferences) {
                self->m_shortcutSettings->applySnapshot(load.preferences->shortcuts);
                self->registerSystemHotKeys();
                self->applyDefaultPresetIfAvailable();
            } else if (load.shouldUploadLocalShortcuts()) {
                self->m_backend->savePreferences(self->m_shortcutSettings->snapshot(), [self](bool) {
                    if (self)
                        self->applyDefaultPresetIfAvailable();
                });
            } else {
                // A failed load never overwrites what the account holds.
                self->applyDefaultPresetIfAvailable();
            }
        });
    });
}

void VelmoraxServices::applyDefaultPresetIfAvailable()
{
    const std::optional<VelmoraxCloudPreset> preset = m_backend->defaultPreset();
    if (!preset)
        return;
    m_editorState->applyPresetSettings(preset->settings);
    m_captureStore->setStatus(QStringLiteral("Loaded default preset ") + preset->name + QStringLiteral("."));
}

void VelmoraxServices::capture(CaptureMode mode)
{
    // An open launcher is a way to this capture, not part of its picture.
    if (m_launcherController) {
        CaptureLauncherOverlay *open = m_launcherController;
        m_launcherController.clear();
        open->close();
    }
    // What is asked to open while the history closes waits for the picture
    // too; the store holds it back from the start of the capture on. The
    // hold ends with the completion, also when the history drops it for a
    // later one.
    auto hold = std::make_shared<PanelOpeningGate::Hold>(m_captureStore->openingGate()->hold());
    QPointer<VelmoraxServices> self(this);
    dismissCaptureHistoryIfNeeded([self, mode, hold] {
        if (self)
            self->performCapture(mode);
        hold->reset();
    });
}

void VelmoraxServices::performCapture(CaptureMode mode)
{
    if (!m_backend->isSignedIn()) {
        m_captureStore->simulateCapture(mode);
        return;
    }
    m_screenRecording->refresh();
    if (m_screenRecording->isReady())
        m_captureStore->capture(mode);
    else
        m_captureStore->simulateCapture(mode);
}

void VelmoraxServices::dismissCaptureHistoryIfNeeded(std::function<void()> completion)
{
    if (m_captureHistoryController) {
        m_captureHistoryController->dismiss(true, std::move(completion));
        return;
    }
    if (completion)
        completion();
}

void VelmoraxServices::closeCapturePanelsThen(std::function<void()> then)
{
    if (m_launcherController) {
        CaptureLauncherOverlay *open = m_launcherController;
        m_launcherController.clear();
        open->close();
    }
    dismissCaptureHistoryIfNeeded(std::move(then));
}

void VelmoraxServices::showCaptureLauncher()
{
    // Asked for while a capture's picture is being taken, it opens once that
    // is over; asking again meanwhile adds nothing.
    if (m_launcherWaits)
        return;
    m_launcherWaits = true;
    m_captureStore->openingGate()->open(this, [this] {
        m_launcherWaits = false;
        toggleCaptureLauncher();
    });
}

void VelmoraxServices::toggleCaptureLauncher()
{
    if (!m_backend->isSignedIn()) {
        m_backend->requestSignIn();
        return;
    }
    m_screenRecording->refresh();
    if (!m_screenRecording->isReady()) {
        m_captureStore->setStatus(permissionRefusal);
        if (m_deps.editorPresenter)
            m_deps.editorPresenter->showEditor();
        return;
    }
    if (m_launcherController) {
        CaptureLauncherOverlay *open = m_launcherController;
        m_launcherController.clear();
        open->close();
        return;
    }
    if (!m_deps.overlays)
        return;
    QPointer<VelmoraxServices> self(this);
    auto holder = std::make_shared<QPointer<CaptureLauncherOverlay>>();
    CaptureLauncherOverlay *launcher = m_deps.overlays->createLauncher(
        [self](CaptureMode mode) {
            if (self)
                self->capture(mode);
        },
        [self, holder] {
            // Only while the coordinator still holds this very launcher.
            if (self && self->m_launcherController == *holder)
                self->m_launcherController.clear();
        });
    if (!launcher)
        return;
    *holder = launcher;
    m_launcherController = launcher;
    launcher->show();
}

void VelmoraxServices::showCaptureHistory()
{
    // As the launcher. Meanwhile the shelf of the capture under way stays
    // shut where the history will hang.
    if (m_captureHistoryWaits)
        return;
    m_captureHistoryWaits = true;
    m_captureStore->openingGate()->open(this, [this] {
        m_captureHistoryWaits = false;
        toggleCaptureHistory();
    });
}

void VelmoraxServices::toggleCaptureHistory()
{
    if (m_captureHistoryController) {
        CaptureHistoryOverlay *open = m_captureHistoryController;
        m_captureHistoryController.clear();
        open->close();
        return;
    }
    QPointer<VelmoraxServices> self(this);
    m_captureHistoryRequested = true;
    m_captureStore->dismissDynamicQuickShelfForReplacement(true, [self] {
        if (!self)
            return;
        self->m_captureHistoryRequested = false;
        self->presentCaptureHistory();
    });
}

void VelmoraxServices::presentCaptureHistory()
{
    if (m_captureHistoryController || !m_deps.overlays)
        return;
    QPointer<VelmoraxServices> self(this);
    auto holder = std::make_shared<QPointer<CaptureHistoryOverlay>>();
    CaptureHistoryOverlay *history = m_deps.overlays->createHistory(m_captureStore.get(), [self, holder] {
        if (self && self->m_captureHistoryController == *holder)
            self->m_captureHistoryController.clear();
    });
    if (!history)
        return;
    *holder = history;
    m_captureHistoryController = history;
    history->show();
}

void VelmoraxServices::simulateLocalCapture()
{
    QPointer<VelmoraxServices> self(this);
    dismissCaptureHistoryIfNeeded([self] {
        if (self)
            self->m_captureStore->simulateCapture(CaptureMode::area);
    });
}

void VelmoraxServices::simulateLocalHistoryPopup()
{
    if (m_captureStore->history().isEmpty()) {
        m_captureStore->simulateCapture(CaptureMode::area);
        m_deps.scheduler->after(localHistoryPopupDelay, this, [this] { showCaptureHistory(); });
        return;
    }
    showCaptureHistory();
}

void VelmoraxServices::updateNow()
{
    QPointer<VelmoraxServices> self(this);
    m_updateChecker->openUpdate([self](const QString &reason) {
        if (!self)
            return;
        self->m_captureStore->setStatus(reason);
        if (self->m_deps.editorPresenter)
            self->m_deps.editorPresenter->showEditor();
    });
}

void VelmoraxServices::reportCaptureFailure(const QString &status)
{
    // A balloon or the editor, like any window, stays out of a picture being taken.
    m_captureStore->openingGate()->open(this, [this, status] { showCaptureFailure(status); });
}

void VelmoraxServices::showCaptureFailure(const QString &status)
{
    if (m_deps.tray && m_deps.tray->isAvailable() && m_deps.tray->showMessage(QStringLiteral("Velmorax"), status))
        return;
    if (m_deps.editorPresenter)
        m_deps.editorPresenter->showEditor();
}
