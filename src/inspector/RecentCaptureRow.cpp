/*
 * Draws one capture-history entry as a clickable button: a cropped, rounded thumbnail at the left
 * and two text lines beside it, each cut to the room left. Size hints, elision and painting share
 * the same constants and fonts, so the width sizeHint asks for lets both texts show whole. A text
 * with less room than its least width is dropped rather than drawn without its first letter.
 */
#include "inspector/RecentCaptureRow.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedLabel.h"
#include "canvas/PanelDecoration.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal padding = 7;
constexpr qreal thumbnailWidth = 46;
constexpr qreal thumbnailHeight = 32;
constexpr qreal spacing = 10;
constexpr qreal lineSpacing = 2;

} // namespace

RecentCaptureRow::RecentCaptureRow(const CaptureItem &item, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Restore this capture"));
    setAccessibleName(item.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    glassPanel(this, 11, true);
}

QFont RecentCaptureRow::titleFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont RecentCaptureRow::modeFont() const
{
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    return f;
}

QRectF RecentCaptureRow::thumbnailFrame()
{
    return QRectF(padding, padding, thumbnailWidth, thumbnailHeight);
}

QRectF RecentCaptureRow::fillRect(const QSizeF &imageSize, const QRectF &frame)
{
    // A null, empty or NaN size gives the frame itself instead of a division by zero.
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0))
        return frame;
    // The larger ratio covers the frame on both axes. Example: a 100 × 50 image in the 46 × 32
    // frame at (7, 7) scales by max(0.46, 0.64) = 0.64 to 64 × 32, placed at (−2, 7), so 9 points
    // spill past each side and are clipped.
    const qreal scale = std::max(frame.width() / imageSize.width(), frame.height() / imageSize.height());
    const QSizeF size = imageSize * scale;
    return QRectF(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(),
                  size.height());
}

QSize RecentCaptureRow::sizeHint() const
{
    const qreal textHeight = QFontMetricsF(titleFont()).height() + lineSpacing + QFontMetricsF(modeFont()).height();
    // The row is at least the thumbnail's 32 plus 7 above and below, 46 points, and it is taller
    // only when the two text lines need more.
    const qreal height = 2 * padding + std::max(thumbnailHeight, textHeight);
    const qreal textWidth = std::max(QFontMetricsF(titleFont()).horizontalAdvance(m_item.title),
                                     QFontMetricsF(modeFont()).horizontalAdvance(rawValue(m_item.mode)));
    return QSize(int(std::ceil(2 * padding + thumbnailWidth + spacing + textWidth)), int(std::ceil(height)));
}

QSize RecentCaptureRow::minimumSizeHint() const
{
    // The texts' first letter stays in view beside the thumbnail.
    const int least = std::max(ElidedLabel::leastWidth(titleFont(), m_item.title),
                               ElidedLabel::leastWidth(modeFont(), rawValue(m_item.mode)));
    // 70 points of padding, thumbnail and spacing plus the wider text's least width, never above
    // the natural width.
    return QSize(std::min(int(std::ceil(2 * padding + thumbnailWidth + spacing)) + least, sizeHint().width()),
                 sizeHint().height());
}

qreal RecentCaptureRow::textRoom() const
{
    // The room is the width less 70: 53 for the padded thumbnail, 10 of spacing and 7 of trailing
    // padding. A 200-wide row gives 130, and any width under 70 gives 0.
    return std::max<qreal>(0, width() - padding - (thumbnailFrame().right() + spacing));
}

QString RecentCaptureRow::shownTitle() const
{
    // Without room for a letter, the thumbnail shows alone.
    if (textRoom() < ElidedLabel::leastWidth(titleFont(), m_item.title))
        return QString();
    return ElidedLabel::elide(titleFont(), m_item.title, textRoom());
}

QString RecentCaptureRow::shownMode() const
{
    if (textRoom() < ElidedLabel::leastWidth(modeFont(), rawValue(m_item.mode)))
        return QString();
    return ElidedLabel::elide(modeFont(), rawValue(m_item.mode), textRoom());
}

void RecentCaptureRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The thumbnail is centred vertically when the row is taller than 46; at 46 the offset is 0.
    const QRectF frame = thumbnailFrame().translated(0, (height() - 2 * padding - thumbnailHeight) / 2);
    QPainterPath clip;
    clip.addRoundedRect(frame, 8, 8);
    painter.save();
    painter.setClipPath(clip);
    if (!m_item.thumbnail.isNull())
        painter.drawImage(fillRect(m_item.thumbnail.size(), frame), m_item.thumbnail);
    painter.restore();

    const QFont title = titleFont();
    const QFont mode = modeFont();
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF modeMetrics(mode);
    const qreal left = frame.right() + spacing;
    const qreal width = textRoom();
    const qreal textHeight = titleMetrics.height() + lineSpacing + modeMetrics.height();
    const qreal top = (height() - textHeight) / 2;
    painter.setFont(title);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shownTitle());
    painter.setFont(mode);
    painter.setPen(ChromeLook::white(0.45));
    painter.drawText(QRectF(left, top + titleMetrics.height() + lineSpacing, width, modeMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shownMode());
}
