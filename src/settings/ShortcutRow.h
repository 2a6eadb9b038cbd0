#pragma once

#include "account/VelmoraxCloudPreset.h"
#include "shortcuts/CaptureShortcut.h"
#include "shortcuts/ScreenshotShortcutTarget.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QToolButton;
class ShortcutPresetButton;

// One row of the shortcuts pane: the target's icon tile, title and
// subtitle, the preset menu (capture targets only) and the record button
// showing the shortcut, or "Press keys" while it records. The pane sets
// its state; the row reports clicks and preset choices.
class ShortcutRow : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        CaptureShortcut shortcut;
        bool isRecording = false;
        QList<VelmoraxCloudPreset> presets;
        std::optional<QString> selectedPresetID;
        // None: the row has no preset menu.
        std::optional<QString> presetTitle;
        bool isPresetPickerEnabled = false;
    };

    static inline const QString enabledPresetHelp =
        QStringLiteral("Choose the preset this shortcut applies before capture");
    static inline const QString disabledPresetHelp = QStringLiteral("Sign in and save a preset first");

    explicit ShortcutRow(ScreenshotShortcutTarget target, QWidget *parent = nullptr);

    ScreenshotShortcutTarget target() const { return m_target; }
    void setState(const State &state);

    QToolButton *recordButton() const { return m_record; }
    // Null for the launcher and capture-history rows.
    ShortcutPresetButton *presetButton() const { return m_preset; }
    QMenu *presetMenu() const { return m_menu; }
    QLabel *iconTile() const { return m_icon; }

signals:
    void recordClicked();
    // none: use the default preset.
    void presetChosen(const std::optional<VelmoraxCloudPreset> &preset);

private:
    void fillPresetMenu(const State &state);

    ScreenshotShortcutTarget m_target;
    QLabel *m_icon;
    ShortcutPresetButton *m_preset = nullptr;
    QMenu *m_menu = nullptr;
    QToolButton *m_record;
};
