/*
 * Binds one slider either to the selected annotation's strength or to the active tool's setting in
 * EditorState. The title, range and help come from sliderConfiguration() for activeSliderTool().
 * refresh() reapplies them, and the bound value, whenever any of the connected state signals
 * fires. Writes happen only through writeBoundValue(), which targets the annotation when one is
 * selected and still exists, and the tool's setting otherwise. The title box is sized over every
 * tool's title, so the title's right edge stays put as tools change.
 */
#include "editor/ToolStrengthSlider.h"

#include "editor/DoubleSlider.h"
#include "model/EditorState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

// The setting that holds the strength of `tool` while nothing is selected.
void writeSetting(EditorState *state, AnnotationTool tool, double value)
{
    // Several tools share one setting. Moving the slider for arrow, for example, also changes what
    // rectangle, ellipse, line, cursorStamp and pencil use.
    switch (tool) {
    case AnnotationTool::cursor:
    case AnnotationTool::crop:
        state->setPadding(value);
        return;
    case AnnotationTool::smartRedact:
    case AnnotationTool::pixelate:
        state->setPixelationScale(value);
        return;
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::line:
    case AnnotationTool::arrow:
    case AnnotationTool::cursorStamp:
    case AnnotationTool::pencil:
        state->setAnnotationStroke(value);
        return;
    case AnnotationTool::filledRectangle:
        state->setFillOpacity(value);
        return;
    case AnnotationTool::text:
    case AnnotationTool::counter:
        state->setTextScale(value);
        return;
    case AnnotationTool::blur:
        state->setBlurRadius(value);
        return;
    case AnnotationTool::magnify:
        state->setMagnificationScale(value);
        return;
    case AnnotationTool::spotlight:
    case AnnotationTool::highlighter:
        state->setSpotlightDim(value);
        return;
    }
}

} // namespace

ToolStrengthSlider::ToolStrengthSlider(EditorState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_title(new QLabel(this))
    , m_slider(new DoubleSlider(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = m_title->font();
    font.setPixelSize(12);
    font.setBold(true);
    m_title->setFont(font);
    fitTitleBox();
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.64f));
    m_title->setPalette(palette);
    m_slider->setFixedWidth(sliderWidth);
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: rgba(255,255,255,46); }"
        "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: rgba(255,255,255,184); }"
        "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0; border-radius: 8px;"
        " background: #f2f2f2; }"));
    row->addWidget(m_title);
    row->addWidget(m_slider);

    // This connection is the only path that writes to the model. refresh() sets the slider's value
    // without calling writeBoundValue().
    connect(m_slider, &DoubleSlider::valueMoved, this, &ToolStrengthSlider::writeBoundValue);
    // A change of tool, of selection, of the annotations, or of any of the eight settings
    // refreshes the title, range and value.
    for (auto signal : {&EditorState::selectedToolChanged, &EditorState::selectedAnnotationIDChanged,
                        &EditorState::annotationsChanged, &EditorState::paddingChanged,
                        &EditorState::pixelationScaleChanged, &EditorState::blurRadiusChanged,
                        &EditorState::magnificationScaleChanged, &EditorState::annotationStrokeChanged,
                        &EditorState::spotlightDimChanged, &EditorState::fillOpacityChanged,
                        &EditorState::textScaleChanged})
        connect(state, signal, this, &ToolStrengthSlider::refresh);
    // Fills the title, range, value and tooltip before any signal arrives.
    refresh();
}

bool ToolStrengthSlider::setSliderWidth(int width)
{
    // Clamps into [leastSliderWidth, sliderWidth]: 200 becomes 136, and 20 becomes 40. It returns
    // false when the slider is already fixed at that width, so callers relayout only on a real
    // change.
    width = std::clamp(width, leastSliderWidth, sliderWidth);
    if (m_slider->minimumWidth() == width && m_slider->maximumWidth() == width)
        return false;
    m_slider->setFixedWidth(width);
    return true;
}

void ToolStrengthSlider::fitTitleBox()
{
    // Every tool's title ends at the same place: the box is 54 points wide,
    // or as wide as the widest title where the font needs more.
    const QFontMetrics metrics(m_title->font());
    int width = titleWidth;
    // Every tool's title is measured, not just the active one's, so the box keeps its width when
    // the tool changes.
    for (const AnnotationTool tool : allCases<AnnotationTool>()) {
        const QString title = m_state->sliderConfiguration(tool).title;
        width = std::max(width, metrics.boundingRect(QRect(), int(m_title->alignment()), title).width());
    }
    m_title->setFixedWidth(width);
}

void ToolStrengthSlider::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The measured widths depend on the font, so a font change measures the titles again.
    if (event->type() == QEvent::FontChange)
        fitTitleBox();
}

double ToolStrengthSlider::boundValue() const
{
    // A selected ID whose annotation no longer exists falls back to the active tool's setting.
    if (const std::optional<AnnotationElement> element = m_state->annotation(m_state->selectedAnnotationID()))
        return element->strength;
    return m_state->strength(m_state->activeSliderTool());
}

void ToolStrengthSlider::writeBoundValue(double value)
{
    const std::optional<QUuid> id = m_state->selectedAnnotationID();
    // Uses the same test as boundValue(), so the slider always writes to the target it shows.
    if (id && m_state->annotation(id)) {
        m_state->updateAnnotationStrength(*id, value);
        return;
    }
    writeSetting(m_state, m_state->activeSliderTool(), value);
}

void ToolStrengthSlider::refresh()
{
    const ToolSliderConfiguration configuration = m_state->sliderConfiguration(m_state->activeSliderTool());
    m_title->setText(configuration.title);
    // The range is set before the value, so the value is placed within the new tool's range.
    m_slider->setRange(configuration.range.lowerBound, configuration.range.upperBound);
    m_slider->setValue(boundValue());
    // Escaped so the help shows as literal text, even where the tooltip would read it as rich
    // text.
    setToolTip(configuration.help.toHtmlEscaped());
}
