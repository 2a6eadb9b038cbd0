#include "editor/TopEditorBar.h"

#include "canvas/IconButtonStyle.h"
#include "canvas/LocalTestButtonStyle.h"
#include "canvas/PanelDecoration.h"
#include "canvas/StyledButton.h"
#include "capture/CaptureStore.h"
#include "editor/CaptureActions.h"
#include "editor/ExportControls.h"
#include "editor/SidewaysStrip.h"
#include "editor/SymbolButton.h"
#include "editor/TimerCaptureMenu.h"
#include "editor/DoubleSlider.h"
#include "editor/ToolStrengthSlider.h"
#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "platform/SettingsOpener.h"

#include <QEvent>

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The capture group's padding at its ends.
constexpr int captureGroupPadding = 7;

QFont boldFont(const QFont &base, int pixelSize)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

} // namespace

QString TopEditorBar::instruction(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::cursor:
        return QStringLiteral("Select a tool, then drag on the screenshot.");
    case AnnotationTool::crop:
        return QStringLiteral("Drag the crop area. Release to crop the screenshot.");
    case AnnotationTool::smartRedact:
        return QStringLiteral("Click Smart Redact to detect sensitive text, or drag to redact manually.");
    case AnnotationTool::text:
        return QStringLiteral("Drag where text should appear.");
    case AnnotationTool::pixelate:
        return QStringLiteral("Drag over confidential information to pixelate it.");
    case AnnotationTool::magnify:
        return QStringLiteral("Drag over the detail to lift it into a magnified popout.");
    case AnnotationTool::spotlight:
        return QStringLiteral("Drag an area to keep bright while dimming the rest.");
    case AnnotationTool::cursorStamp:
        return QStringLiteral("Drag where the cleaned cursor should appear.");
    case AnnotationTool::highlighter:
        return QStringLiteral("Drag across the area you want to highlight.");
    default:
        return QStringLiteral("Drag on the screenshot to add ") + rawValue(tool).toLower() + QLatin1Char('.');
    }
}

