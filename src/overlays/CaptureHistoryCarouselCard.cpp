#include "overlays/CaptureHistoryCarouselCard.h"

#include "overlays/HistoryNotchActionBar.h"
#include "overlays/OverlayLook.h"
#include "preview/DragStarter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CaptureHistoryCarouselCard::CaptureHistoryCarouselCard(const CaptureHistoryCarouselItem &item, DragStarter *drags,
                                                       QWidget *parent)
    : QWidget(parent), m_item(item), m_drags(drags), m_bar(new HistoryNotchActionBar(this))
{
    setFixedSize(cardWidth + 2 * margin, cardHeight + 2 * margin);
    setAttribute(Qt::WA_Hover);
    m_bar->setGeometry(margin, margin + cardHeight - HistoryNotchActionBar::barHeight, cardWidth,
                       HistoryNotchActionBar::barHeight);
    m_bar->hide();
    connect(m_bar, &HistoryNotchActionBar::openClicked, this, &CaptureHistoryCarouselCard::openRequested);
    connect(m_bar, &HistoryNotchActionBar::copyClicked, this, &CaptureHistoryCarouselCard::copyRequested);
    connect(m_bar, &HistoryNotchActionBar::removeClicked, this, &CaptureHistoryCarouselCard::removeRequested);
}

void CaptureHistoryCarouselCard::setItem(const CaptureHistoryCarouselItem &item)
{
    m_item = item;
    update();
}

void CaptureHistoryCarouselCard::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    update();
}

void CaptureHistoryCarouselCard::setHovering(bool hovering)
{
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    m_bar->setVisible(hovering);
    update();
}

bool CaptureHistoryCarouselCard::offersDrag() const
{
    return m_drags && !m_item.fileURL().isEmpty();
}

QRect CaptureHistoryCarouselCard::cardRect() const
{
    return QRect(margin, margin, cardWidth, cardHeight);
}

void CaptureHistoryCarouselCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = QRectF(cardRect());
    painter.translate(card.center());
    painter.scale(scale(), scale());
    painter.translate(-card.center());

    // The drop shadow: a few widening, fading rounded rectangles 6 below.
    const qreal shadowOpacity = m_isSelected ? 0.3 : 0.2;
    const int blur = m_isSelected ? 12 : 8;
    for (int step = blur; step > 0; step -= 2) {
        QPainterPath ring;
        ring.addRoundedRect(card.translated(0, 6).adjusted(-step / 2.0, -step / 2.0, step / 2.0, step / 2.0),
                            16 + step / 2.0, 16 + step / 2.0);
        painter.fillPath(ring, QColor::fromRgbF(0, 0, 0, shadowOpacity * 2.0 / blur));
    }

    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    painter.save();
    painter.setClipPath(shape);
    painter.fillPath(shape, QColor(0x22, 0x22, 0x22));
    const QImage image = m_item.image();
    if (!image.isNull()) {
        const QSizeF scaled = QSizeF(image.size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(card.center().x() - scaled.width() / 2, card.center().y() - scaled.height() / 2,
                                 scaled.width(), scaled.height()),
                          image);
    }
    painter.restore();

    const QString badge = m_item.badge();
    if (!badge.isEmpty()) {
        const QFont font = OverlayLook::font(10, QFont::Medium);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(badge);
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
    if (event->button() != Qt::LeftButton || !shape.contains(event->position())) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragged = false;
}

void CaptureHistoryCarouselCard::mouseMoveEvent(QMouseEvent *event)
{
    // The drag starts on the first move with the button held.
    if (!m_pressed || m_dragged || !(event->buttons() & Qt::LeftButton) || !offersDrag())
        return;
    m_dragged = true;
    m_drags->dragFile(this, m_item.fileURL(), m_item.image());
    m_pressed = false;
}

void CaptureHistoryCarouselCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && !m_dragged && event->button() == Qt::LeftButton;
    m_pressed = false;
    if (click)
        emit selectRequested();
}
