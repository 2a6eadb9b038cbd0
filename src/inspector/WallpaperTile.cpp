#include "inspector/WallpaperTile.h"

#include "canvas/ChromeLook.h"
#include "canvas/PanelDecoration.h"
#include "inspector/WallpaperThumbnails.h"
#include "render/PaintBands.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal tileRadius = 10;
constexpr qreal ringInset = 3;
constexpr qreal ringRadius = 7;
constexpr qreal ringWidth = 2;

} // namespace

WallpaperTile::WallpaperTile(const QImage &image, const QString &name, WallpaperThumbnails *thumbnails,
                             QWidget *parent)
    : QAbstractButton(parent)
    , m_image(image)
    , m_name(name)
    , m_thumbnails(thumbnails)
{
    setFixedSize(sizeHint());
    setToolTip(name.toHtmlEscaped());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    setProperty("focusRingRadius", tileRadius);
    softDepth(this, tileRadius);
}

void WallpaperTile::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void WallpaperTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void WallpaperTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), tileRadius, tileRadius);
    const QPixmap thumbnail = m_thumbnails->thumbnail(m_image, devicePixelRatioF());
    // Through the rounded clip the picture is drawn span by span: in bands,
    // so that Qt draws it at once instead of in parts on its thread pool.
    PaintBands::paint(painter, rect(), [&] {
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.drawPixmap(QRectF(rect()), thumbnail, QRectF(QPointF(0, 0), QSizeF(thumbnail.size())));
    });
    if (m_selected) {
        painter.setPen(QPen(ChromeLook::white(0.9), ringWidth));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = QRectF(rect()).adjusted(ringInset, ringInset, -ringInset, -ringInset);
        painter.drawRoundedRect(ring, ringRadius, ringRadius);
    }
}
