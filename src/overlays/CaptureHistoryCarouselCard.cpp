/*
 * A carousel card widget that turns three animated values, each 0 … 1 (selection, hover,
 * presence), into its drawing, the action bar's place and the card's scale. setSelected,
 * setHovering, appear and disappear start animations through SmoothAnimation::startOrApply. Their
 * value callbacks land in setSelection, setHover and setPresence, which store the value and
 * repaint. paintEvent and the carousel then read the values through scale(), the shadow getters
 * and topEdgeOffset(). Mouse handling is a small state machine: a left press inside the rounded
 * card arms m_pressed, the first move with the button held starts a file drag, and a release with
 * no drag emits selectRequested. disappear keeps its callback in m_onGone and runs it once, when
 * the presence animation ends at 0 or at once for a zero duration.
 */
#include "overlays/CaptureHistoryCarouselCard.h"

#include "overlays/HistoryNotchActionBar.h"
#include "overlays/OverlayLook.h"
#include "preview/SmoothAnimation.h"
#include "preview/DragStarter.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

qreal mix(qreal from, qreal to, qreal t)
{
    // Linear blend: t 0 gives from, t 1 gives to, and t 0.5 of 0.96 and 1 gives 0.98.
    return from + (to - from) * t;
}

} // namespace

CaptureHistoryCarouselCard::CaptureHistoryCarouselCard(const CaptureHistoryCarouselItem &item, DragStarter *drags,
                                                       QWidget *parent)
    : QWidget(parent), m_item(item), m_drags(drags), m_bar(new HistoryNotchActionBar(this)),
      m_barOpacity(new QGraphicsOpacityEffect(m_bar)), m_selectionAnimation(new QVariantAnimation(this)),
      m_hoverAnimation(new QVariantAnimation(this)), m_presenceAnimation(new QVariantAnimation(this))
{
    // The widget is 160 × 127: the 132 × 99 card plus a 14-pixel margin on every side.
    setFixedSize(cardWidth + 2 * margin, cardHeight + 2 * margin);
    setAttribute(Qt::WA_Hover);
    m_barOpacity->setOpacity(0);
    m_bar->setGraphicsEffect(m_barOpacity);
    // Puts the bar at its hidden place, with its top on the card's bottom edge, before it is ever
    // shown.
    setHover(0);
    m_bar->hide();
    connect(m_bar, &HistoryNotchActionBar::openClicked, this, &CaptureHistoryCarouselCard::openRequested);
    connect(m_bar, &HistoryNotchActionBar::copyClicked, this, &CaptureHistoryCarouselCard::copyRequested);
    connect(m_bar, &HistoryNotchActionBar::removeClicked, this, &CaptureHistoryCarouselCard::removeRequested);
    connect(m_selectionAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setSelection(value.toReal()); });
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setHover(value.toReal()); });
    connect(m_presenceAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPresence(value.toReal()); });
    // Runs the removal callback only when the animation ended with the card gone. It is moved out
    // and cleared before the call, so it runs once, even if the callback touches the card again.
    connect(m_presenceAnimation, &QVariantAnimation::finished, this, [this] {
        if (m_presence <= 0 && m_onGone) {
            auto done = std::move(m_onGone);
            m_onGone = nullptr;
            done();
        }
    });
}

void CaptureHistoryCarouselCard::setItem(const CaptureHistoryCarouselItem &item)
{
    m_item = item;
    update();
}

void CaptureHistoryCarouselCard::setSelected(bool selected, int animationMs)
{
    // Repeated calls with the same state restart nothing, so an animation in flight is not cut
    // short.
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    SmoothAnimation::startOrApply(m_selectionAnimation, m_selection, selected ? 1 : 0, animationMs,
                          [this](qreal value) { setSelection(value); });
}

void CaptureHistoryCarouselCard::setHovering(bool hovering)
{
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    // The bar is shown before the fade-in starts. Hiding it is left to setHover, once the value
    // reaches 0 and the pointer is still away.
    if (hovering)
        m_bar->show();
    SmoothAnimation::startOrApply(m_hoverAnimation, m_hover, hovering ? 1 : 0, SmoothAnimation::hoverCardMs,
                          [this](qreal value) { setHover(value); });
    // The carousel's notice listens to this, so it changes in the same step as the bar.
    emit hoveringChanged();
}

void CaptureHistoryCarouselCard::appear(int msecs)
{
    // Drops any pending removal callback, so a card that comes back before its removal ends is not
    // deleted by it.
    m_onGone = nullptr;
    setPresence(0);
    SmoothAnimation::startOrApply(m_presenceAnimation, 0, 1, msecs, [this](qreal value) { setPresence(value); });
}

