#pragma once

#include "platform/KeyMonitor.h"
#include "shortcuts/ScreenshotShortcutTarget.h"

#include <QList>
#include <QWidget>

#include <optional>

class HotKeyDiversion;
class QLabel;
class SettingsButton;
class ShortcutRow;
class ShortcutSettings;
class VelmoraxBackend;
struct CaptureShortcut;
struct KeyDown;

// The Shortcuts tab, 700 × 594: one row per shortcut target with its
// shortcut and, for the five capture targets, the account preset applied
// before that capture; "Reset" and a status line (the store's notice, else
// the backend's status) that wraps onto further lines rather than being cut.
//
// A row's record button starts recording that target (another row's button
// moves recording there; the recording row's own button changes nothing).
// While recording, every key-down of the program goes to the recorder and
// no further: Escape (with any modifiers) cancels; a key without a modifier
// sets the notice "Use a shortcut with at least one modifier key." and
// recording goes on; any other key is handed to the store, which accepts or
// refuses it, and recording ends. The program's own system-wide shortcuts
// are taken from the hot keys meanwhile (through the diversion), so
// pressing one records it instead of starting its capture. Reset does not
// end a recording; the pane going away does.
class ShortcutSettingsView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString modifierNotice = QStringLiteral("Use a shortcut with at least one modifier key.");
    // What the modifier symbols of the rows stand for on this keyboard,
    // shown under the pane's header.
    static QString modifierLegend();

    // keys: the program's key monitor; diversion may be null (no hot keys
    // to divert).
    ShortcutSettingsView(ShortcutSettings *shortcuts, VelmoraxBackend *backend, KeyMonitor *keys,
                         HotKeyDiversion *diversion, QWidget *parent = nullptr);
    ~ShortcutSettingsView() override;

    std::optional<ScreenshotShortcutTarget> recordingTarget() const { return m_recordingTarget; }
    bool isMonitoringKeys() const { return m_eventMonitor.has_value(); }
    QString statusText() const;

    ShortcutRow *row(ScreenshotShortcutTarget target) const;
    SettingsButton *resetButton() const { return m_reset; }
    QLabel *statusLabel() const { return m_status; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setRecordingTarget(std::optional<ScreenshotShortcutTarget> target);
    void updateEventMonitor(std::optional<ScreenshotShortcutTarget> target);
    void removeEventMonitor();
    bool handleKeyDown(ScreenshotShortcutTarget target, const KeyDown &key);
    void record(ScreenshotShortcutTarget target, const std::optional<CaptureShortcut> &shortcut);
    void choosePreset(ScreenshotShortcutTarget target, const std::optional<struct VelmoraxCloudPreset> &preset);
    void showState();

    ShortcutSettings *m_shortcuts;
    VelmoraxBackend *m_backend;
    KeyMonitor *m_keys;
    HotKeyDiversion *m_diversion;
    std::optional<ScreenshotShortcutTarget> m_recordingTarget;
    std::optional<KeyMonitor::Token> m_eventMonitor;
    QList<ShortcutRow *> m_rows;
    SettingsButton *m_reset;
    QLabel *m_status;
};
