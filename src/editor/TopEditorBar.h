#pragma once

#include "editor/SidewaysStrip.h"
#include "model/AnnotationTool.h"
#include "model/CaptureMode.h"

#include <QHash>
#include <QWidget>

#include <functional>

class CaptureActions;
class CaptureStore;
class EditorState;
class ExportControls;
class QHBoxLayout;
class QLabel;
class SettingsOpener;
class StyledButton;
class TimerCaptureMenu;
class ToolStrengthSlider;

// The editor's toolbar, two rows on 0x17181A with a hairline at the bottom:
// row 1 the capture group (Area, App, Window, Full Screen, the timer menu),
// the local test group (Preview, History), the edit group (Undo, Clear) and
// the strength slider, all in a sideways-scrolling strip, then at least 12
// points of space, the settings button and the export controls (never
// squeezed, at the trailing edge); row 2 the tool strip of five labelled
// tools, 118 points each. Where the strip's groups do not fit, the local
// test group shows its buttons by their symbols only; in a bar narrower
// still, the strip and the tool strip scroll, with a chevron at each end
// that shows there is more and brings it into view, while the gear and the
// export controls stay whole.
// A tool press selects the tool, then runs the sensitive-text redaction for
// Redact or writes the tool's instruction into the status line.
class TopEditorBar : public QWidget
{
    Q_OBJECT

public:
    // Runs the sensitive-text redaction of the current capture for the
    // editor state; empty: the capture store's own smartRedact(), which
    // reports in the status.
    using SmartRedact = std::function<void(EditorState *)>;

    TopEditorBar(EditorState *state, CaptureStore *store, CaptureActions *actions, SettingsOpener *settings,
                 SmartRedact smartRedact, QWidget *parent = nullptr);

    // The status text written when `tool` is chosen.
    static QString instruction(AnnotationTool tool);

    StyledButton *captureButton(CaptureMode mode) const { return m_captureButtons.value(mode); }
    StyledButton *toolButton(AnnotationTool tool) const { return m_toolButtons.value(tool); }
    StyledButton *previewButton() const { return m_preview; }
    StyledButton *historyButton() const { return m_history; }
    StyledButton *undoButton() const { return m_undo; }
    StyledButton *clearButton() const { return m_clear; }
    QWidget *settingsButton() const { return m_settingsButton; }
    TimerCaptureMenu *timerMenu() const { return m_timer; }
    ExportControls *exportControls() const { return m_export; }
    ToolStrengthSlider *strengthSlider() const { return m_slider; }
    SidewaysStrip *controlStrip() const { return m_strip; }
    SidewaysStrip *toolStrip() const { return m_tools; }
    // Where the keyboard starts in the editor: the first button of row 1.
    QWidget *firstControl() const;

    // Presses a tool button's action (as a click does).
    void chooseTool(AnnotationTool tool);

    // The narrowest bar that keeps the gear and the export controls whole,
    // with a strip that shows at least its first button.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Gives the strip the width row 1 leaves it.
    void fitStrip();
    QWidget *group(const QList<QWidget *> &children, int spacing, int horizontalPadding);
    void refreshSelection();
    void setCompactLocalTest(bool compact);
    // Everything of row 1 but the strip: margins, gear, export controls and
    // the room between them.
    // `least`: with the export controls at their least width (the save
    // button's name cut short), which is the same for every format.
    int trailingWidth(bool least = false) const;
    // The strip's least width: its chevrons and its widest button.
    int stripLeast() const;

    EditorState *m_state;
    CaptureStore *m_store;
    CaptureActions *m_actions;
    SettingsOpener *m_settings;
    SmartRedact m_smartRedact;
    QHash<CaptureMode, StyledButton *> m_captureButtons;
    QHash<AnnotationTool, StyledButton *> m_toolButtons;
    TimerCaptureMenu *m_timer = nullptr;
    StyledButton *m_preview = nullptr;
    StyledButton *m_history = nullptr;
    StyledButton *m_undo = nullptr;
    StyledButton *m_clear = nullptr;
    QWidget *m_settingsButton = nullptr;
    ToolStrengthSlider *m_slider = nullptr;
    ExportControls *m_export = nullptr;
    QHBoxLayout *m_row1 = nullptr;
    SidewaysStrip *m_strip = nullptr;
    SidewaysStrip *m_tools = nullptr;
    QWidget *m_stripContent = nullptr;
    QLabel *m_caption = nullptr;
    // The strip's buttons of a fixed width (and the timer menu).
    QList<QWidget *> m_stripButtons;
    // trailingWidth() when the strip was last fitted.
    int m_fittedTrailing = -1;
};
