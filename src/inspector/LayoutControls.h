#pragma once

#include <QWidget>

#include "inspector/InspectorContext.h"

class AlignmentGrid;
class DoubleSlider;
class FitsWidthRow;
class QCheckBox;
class QComboBox;

// The layout block of the inspector: the "Padding" (0–180), "Inset" (0–80),
// "Shadow" (0–120) and "Corners" (0–90) sliders, "Auto-balance", and the
// alignment grid beside the ratio picker (below it when the width is short).
//
// Each control shows its EditorState property and writes it only when the
// user moves it: the model is shown with signals blocked, so a stored value
// outside a slider's range, or a ratio that is none of the choices (no entry
// selected), stays as it is.
class LayoutControls : public QWidget
{
    Q_OBJECT

public:
    explicit LayoutControls(const InspectorContext &context, QWidget *parent = nullptr);

    // The ratio picker's choices, in order.
    static const QStringList &ratios();

    DoubleSlider *paddingSlider() const { return m_padding; }
    DoubleSlider *insetSlider() const { return m_inset; }
    DoubleSlider *shadowSlider() const { return m_shadow; }
    DoubleSlider *cornersSlider() const { return m_corners; }
    QCheckBox *autoBalanceBox() const { return m_autoBalance; }
    QComboBox *ratioPicker() const { return m_ratio; }
    AlignmentGrid *alignmentGrid() const { return m_alignmentGrid; }
    FitsWidthRow *alignmentAndRatio() const { return m_alignmentAndRatio; }
    QWidget *alignmentControls() const { return m_alignmentControls; }
    QWidget *ratioControls() const { return m_ratioControls; }

private:
    QWidget *slider(const QString &title, DoubleSlider *control);
    void syncAutoBalance();
    void syncRatio();

    InspectorContext m_context;
    DoubleSlider *m_padding;
    DoubleSlider *m_inset;
    DoubleSlider *m_shadow;
    DoubleSlider *m_corners;
    QCheckBox *m_autoBalance;
    QComboBox *m_ratio;
    AlignmentGrid *m_alignmentGrid;
    QWidget *m_alignmentControls;
    QWidget *m_ratioControls;
    FitsWidthRow *m_alignmentAndRatio;
};
