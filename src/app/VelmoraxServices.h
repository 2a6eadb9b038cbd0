#pragma once

#include "capture/CaptureStore.h"
#include "editor/CaptureActions.h"
#include "model/CaptureMode.h"
#include "platform/Scheduler.h"
#include "shortcuts/HotKeyDiversion.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class AppTerminator;
class AppUpdateChecker;
class AppUpdateInstaller;
class BundleInfo;
class CaptureHistoryOverlay;
class CaptureLauncherOverlay;
class CaptureOverlayFactory;
class EditorState;
class Environment;
class GlobalHotKeyManager;
class HotKeyRegistrar;
class Keychain;
class PermissionGuide;
class ProcessLauncher;
class QNetworkAccessManager;
class QSettings;
class ScreenCaptureAccess;
class ScreenRecordingPermissionStore;
class ShortcutSettings;
class SystemTray;
class TextRecognizer;
class VelmoraxBackend;
struct VelmoraxCloudPreset;

// The program's coordinator: makes the long-lived stores once, wires them
// together and routes every capture request. A request becomes a real
// capture only for a signed-in user whose screen access a probe of this run
// has confirmed; otherwise it is a simulated capture taking the same road.
// Main thread only.
class VelmoraxServices : public QObject, public CaptureActions
{
    Q_OBJECT

public:
    // Everything it builds on; the pointers outlive the coordinator (but for
    // hotKeys). Of
    // `capture`, scheduler and editorPresenter are filled in from here.
    struct Dependencies
    {
        QSettings *settings = nullptr;
        const BundleInfo *info = nullptr;
        const Environment *environment = nullptr;
        Keychain *keychain = nullptr;
        QNetworkAccessManager *network = nullptr;
        AppUpdateInstaller *installer = nullptr;
        // Taken over by the coordinator's hot-key manager.
        HotKeyRegistrar *hotKeys = nullptr;
        ScreenCaptureAccess *screenAccess = nullptr;
        // The screen-recording guide, and what a relaunch after the grant
        // starts and ends.
        PermissionGuide *permissionGuide = nullptr;
        ProcessLauncher *launcher = nullptr;
        AppTerminator *terminator = nullptr;
        QString executablePath;
        Scheduler *scheduler = nullptr;
        EditorPresenter *editorPresenter = nullptr;
        // Where failures go while the editor may be hidden; null: the editor.
        SystemTray *tray = nullptr;
        CaptureOverlayFactory *overlays = nullptr;
        // Reads text for smart redaction; null: redaction reports it cannot.
        TextRecognizer *textRecognizer = nullptr;
        CaptureStore::Services capture;
    };

    static inline const QString permissionRefusal =
        QStringLiteral("Allow Screen Recording in Velmorax setup, or open Settings > Permissions.");

    explicit VelmoraxServices(const Dependencies &dependencies, QObject *parent = nullptr);
    ~VelmoraxServices() override;

    CaptureStore *captureStore() const { return m_captureStore.get(); }
    EditorState *editorState() const { return m_editorState.get(); }
    ShortcutSettings *shortcutSettings() const { return m_shortcutSettings.get(); }
    VelmoraxBackend *backend() const { return m_backend.get(); }
    AppUpdateChecker *updateChecker() const { return m_updateChecker.get(); }
    ScreenRecordingPermissionStore *screenRecording() const { return m_screenRecording.get(); }
    // Where the shortcuts pane takes the system-wide shortcuts while it records.
    HotKeyDiversion *hotKeyDiversion() { return &m_hotKeyDiversion; }

    void capture(CaptureMode mode) override;
    // Opens the launcher, or closes the open one. Asked for while a
    // capture's picture is being taken (its countdown, the hiding of the
    // program's windows, the pause and the grab, or the pick of an area or
    // window), it opens once the picture has been taken or the capture has
    // ended without one; asking again meanwhile changes nothing. The same
    // holds for the history, and for every window or panel of the program
    // (see CaptureStore::openingGate()).
    void showCaptureLauncher();
    // Opens the capture history, or closes the open one; as the launcher.
    void showCaptureHistory();
    void simulateLocalCapture() override;
    void simulateLocalHistoryPopup() override;
    // Installs the available update (the tray's "Update now"). An
    // installation that installs nothing says why in the editor's status
    // line and brings the editor forward: the menu that asked is gone, and
    // the editor keeps the reason and offers the update again.
    void updateNow();

    // The application has finished launching (registers the hot keys).
    void applicationDidFinishLaunching();
    // The application became active (checks for updates).
    void applicationDidBecomeActive();

    bool isLauncherOpen() const { return !m_launcherController.isNull(); }
    bool isCaptureHistoryOpen() const { return !m_captureHistoryController.isNull(); }
    // Closes the capture launcher and the capture history where they are
    // open, then runs `then` (once the history has closed; at once when it
    // was not open): a window opened from them, which they would stand
    // above, is not left under them.
    void closeCapturePanelsThen(std::function<void()> then);

signals:
    // The shortcut store, the update checker or the permission store changed.
    void changed();

private:
    void registerSystemHotKeys();
    std::optional<VelmoraxCloudPreset> presetForCapture(CaptureMode mode) const;
    void syncShortcutPreferences();
    void loadAccountState();
    void applyDefaultPresetIfAvailable();
    void performCapture(CaptureMode mode);
    void toggleCaptureLauncher();
    void toggleCaptureHistory();
    void showCaptureFailure(const QString &status);
    void dismissCaptureHistoryIfNeeded(std::function<void()> completion);
    void presentCaptureHistory();
    void reportCaptureFailure(const QString &status);

    Dependencies m_deps;
    HotKeyDiversion m_hotKeyDiversion;
    std::unique_ptr<CaptureStore> m_captureStore;
    std::unique_ptr<EditorState> m_editorState;
    std::unique_ptr<ShortcutSettings> m_shortcutSettings;
    std::unique_ptr<VelmoraxBackend> m_backend;
    std::unique_ptr<AppUpdateChecker> m_updateChecker;
    std::unique_ptr<ScreenRecordingPermissionStore> m_screenRecording;
    std::unique_ptr<GlobalHotKeyManager> m_hotKeyManager;
    QPointer<CaptureLauncherOverlay> m_launcherController;
    QPointer<CaptureHistoryOverlay> m_captureHistoryController;
    // The history was asked for and opens once the shelf has closed.
    bool m_captureHistoryRequested = false;
    // The launcher, the history was asked for and waits for a capture's picture.
    bool m_launcherWaits = false;
    bool m_captureHistoryWaits = false;
    Scheduler::Ticket m_shortcutUploadTicket = 0;
};
