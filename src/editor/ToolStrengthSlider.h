#pragma once

#include <QWidget>

class DoubleSlider;
class EditorState;
class QLabel;

// The top bar's strength slider: the active tool's title (right-aligned in a
// box 54 points wide, wider when the font needs more for the longest title,
// so no title is cut), a 136-point slider over the tool's range (narrower in
// a row too narrow to show it whole) and the tool's
// help as tooltip. While an existing annotation is selected it edits that
// annotation's strength; otherwise the setting of the active tool. The model
// is written only when the user moves the slider, never to bring a value
// into the range.
class ToolStrengthSlider : public QWidget
{
    Q_OBJECT

public:
    explicit ToolStrengthSlider(EditorState *state, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    DoubleSlider *slider() const { return m_slider; }

    // The value the slider stands for now (the annotation's or the setting's).
    double boundValue() const;
    // What moving the slider to `value` writes.
    void writeBoundValue(double value);

    void refresh();

    static constexpr int titleWidth = 54;
    static constexpr int sliderWidth = 136;
    // The narrowest the slider gets in a strip narrower than it.
    static constexpr int leastSliderWidth = 40;

    // The slider's width: `sliderWidth`, or less (down to
    // `leastSliderWidth`) where the row it stands in shows less at a time.
    // Whether it changed.
    bool setSliderWidth(int width);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitTitleBox();

    EditorState *m_state;
    QLabel *m_title;
    DoubleSlider *m_slider;
};
