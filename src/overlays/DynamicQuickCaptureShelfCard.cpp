#include "overlays/DynamicQuickCaptureShelfCard.h"

#include "overlays/QuickCaptureOverlayView.h"
#include "preview/NotchImageActionBar.h"
#include "preview/ScreenshotFileDragSource.h"
#include "render/ShadowPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal cardRadius = 16;
}

DynamicQuickCaptureShelfCard::DynamicQuickCaptureShelfCard(const QuickCapturePreviewItem &item, const QSize &size,
                                                           Actions actions, DragStarter *dragStarter,
                                                           QWidget *parent)
    : QWidget(parent), m_item(item), m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_dragSource = new ScreenshotFileDragSource(item.image, item.fileURL, actions.onDragOut, dragStarter, this);
    m_bar = new NotchImageActionBar(actions.onCopy, actions.onCopyAndSave, actions.onEdit, actions.onDelete, this);
    m_bar->hide();
    setCardSize(size);
}

QRect DynamicQuickCaptureShelfCard::cardRect() const
{
    return QRect(QPoint(shadowMargins.left(), shadowMargins.top()), m_size);
}

void DynamicQuickCaptureShelfCard::setCardSize(const QSize &size)
{
    m_size = size;
    resize(size.grownBy(shadowMargins));
    layoutChildren();
    update();
}

void DynamicQuickCaptureShelfCard::placeCard(const QPoint &topLeft)
{
    move(topLeft - QPoint(shadowMargins.left(), shadowMargins.top()));
}

void DynamicQuickCaptureShelfCard::setHovering(bool hovering)
{
    if (m_isHovering == hovering)
        return;
    m_isHovering = hovering;
    m_bar->setVisible(hovering);
}

void DynamicQuickCaptureShelfCard::layoutChildren()
{
    const QRect card = cardRect();
    m_dragSource->setGeometry(card);
    m_bar->setGeometry(card.left(), card.bottom() + 1 - NotchImageActionBar::barHeight, card.width(),
                       NotchImageActionBar::barHeight);
}

void DynamicQuickCaptureShelfCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(cardRect());
    ShadowPainter::drawRoundedRectShadow(painter, ShadowSpec{QColor::fromRgbF(0, 0, 0, 0.24), 10, QPointF(0, 6)},
                                         card, cardRadius, card);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(card, cardRadius, cardRadius);
    painter.setClipPath(clip);
    if (!m_item.image.isNull())
        painter.drawImage(card, m_item.image, QuickCaptureOverlayView::fillSourceRect(QSizeF(m_item.image.size()),
                                                                                        card.size()));
}

void DynamicQuickCaptureShelfCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void DynamicQuickCaptureShelfCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}
