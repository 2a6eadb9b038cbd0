/*
 * Lays out and paints the guide panel's content at a fixed 560 × 118. A horizontal row holds a
 * round Back button, an up-arrow symbol, and a column with the instruction line above the drag
 * tile, all on a nearly opaque rounded card. The button and text colours derive from the palette's
 * WindowText and are recomputed on every palette change. The Back button reaches its owner only
 * through the onClose callback, which may be empty.
 */
#include "settings/ScreenRecordingPermissionGuideView.h"

#include "canvas/SymbolIcon.h"
#include "model/ColorHex.h"
#include "settings/VelmoraxAppDragTileView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int guideWidth = 560;
constexpr int guideHeight = 118;
constexpr qreal cornerRadius = 18;

// Replaces only the alpha, as a fraction from 0 to 1, and keeps the colour's RGB.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

ScreenRecordingPermissionGuideView::ScreenRecordingPermissionGuideView(const BundleLocator &bundle,
                                                                       const BundleInfo &info,
                                                                       std::function<void()> onClose,
                                                                       QWidget *parent)
    : QWidget(parent), m_onClose(std::move(onClose))
{
    // Equal to the guide's windowSize, so the view fills the panel exactly.
    setFixedSize(guideWidth, guideHeight);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(14);

    auto *back = new QToolButton(this);
    back->setFixedSize(32, 32);
    back->setIconSize(QSize(13, 13));
    back->setToolTip(QStringLiteral("Back to Velmorax"));
    // The hosting panel is created unable to become key, so the button takes no focus either.
    back->setFocusPolicy(Qt::NoFocus);
    back->setProperty("symbolName", QStringLiteral("chevron.left"));
    // An empty onClose is allowed; the click then does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    m_back = back;
    row->addWidget(back, 0, Qt::AlignVCenter);

    m_arrow = new QLabel(this);
    m_arrow->setFixedWidth(30);
    m_arrow->setAlignment(Qt::AlignCenter);
    // Drawn once in the system blue at the device pixel ratio in effect now; applyPalette leaves
    // the arrow alone.
    m_arrow->setPixmap(SymbolIcon::pixmap(QStringLiteral("arrow.up"), 27, StandardColor::blue(), devicePixelRatioF()));
    m_arrow->setProperty("symbolName", QStringLiteral("arrow.up"));
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    column->setContentsMargins(0, 0, 0, 0);
    m_instruction = new QLabel(QStringLiteral("Add Velmorax to Screen Recording, then turn it on"), this);
    m_instruction->setTextFormat(Qt::PlainText);
    m_instruction->setWordWrap(false);
    QFont font = m_instruction->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    m_instruction->setFont(font);
    column->addWidget(m_instruction);
    m_tile = new VelmoraxAppDragTileView(bundle, info, this);
    // The tile gets the width left after the margins (18 + 18), the button (32), the arrow (30)
    // and the two row gaps (14 + 14): 560 - 126 = 434.
    m_tile->setFixedSize(guideWidth - 18 - 18 - 32 - 30 - 14 - 14, 43);
    column->addWidget(m_tile);
    row->addLayout(column);
    row->setAlignment(column, Qt::AlignVCenter);

    // Colours are set here once, and again by changeEvent on each palette change.
    applyPalette();
}

void ScreenRecordingPermissionGuideView::applyPalette()
{
    const QColor primary = palette().color(QPalette::WindowText);
    m_back->setIcon(SymbolIcon::icon(QStringLiteral("chevron.left"), withAlpha(primary, 0.72)));
    const QColor circle = withAlpha(primary, 0.08);
    // The style sheet takes an integer alpha from 0 to 255, so the 0.08 circle becomes about 20.
    m_back->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 16px; background: rgba(%1,%2,%3,%4); }")
                              .arg(circle.red()).arg(circle.green()).arg(circle.blue()).arg(circle.alpha()));
    // Only the instruction's own palette changes; the view's palette, from which primary is read,
    // stays as it is.
    QPalette textPalette = m_instruction->palette();
    textPalette.setColor(QPalette::WindowText, withAlpha(primary, 0.84));
    m_instruction->setPalette(textPalette);
}

void ScreenRecordingPermissionGuideView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only a palette change re-derives the colours; other change events just pass through
    // QWidget's handling.
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

void ScreenRecordingPermissionGuideView::paintEvent(QPaintEvent *)
{
    // The panel is transparent: this rounded card is what the user sees. No
    // backdrop blur exists here, so the thin material is the window colour,
    // nearly opaque.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel antialiased border fully inside the widget rather
    // than clipped at its edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(withAlpha(palette().color(QPalette::Window), 0.94));
    painter.setPen(QPen(withAlpha(palette().color(QPalette::WindowText), 0.08), 1));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
}