void CaptureHistoryCarouselCard::disappear(int msecs, std::function<void()> done)
{
    // A leaving card takes no more clicks and shows no bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar->hide();
    m_onGone = std::move(done);
    // Starts from the current presence, so a card removed halfway through its insertion fades out
    // from where it is, not from fully present.
    SmoothAnimation::startOrApply(m_presenceAnimation, m_presence, 0, msecs, [this](qreal value) { setPresence(value); });
    // For a zero duration the callback is run here, right away, instead of waiting for the
    // animation's finished signal.
    if (msecs <= 0 && m_onGone) {
        auto gone = std::move(m_onGone);
        m_onGone = nullptr;
        gone();
    }
}

void CaptureHistoryCarouselCard::setSelection(qreal value)
{
    m_selection = value;
    update();
}

void CaptureHistoryCarouselCard::setHover(qreal value)
{
    m_hover = value;
    // The bar rises from below the card's bottom edge while it fades in.
    const int restingTop = margin + cardHeight - HistoryNotchActionBar::barHeight;
    // At value 0 the bar's top is at margin + cardHeight (113), just below the card's bottom edge.
    // At 1 it is barHeight higher, so its lower edge lies on the card's bottom edge; values in
    // between slide it linearly.
    m_bar->setGeometry(margin, restingTop + qRound((1 - value) * HistoryNotchActionBar::barHeight), cardWidth,
                       HistoryNotchActionBar::barHeight);
    m_barOpacity->setOpacity(std::clamp<qreal>(value, 0, 1));
    // The bar is hidden only at the end of a fade-out. A value of 0 while the pointer is back
    // leaves it in place.
    if (value <= 0 && !m_isHovering)
        m_bar->hide();
    update();
}

void CaptureHistoryCarouselCard::setPresence(qreal value)
{
    m_presence = value;
    update();
    // The carousel re-places the card on each step, because its vertical place depends on
    // topEdgeOffset().
    emit presenceChanged();
}

qreal CaptureHistoryCarouselCard::scale() const
{
    // The selection factor and the presence factor multiply. Selected and present gives 1.025.
    // Unselected and gone gives 0.96. Selected at presence 0.5 gives 1.025 × 0.98 ≈ 1.0045.
    return mix(1, selectedScale, m_selection) * mix(insertionScale, 1, m_presence);
}

qreal CaptureHistoryCarouselCard::shadowOpacity() const
{
    // The shadow darkens from 0.2 to 0.3 and widens from 8 to 12 as the card becomes selected.
    return mix(0.2, 0.3, m_selection);
}

qreal CaptureHistoryCarouselCard::shadowRadius() const
{
    return mix(8, 12, m_selection);
}

qreal CaptureHistoryCarouselCard::topEdgeOffset() const
{
    // Presence 0 puts the card a full card height (99) above its place, and 0.5 puts it 49.5
    // above.
    return (1 - m_presence) * cardHeight;
}

bool CaptureHistoryCarouselCard::offersDrag() const
{
    // Only the entry's own file is checked here. A drag file provider can still turn the drag into
    // nothing when it starts.
    return m_drags && !m_item.fileURL().isEmpty();
}

QRect CaptureHistoryCarouselCard::cardRect() const
{
    return QRect(margin, margin, cardWidth, cardHeight);
}

QRectF CaptureHistoryCarouselCard::placeholderArea() const
{
    // Below the badge's place, clear of the rounded corners.
    return QRectF(cardRect()).adjusted(12, 30, -12, -8);
}

QFont CaptureHistoryCarouselCard::placeholderFont() const
{
    // The largest of 11, 10 and 9 points in which the words fit the area.
    const QRectF area = placeholderArea();
    const QString text = placeholder();
    QFont font;
    // Tries 11, 10 and 9 points in order and stops at the first that fits. When none fits, the
    // loop ends with the 9-point font, so the words may then overflow the area.
    for (int size : {11, 10, 9}) {
        font = OverlayLook::font(size, QFont::Medium);
        const QRectF needed = QFontMetricsF(font).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text);
        if (needed.height() <= area.height() && needed.width() <= area.width())
            break;
    }
    return font;
}

qreal CaptureHistoryCarouselCard::placeholderOpacity() const
{
    // Gone before the bar's first pixel shows.
    return m_hover > 0 ? 0 : 1;
}

void CaptureHistoryCarouselCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Presence fades the whole card, including its shadow and badge.
    painter.setOpacity(std::clamp<qreal>(m_presence, 0, 1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = QRectF(cardRect());
    // Scales about the card's centre, so the enlargement and the insertion shrink keep the card
    // centred in its margin.
    painter.translate(card.center());
    painter.scale(scale(), scale());
    painter.translate(-card.center());

    // The drop shadow: a few widening, fading rounded rectangles 6 below.
    const qreal opacity = shadowOpacity();
    const qreal blur = shadowRadius();
    const int rings = 5;
    // Widest ring first. The five rings overlap, so the shadow is darkest near the card. With blur
    // 8 the spreads run 4, 3.2, 2.4, 1.6 and 0.8, each filled at opacity / 5 (0.04 when
    // unselected).
    for (int ring = rings; ring > 0; --ring) {
        const qreal spread = blur / 2 * ring / rings;
        QPainterPath path;
        path.addRoundedRect(card.translated(0, 6).adjusted(-spread, -spread, spread, spread), 16 + spread,
                            16 + spread);
        painter.fillPath(path, QColor::fromRgbF(0, 0, 0, opacity / rings));
    }

    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    painter.save();
    // Clipping to the rounded shape crops the image and the placeholder to the card's corners.
    painter.setClipPath(shape);
    painter.fillPath(shape, QColor(0x22, 0x22, 0x22));
    const QImage image = m_item.image();
    if (!image.isNull()) {
        // Fills the card and crops the overflow. A 1600 × 900 picture scales to 176 × 99 and loses
        // 22 pixels on each side.
        const QSizeF scaled = QSizeF(image.size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(card.center().x() - scaled.width() / 2, card.center().y() - scaled.height() / 2,
                                 scaled.width(), scaled.height()),
                          image);
    } else if (const QString text = placeholder(); !text.isEmpty() && placeholderOpacity() > 0) {
        // Multiplies into the presence opacity. The restore below undoes it, so the badge is not
        // dimmed with the words.
        painter.setOpacity(painter.opacity() * placeholderOpacity());
        painter.setFont(placeholderFont());
        painter.setPen(OverlayLook::white(0.62));
        painter.drawText(placeholderArea(), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    // The badge is drawn after the restore: unclipped, at full presence opacity, and on top of the
    // picture.
    painter.restore();

    const QString badge = m_item.badge();
    if (!badge.isEmpty()) {
        const QFont font = OverlayLook::font(10, QFont::Medium);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(badge);
        // A 20-high pill 7 in from the card's top-left corner, with 7 of padding on each side of
        // the text; a radius of 10 makes its ends fully round.
        const QRectF capsule(card.left() + 7, card.top() + 7, textWidth + 14, 20);
        QPainterPath pill;
        pill.addRoundedRect(capsule, 10, 10);
        painter.fillPath(pill, QColor::fromRgbF(0, 0, 0, 0.4));
        painter.setFont(font);
        painter.setPen(OverlayLook::white(0.86));
        painter.drawText(capsule, Qt::AlignCenter, badge);
    }
}

void CaptureHistoryCarouselCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void CaptureHistoryCarouselCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void CaptureHistoryCarouselCard::mousePressEvent(QMouseEvent *event)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(cardRect()), 16, 16);
    // Presses in the shadow margin or outside the rounded corners are ignored, so they pass to the
    // parent, and only the left button counts.
    if (event->button() != Qt::LeftButton || !shape.contains(event->position())) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // Each new press clears the drag flag from an earlier drag.
    m_dragged = false;
}

void CaptureHistoryCarouselCard::mouseMoveEvent(QMouseEvent *event)
{
    // The drag starts on the first move with the button held.
    if (!m_pressed || m_dragged || !(event->buttons() & Qt::LeftButton) || !offersDrag())
        return;
    m_dragged = true;
    // With no provider the entry's own file is used. An empty URL marks the drag as done but
    // starts nothing.
    const QUrl file = m_dragFileProvider ? m_dragFileProvider(m_item) : m_item.fileURL();
    if (!file.isEmpty())
        m_drags->dragFile(this, file, m_item.image());
    // m_dragged stays set, so the release that ends this gesture does not count as a click.
    m_pressed = false;
}

void CaptureHistoryCarouselCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a left press inside the card and no drag in between. Any release disarms the
    // press.
    const bool click = m_pressed && !m_dragged && event->button() == Qt::LeftButton;
    m_pressed = false;
    if (click)
        emit selectRequested();
}
