#pragma once

#include "canvas/ElidedPushButton.h"
#include "model/ExportFormat.h"

#include <QWidget>

class CaptureStore;
class DoubleSlider;
class EditorState;
class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class QToolButton;

// The export controls at the end of the top bar's first row: the "Export"
// menu (the "Type" picker, the "Size" and "Quality" sliders, hidden with
// their divider for MP4 (taken out of the menu, so no empty rows stay), and
// one button per format) and the save button,
// labelled with the chosen format, which saves through the capture store.
// In a narrow bar the save button gives way first: a long format name is cut
// short with an ellipsis (the whole name is then its tooltip), down to a
// least width that shows every short name whole and is the same for every
// format, so the bar's least width does not follow the chosen format.
// The three export settings live in the editor state; the sliders write them
// only when the user moves them.
class ExportControls : public QWidget
{
    Q_OBJECT

public:
    ExportControls(EditorState *state, CaptureStore *store, QWidget *parent = nullptr);

    // "Export settings: PNG, 100% size, 92% quality". Each number is the
    // value truncated toward zero; a value without a whole-number form
    // saturates: NaN shows 0, +infinity and anything above the 64-bit range
    // 9223372036854775807, -infinity and anything below -9223372036854775808.
    static QString exportTooltip(ExportFormat format, double size, double quality);
    // A double truncated toward zero as above.
    static qint64 truncatedPercent(double value);

    // The least width the controls need whichever format is chosen: the
    // bar keeps this much for them, so its least width is the same for all.
    int steadyLeastWidth() const;

    QToolButton *exportButton() const { return m_export; }
    QPushButton *saveButton() const { return m_save; }
    QMenu *menu() const { return m_menu; }
    QMenu *typeMenu() const { return m_typeMenu; }
    QActionGroup *typeGroup() const { return m_typeGroup; }
    QAction *sizeDivider() const { return m_sizeDivider; }
    QAction *sizeAction() const { return m_sizeAction; }
    QAction *qualityAction() const { return m_qualityAction; }
    DoubleSlider *sizeSlider() const { return m_sizeSlider; }
    DoubleSlider *qualitySlider() const { return m_qualitySlider; }
    // The five format buttons at the end of the menu.
    QList<QAction *> formatActions() const { return m_formatActions; }

private:
    void refresh();
    QAction *sliderAction(const QString &title, double minimum, double maximum, DoubleSlider **slider);

    EditorState *m_state;
    CaptureStore *m_store;
    QToolButton *m_export;
    ElidedPushButton *m_save;
    QMenu *m_menu;
    QMenu *m_typeMenu;
    QActionGroup *m_typeGroup;
    QAction *m_sizeDivider;
    QAction *m_sizeAction;
    QAction *m_qualityAction;
    QAction *m_formatDivider;
    DoubleSlider *m_sizeSlider = nullptr;
    DoubleSlider *m_qualitySlider = nullptr;
    QList<QAction *> m_formatActions;
};
