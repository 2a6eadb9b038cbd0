/*
 * Paints one clickable row of the classic history: a rounded plate whose opacity follows a
 * selection value between 0 and 1, a 34 × 28 thumbnail cropped to rounded corners, and the title
 * above the mode's name. setSelected moves m_selection towards 1 or 0 through SmoothAnimation;
 * both the animation's valueChanged connection and the startOrApply callback write m_selection and
 * repaint, so painting always reads the current blend.
 */
#include "overlays/ClassicCaptureHistoryRow.h"

#include "overlays/OverlayLook.h"
#include "preview/SmoothAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

ClassicCaptureHistoryRow::ClassicCaptureHistoryRow(const CaptureItem &item, bool isSelected, QWidget *parent)
    : QAbstractButton(parent), m_item(item), m_isSelected(isSelected), m_selection(isSelected ? 1 : 0),
      m_selectionAnimation(new QVariantAnimation(this))
{
    // Each animation step stores the new blend and repaints the row.
    connect(m_selectionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selection = value.toReal();
        update();
    });
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ClassicCaptureHistoryRow::setItem(const CaptureItem &item)
{
    m_item = item;
    update();
}

void ClassicCaptureHistoryRow::setSelected(bool selected, int animationMs)
{
    // A call with the unchanged state returns early, so repeated calls do not restart a running
    // animation.
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    SmoothAnimation::startOrApply(m_selectionAnimation, m_selection, selected ? 1 : 0, animationMs, [this](qreal value) {
        m_selection = value;
        update();
    });
}

qreal ClassicCaptureHistoryRow::plateOpacity() const
{
    // Linear between 0.001 unselected and 0.13 selected: halfway (0.5) gives 0.0655.
    return 0.001 + (0.13 - 0.001) * m_selection;
}

QSize ClassicCaptureHistoryRow::sizeHint() const
{
    return QSize(234, 44); // 28 high thumbnail + 8 above and below
}

void ClassicCaptureHistoryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath plate;
    plate.addRoundedRect(bounds, 16, 16);
    painter.fillPath(plate, OverlayLook::white(plateOpacity()));

    // The thumbnail is centred vertically: in the 44-high row it starts at y = 8.
    const QRectF thumb(10, (bounds.height() - 28) / 2, 34, 28);
    QPainterPath thumbShape;
    thumbShape.addRoundedRect(thumb, 8, 8);
    if (!m_item.thumbnail.isNull()) {
        painter.save();
        painter.setClipPath(thumbShape);
        // KeepAspectRatioByExpanding fills the whole box and the clip crops the rest: 1600 × 900
        // scales to about 49.8 × 28, overhanging roughly 7.9 on each side.
        const QSizeF scaled = QSizeF(m_item.thumbnail.size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(thumb.center().x() - scaled.width() / 2, thumb.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_item.thumbnail);
        painter.restore();
    }

    // The text starts 10 right of the thumbnail: 44 + 10 = 54, leaving 234 - 54 - 10 = 170 at the
    // hinted width.
    const qreal textX = thumb.right() + 10;
    const qreal textWidth = bounds.width() - textX - 10;
    const QFont titleFont = OverlayLook::font(13, QFont::Medium);
    const QFont modeFont = OverlayLook::font(11, QFont::Medium);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF modeMetrics(modeFont);
    const qreal textHeight = titleMetrics.height() + 3 + modeMetrics.height();
    // The two lines are centred as one block in the row's height.
    qreal y = (bounds.height() - textHeight) / 2;
    painter.setFont(titleFont);
    // The title brightens with the selection, from 0.82 alpha unselected to 0.94 selected.
    painter.setPen(OverlayLook::white(0.82 + (0.94 - 0.82) * m_selection));
    painter.drawText(QRectF(textX, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_item.title, Qt::ElideRight, textWidth));
    y += titleMetrics.height() + 3;
    painter.setFont(modeFont);
    painter.setPen(OverlayLook::white(0.68 * 0.6));
    painter.drawText(QRectF(textX, y, textWidth, modeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     modeMetrics.elidedText(rawValue(m_item.mode), Qt::ElideRight, textWidth));
}