TopEditorBar::TopEditorBar(EditorState *state, CaptureStore *store, CaptureActions *actions,
                           SettingsOpener *settings, SmartRedact smartRedact, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_store(store)
    , m_actions(actions)
    , m_settings(settings)
    , m_smartRedact(std::move(smartRedact))
{
    // Its fill covers the whole bar: nothing under it is drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(18, 7, 18, 8);
    rows->setSpacing(8);

    // Row 1.
    auto *row1 = new QHBoxLayout;
    m_row1 = row1;
    row1->setSpacing(10);
    rows->addLayout(row1);

    QList<QWidget *> captures;
    for (const CaptureMode mode : CaptureModes::toolbarModes()) {
        if (mode == CaptureMode::timer) {
            m_timer = new TimerCaptureMenu(store, actions);
            captures.append(m_timer);
            continue;
        }
        auto *button = new StyledButton(IconButtonStyle{});
        button->setSymbol(symbol(mode));
        button->setToolTip(rawValue(mode).toHtmlEscaped());
        connect(button, &QAbstractButton::clicked, this, [this, mode] { m_actions->capture(mode); });
        m_captureButtons.insert(mode, button);
        captures.append(button);
    }

    auto *caption = new QLabel(QStringLiteral("Local test"));
    m_caption = caption;
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(boldFont(font(), 11));
    caption->setContentsMargins(2, 0, 0, 0);
    QPalette captionPalette = caption->palette();
    captionPalette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.48f));
    caption->setPalette(captionPalette);
    const auto localButton = [this](const QString &text, const QString &symbol, const QString &help) {
        auto *button = new StyledButton(LocalTestButtonStyle{});
        button->setText(text);
        button->setSymbol(symbol);
        button->setFont(boldFont(font(), 12));
        button->setFixedHeight(32);
        button->setToolTip(help);
        return button;
    };
    m_preview = localButton(QStringLiteral("Preview"), QStringLiteral("camera.viewfinder"),
                            QStringLiteral("Show simulated screenshot notch preview"));
    m_history = localButton(QStringLiteral("History"), QStringLiteral("photo.stack"),
                            QStringLiteral("Open simulated notch history"));
    connect(m_preview, &QAbstractButton::clicked, this, [this] { m_actions->simulateLocalCapture(); });
    connect(m_history, &QAbstractButton::clicked, this, [this] { m_actions->simulateLocalHistoryPopup(); });

    const auto editButton = [](const QString &symbol, const QString &help) {
        auto *button = new StyledButton(IconButtonStyle{});
        button->setSymbol(symbol);
        button->setToolTip(help);
        return button;
    };
    m_undo = editButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo annotation"));
    m_clear = editButton(QStringLiteral("trash"), QStringLiteral("Clear annotations"));
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_state->undoAnnotation(); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_state->clearAnnotations(); });

    m_slider = new ToolStrengthSlider(state);

    m_stripContent = new QWidget;
    m_stripContent->setAttribute(Qt::WA_TranslucentBackground);
    auto *stripRow = new QHBoxLayout(m_stripContent);
    // The strength slider ends the row: room after it for the keyboard's
    // ring, which the row's end would otherwise cut.
    stripRow->setContentsMargins(0, 0, 4, 0);
    stripRow->setSpacing(10);
    stripRow->addWidget(group(captures, 6, captureGroupPadding));
    stripRow->addWidget(group({caption, m_preview, m_history}, 6, 8));
    stripRow->addWidget(group({m_undo, m_clear}, 4, 7));
    stripRow->addWidget(m_slider);
    stripRow->addStretch(1);
    m_strip = new SidewaysStrip(this);
    m_strip->setWidget(m_stripContent);
    m_stripButtons = captures;
    m_stripButtons << m_undo << m_clear;
    // The "Local test" caption and the slider's title are stops too: a text
    // the strip's edge would cut is not drawn, as a button is not. The
    // slider's title and its bar come into view one after the other where
    // the strip cannot show both.
    m_strip->setStops(QList<QWidget *>(captures) << caption << m_preview << m_history << m_undo << m_clear
                                                 << m_slider->titleLabel() << m_slider->slider());
    m_stripContent->setAutoFillBackground(false);
    m_strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_strip->setFixedHeight(m_stripContent->sizeHint().height());
    row1->addWidget(m_strip, 1);
    // At least 12 points before the gear; any width the strip does not need
    // goes here, so the gear and the export controls keep to the trailing edge.
    row1->addSpacing(12);
    row1->addStretch(1);

    auto *gear = new SymbolButton(QStringLiteral("gearshape"), 16, QSize(38, 32));
    gear->setToolTip(QStringLiteral("Settings"));
    glassPanel(gear, 16, true);
    connect(gear, &QAbstractButton::clicked, this, [this] {
        if (m_settings)
            m_settings->openSettings();
    });
    m_settingsButton = gear;
    row1->addWidget(gear);

    m_export = new ExportControls(state, store);
    row1->addWidget(m_export);

    // Row 2: the tool strip.
    auto *toolContent = new QWidget;
    toolContent->setAttribute(Qt::WA_TranslucentBackground);
    auto *toolRow = new QHBoxLayout(toolContent);
    toolRow->setContentsMargins(7, 6, 7, 6);
    toolRow->setSpacing(4);
    for (const AnnotationTool tool : AnnotationTools::toolbarTools()) {
        IconButtonStyle style;
        style.width = 118;
        auto *button = new StyledButton(style);
        button->setSymbol(symbol(tool));
        button->setText(rawValue(tool));
        button->setFont(boldFont(font(), 12));
        button->setToolTip(rawValue(tool).toHtmlEscaped());
        connect(button, &QAbstractButton::clicked, this, [this, tool] { chooseTool(tool); });
        m_toolButtons.insert(tool, button);
        toolRow->addWidget(button);
    }
    toolRow->addStretch(1);
    m_tools = new SidewaysStrip(this);
    m_tools->setWidget(toolContent);
    m_tools->setStops(QList<QWidget *>(m_toolButtons.cbegin(), m_toolButtons.cend()));
    toolContent->setAutoFillBackground(false);
    m_tools->setFixedHeight(50);
    glassPanel(m_tools, 24, true);
    rows->addWidget(m_tools);

    connect(state, &EditorState::selectedToolChanged, this, &TopEditorBar::refreshSelection);
    connect(store, &CaptureStore::isCapturingChanged, this, &TopEditorBar::refreshSelection);
    refreshSelection();
}

QWidget *TopEditorBar::firstControl() const
{
    const CaptureMode first = CaptureModes::toolbarModes().constFirst();
    return first == CaptureMode::timer ? static_cast<QWidget *>(m_timer) : m_captureButtons.value(first);
}

QWidget *TopEditorBar::group(const QList<QWidget *> &children, int spacing, int horizontalPadding)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(horizontalPadding, 6, horizontalPadding, 6);
    row->setSpacing(spacing);
    for (QWidget *child : children)
        row->addWidget(child, 0, Qt::AlignVCenter);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    glassPanel(box, 24, true);
    return box;
}

