#include "canvas/BackdropBlur.h"

#include "render/PaintBands.h"
#include "render/PixelFilters.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <cstring>

BackdropBlur::BackdropBlur(qreal sigma)
    : m_sigma(sigma)
{
}

QRegion BackdropBlur::copyFresh(Backdrop &backdrop, const QImage &target, const QRect &source)
{
    const QImage fresh = target.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (fresh.isNull())
        return {};
    const QRect place = source.translated(-backdrop.pixels.topLeft());
    const bool known = QRegion(source).subtracted(backdrop.known).isEmpty();
    const auto rowBytes = std::size_t(place.width()) * sizeof(QRgb);
    int firstChanged = -1, lastChanged = -1;
    for (int y = 0; y < place.height(); ++y) {
        uchar *row = backdrop.image.scanLine(place.top() + y) + std::size_t(place.left()) * sizeof(QRgb);
        const uchar *freshRow = fresh.constScanLine(y);
        if (known && std::memcmp(row, freshRow, rowBytes) == 0)
            continue;
        std::memcpy(row, freshRow, rowBytes);
        if (firstChanged < 0)
            firstChanged = y;
        lastChanged = y;
    }
    backdrop.known += source;
    if (firstChanged < 0)
        return {};
    return QRegion(source.left(), source.top() + firstChanged, source.width(), lastChanged - firstChanged + 1);
}

BackdropBlur::Result BackdropBlur::paint(QPainter &painter, QWidget &widget, const QRegion &region,
                                         const QPainterPath &shape)
{
    const QTransform toDevice = painter.deviceTransform();
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || toDevice.type() > QTransform::TxScale)
        return Result::unavailable;
    const QRect pixels = toDevice.mapRect(QRectF(widget.rect())).toAlignedRect();
    if (pixels.isEmpty())
        return Result::unavailable;

    // Painting into the window: the backdrop kept from earlier paints.
    // Rendering into another picture: one made for this paint alone.
    QBackingStore *store = widget.window()->backingStore();
    const bool onWindow = store && store->paintDevice() == device;
    Backdrop single;
    Backdrop &backdrop = onWindow ? m_onWindow : single;
    {
        // The picture being painted: a window's backing store or an image
        // (the device itself), or a raster pixmap (its image, shared). Only
        // read, and let go of before anything more is drawn on it.
        QImage sharedPixmapImage;
        const QImage *target = nullptr;
        if (device->devType() == QInternal::Image) {
            target = static_cast<const QImage *>(device);
        } else if (device->devType() == QInternal::Pixmap) {
            sharedPixmapImage = static_cast<const QPixmap *>(device)->toImage();
            target = &sharedPixmapImage;
        }
        if (!target || target->isNull())
            return Result::unavailable;

        // The same pixels at the same place (an image's cache key changes
        // with every paint that begins on it).
        const Backdrop::Device where{target->constBits(), target->size()};
        if (where != backdrop.device || pixels != backdrop.pixels || backdrop.image.isNull()) {
            backdrop = Backdrop{QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied), pixels, where, {}, false};
            if (backdrop.image.isNull())
                return Result::unavailable;
            backdrop.image.fill(Qt::transparent);
        }
        // Where this paint event repaints, what lies under the widget has
        // just been painted; elsewhere the device shows the widget itself.
        QRegion changed;
        for (const QRect &rect : region) {
            const QRect source = toDevice.mapRect(QRectF(rect)).toAlignedRect() & pixels & target->rect();
            if (!source.isEmpty())
                changed += copyFresh(backdrop, *target, source);
        }

        const QRegion unknown = QRegion(pixels & target->rect()).subtracted(backdrop.known);
        if (onWindow && !unknown.isEmpty() && !backdrop.repaintAsked) {
            backdrop.repaintAsked = true;
            widget.update();
            return Result::incomplete;
        }
        // A change shows in the blur as far as the blur reaches around it,
        // also where Qt does not repaint the widget now: that part follows
        // on the next paint (where nothing has changed, so it stops there).
        if (onWindow && !changed.isEmpty()) {
            const int reach = PixelFilters::blurReach(m_sigma * std::abs(toDevice.m11()));
            QRegion spread;
            for (const QRect &rect : changed)
                spread += rect.adjusted(-reach, -reach, reach, reach) & pixels;
            const QTransform toWidget = toDevice.inverted();
            for (const QRect &rect : spread)
                widget.update(QRegion(toWidget.mapRect(QRectF(rect)).toAlignedRect()).subtracted(region));
        }
        // Still unknown after a whole repaint: parts the window never
        // paints, left transparent.
    }

    const QRect needed =
        (toDevice.mapRect(QRectF(region.boundingRect())).toAlignedRect() & pixels).translated(-pixels.topLeft());
    const qreal scale = std::abs(toDevice.m11());
    QImage piece = PixelFilters::gaussianBlur(backdrop.image, m_sigma * scale, needed);
    if (piece.isNull())
        return Result::unavailable;

    // The shape's edge: the blurred piece keeps the coverage the shape has
    // there, so the material drawn over it meets what lies beside the panel
    // as smoothly as it would without a backdrop.
    const QPainterPath deviceShape = (toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top())).map(shape);
    if (m_mask.size() != pixels.size() || m_maskShape != deviceShape) {
        m_mask = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        if (m_mask.isNull())
            return Result::unavailable;
        m_mask.fill(Qt::transparent);
        QPainter maskPainter(&m_mask);
        maskPainter.setRenderHint(QPainter::Antialiasing, true);
        PaintBands::paint(maskPainter, m_mask.rect(), [&] { maskPainter.fillPath(deviceShape, Qt::black); },
                          PaintBands::surfaceRows);
        m_maskShape = deviceShape;
    }
    {
        QPainter cut(&piece);
        cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        cut.drawImage(QPoint(0, 0), m_mask, needed);
    }

    // Drawn in device pixels, one to one.
    painter.save();
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    painter.drawImage(needed.topLeft() + pixels.topLeft(), piece);
    painter.restore();
    return Result::drawn;
}
