/*
 * Draws one shelf card and drives its hover action bar. The widget is larger than the card by
 * shadowMargins; cardRect maps the card into the widget and placeCard maps a card position back to
 * the widget's. Pointer enter and leave call setHovering, which runs the hover animation; each
 * animated value updates m_hoverProgress and calls layoutChildren, which slides and fades the bar.
 * setAppearance only changes how paintEvent draws the card's shadow and picture. The drag source
 * and the bar are child widgets and are not faded or scaled with it.
 */
#include "overlays/DynamicQuickCaptureShelfCard.h"

#include "overlays/QuickCaptureOverlayView.h"
#include "preview/NotchImageActionBar.h"
#include "preview/ScreenshotFileDragSource.h"
#include "preview/SmoothAnimation.h"
#include "render/ShadowPainter.h"

#include <QGraphicsOpacityEffect>
#include <cmath>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
// Shared by the shadow and the clip, so the picture's corners match the shadow's.
constexpr qreal cardRadius = 16;
}

DynamicQuickCaptureShelfCard::DynamicQuickCaptureShelfCard(const QuickCapturePreviewItem &item, const QSize &size,
                                                           Actions actions, DragStarter *dragStarter,
                                                           QWidget *parent)
    : QWidget(parent), m_item(item), m_size(size), m_hoverAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_dragSource = new ScreenshotFileDragSource(item.image, item.fileURL, actions.onDragOut, dragStarter, this);
    // Without a dragFile callback the drag source keeps whatever file it was given at
    // construction.
    if (actions.dragFile)
        m_dragSource->setFileProvider(actions.dragFile);
    m_bar = new NotchImageActionBar(actions.onCopy, actions.onCopyAndSave, actions.onEdit, actions.onDelete, this);
    // layoutChildren casts the bar's graphics effect back to this opacity effect; another effect
    // there would break that cast.
    m_bar->setGraphicsEffect(new QGraphicsOpacityEffect(m_bar));
    // The bar stays hidden until the hover progress rises above 0.
    m_bar->hide();
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toReal();
        layoutChildren();
    });
    // Sizes the widget and places the children, which therefore must already exist.
    setCardSize(size);
}

void DynamicQuickCaptureShelfCard::setItem(const QuickCapturePreviewItem &item)
{
    m_item = item;
    // Of the new record, only the image is passed on to the drag source.
    m_dragSource->setImage(item.image);
    update();
}

void DynamicQuickCaptureShelfCard::setAppearance(qreal opacity, qreal scale)
{
    // Repaints only when either value actually changes.
    if (qFuzzyCompare(m_opacity, opacity) && qFuzzyCompare(m_scale, scale))
        return;
    m_opacity = opacity;
    m_scale = scale;
    update();
}

QRect DynamicQuickCaptureShelfCard::cardRect() const
{
    return QRect(QPoint(shadowMargins.left(), shadowMargins.top()), m_size);
}

void DynamicQuickCaptureShelfCard::setCardSize(const QSize &size)
{
    m_size = size;
    // The widget grows by the shadow margins: a 240 × 160 card gives a 264 × 184 widget (12 + 12
    // across, 6 + 18 down).
    resize(size.grownBy(shadowMargins));
    layoutChildren();
    update();
}

void DynamicQuickCaptureShelfCard::placeCard(const QPoint &topLeft)
{
    // Moves the widget up-left by (12, 6), so the card itself lands on topLeft.
    move(topLeft - QPoint(shadowMargins.left(), shadowMargins.top()));
}

void DynamicQuickCaptureShelfCard::setHovering(bool hovering)
{
    // Repeated enter or leave events do not restart the animation.
    if (m_isHovering == hovering)
        return;
    m_isHovering = hovering;
    // The animation starts from the current progress, so a leave halfway through an enter reverses
    // from there.
    SmoothAnimation::start(m_hoverAnimation, m_hoverProgress, hovering ? 1 : 0, SmoothAnimation::hoverCardMs);
}

void DynamicQuickCaptureShelfCard::layoutChildren()
{
    const QRect card = cardRect();
    m_dragSource->setGeometry(card);
    // Moves up from the card's lower edge as it fades in.
    const int slide = int(std::lround((1 - m_hoverProgress) * NotchImageActionBar::barHeight));
    m_bar->setGeometry(card.left(), card.bottom() + 1 - NotchImageActionBar::barHeight + slide, card.width(),
                       NotchImageActionBar::barHeight);
    static_cast<QGraphicsOpacityEffect *>(m_bar->graphicsEffect())->setOpacity(m_hoverProgress);
    // At progress 0 the bar is hidden, so a fully faded bar takes no clicks.
    m_bar->setVisible(m_hoverProgress > 0);
}

void DynamicQuickCaptureShelfCard::paintEvent(QPaintEvent *)
{
    // A fully faded card paints nothing, shadow included.
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(cardRect());
    painter.setOpacity(m_opacity);
    // Translating to the centre, scaling, then translating back scales the card about its centre,
    // not about the widget's corner.
    painter.translate(card.center());
    painter.scale(m_scale, m_scale);
    painter.translate(-card.center());
    // The shadow falls 6 points below the card, which the 18-point bottom margin leaves room for;
    // it is drawn before the clip so that it is not cut.
    ShadowPainter::drawRoundedRectShadow(painter, ShadowSpec{QColor::fromRgbF(0, 0, 0, 0.24), 10, QPointF(0, 6)},
                                         card, cardRadius, card);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(card, cardRadius, cardRadius);
    // The clip gives the picture the card's rounded corners.
    painter.setClipPath(clip);
    // With no image only the shadow shows; otherwise the source rectangle comes from
    // QuickCaptureOverlayView::fillSourceRect for the card's size.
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