void TopEditorBar::chooseTool(AnnotationTool tool)
{
    m_state->selectTool(tool);
    if (tool == AnnotationTool::smartRedact) {
        if (m_smartRedact)
            m_smartRedact(m_state);
        else
            m_store->smartRedact(m_state);
    } else {
        m_store->setStatus(instruction(tool));
    }
}

void TopEditorBar::refreshSelection()
{
    for (auto it = m_toolButtons.cbegin(); it != m_toolButtons.cend(); ++it)
        it.value()->setSelected(m_state->selectedTool() == it.key());
    m_captureButtons.value(CaptureMode::area)->setSelected(m_store->isCapturing());
}

int TopEditorBar::trailingWidth(bool least) const
{
    // The bar's margins, the row's spacing after the strip, the 12 points
    // before the gear, the gear, the spacing and the export controls.
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    return margins.left() + margins.right() + m_row1->spacing() + 12 + m_settingsButton->sizeHint().width()
        + m_row1->spacing() + (least ? m_export->steadyLeastWidth() : m_export->sizeHint().width());
}

QSize TopEditorBar::minimumSizeHint() const
{
    // The strip keeps room for its chevrons and its widest button, so each
    // button comes into view whole (in a strip that narrow the local test
    // buttons show their symbols only, narrower than the capture buttons);
    // the strength slider, wider, is stepped through where the bar is
    // narrower than it.
    return QSize(trailingWidth(true) + stripLeast(), sizeHint().height());
}

int TopEditorBar::stripLeast() const
{
    int widest = 0;
    for (const QWidget *button : m_stripButtons)
        widest = std::max(widest, button->sizeHint().width());
    return SidewaysStrip::widthShowing(widest);
}

void TopEditorBar::resizeEvent(QResizeEvent *event)
{
    fitStrip();
    QWidget::resizeEvent(event);
}

bool TopEditorBar::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The export controls and the gear ask for other widths once they are
    // polished, and the save button with another format's name: the strip
    // makes room for them again.
    if (event->type() == QEvent::LayoutRequest && trailingWidth() != m_fittedTrailing) {
        fitStrip();
        updateGeometry();
    }
    return handled;
}

void TopEditorBar::fitStrip()
{
    // The export controls and the gear keep their widths and the 12 points
    // before the gear; the strip takes what is left, at most its groups'
    // width, and the rest of the row goes to the space before the gear.
    // Where that leaves the strip less than its least, the save button's
    // name gives way first, down to its least width.
    m_fittedTrailing = trailingWidth();
    const int room = std::min(std::max(width() - m_fittedTrailing, stripLeast()), width() - trailingWidth(true));
    // When the groups do not fit with their labels, the local test group
    // shows its two buttons by their symbols alone (their help texts stay),
    // so the strength slider stays in view at common widths.
    setCompactLocalTest(false);
    if (m_stripContent->sizeHint().width() > room)
        setCompactLocalTest(true);
    // The strength slider is no wider than what the strip shows between its
    // chevrons, so a slider the keyboard moves to shows whole.
    const int shown = m_stripContent->sizeHint().width() > room ? room - SidewaysStrip::widthShowing(0)
                                                                : ToolStrengthSlider::sliderWidth;
    if (m_slider->setSliderWidth(shown)) {
        m_slider->layout()->invalidate();
        m_slider->updateGeometry();
        m_stripContent->layout()->invalidate();
        m_stripContent->layout()->activate();
    }
    m_strip->setFixedWidth(std::max(0, std::min(m_stripContent->sizeHint().width(), room)));
    // The row is laid out anew at once: laid out with the strip's old
    // width, it would squeeze the save button until the posted request.
    if (layout())
        layout()->activate();
}

void TopEditorBar::setCompactLocalTest(bool compact)
{
    if (m_caption->isHidden() == compact)
        return;
    m_caption->setVisible(!compact);
    m_preview->setText(compact ? QString() : QStringLiteral("Preview"));
    m_history->setText(compact ? QString() : QStringLiteral("History"));
    // The layouts keep their items' sizes: tell every level up to the strip.
    for (QWidget *w : {static_cast<QWidget *>(m_preview), static_cast<QWidget *>(m_history)})
        w->updateGeometry();
    for (QWidget *w = m_preview->parentWidget(); w && w != m_stripContent; w = w->parentWidget()) {
        if (w->layout())
            w->layout()->invalidate();
        w->updateGeometry();
    }
    m_stripContent->layout()->invalidate();
    m_stripContent->layout()->activate();
}

void TopEditorBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colorFromHex(0x17181A));
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), QColor::fromRgbF(1, 1, 1, 0.07f));
}
