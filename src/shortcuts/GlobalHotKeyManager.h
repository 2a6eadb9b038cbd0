#pragma once

#include "shortcuts/HotKeyRegistrationResult.h"
#include "shortcuts/ScreenshotShortcutTarget.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class HotKeyDiversion;
class HotKeyRegistrar;
class ShortcutSettings;

// Makes the seven shortcuts work while another program is in front: one
// system-wide hot key per target, each press handed to the action on a later
// turn of the main thread (never inside the platform's event handling).
class GlobalHotKeyManager : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<void(ScreenshotShortcutTarget)>;

    // 'VLHK', the signature every hot key of the program carries.
    static constexpr quint32 signature = 0x564C484B;

    // Grabs through X11 on the running Qt connection.
    explicit GlobalHotKeyManager(QObject *parent = nullptr);
    // Grabs through the given registrar, which the manager takes over.
    explicit GlobalHotKeyManager(HotKeyRegistrar *registrar, QObject *parent = nullptr);
    ~GlobalHotKeyManager() override;

    // Releases every hot key registered before, keeps the action and
    // registers the store's seven shortcuts again. Returns one result per
    // target, in target order; a failure does not stop the others.
    QList<HotKeyRegistrationResult> registerShortcuts(const ShortcutSettings &shortcuts, Action action);

    // While diversion diverts, a press goes to its receiver as the
    // combination registered for it, and no action runs. Not owned; null
    // for none.
    void setDiversion(HotKeyDiversion *diversion) { m_diversion = diversion; }

    // Hot-key ids: area 1 ... captureHistory 7.
    static quint32 hotKeyID(ScreenshotShortcutTarget target);
    static std::optional<ScreenshotShortcutTarget> targetForHotKeyID(quint32 id);
    // The virtual key code a shortcut is registered with (its
    // systemHotKeyCode()), none when its key cannot be registered.
    static std::optional<quint32> carbonKeyCode(const CaptureShortcut &shortcut);
    // The modifier bits of the original hot-key interface: command 0x0100,
    // shift 0x0200, option 0x0800, control 0x1000.
    static quint32 carbonModifiers(const CaptureShortcut &shortcut);

private:
    HotKeyRegistrationResult registerShortcut(const CaptureShortcut &shortcut, ScreenshotShortcutTarget target);
    void handlePress(quint32 id);

    HotKeyRegistrar *m_registrar;
    Action m_action;
    HotKeyDiversion *m_diversion = nullptr;
    // What each target's hot key was registered with.
    QHash<ScreenshotShortcutTarget, CaptureShortcut> m_registered;
    bool m_installed = false;
};
