#pragma once

#include "render/AnnotationPainter.h"
#include "render/FeatherMask.h"
#include "render/ImageProcessing.h"
#include "render/Picture.h"

#include <QImage>
#include <QRectF>
#include <QSize>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The capture's pixels as the canvas draws them: the capture scaled to the
// image rectangle in device pixels, and its filtered copies, each computed
// once and kept while the capture and the displayed size stay the same.
// Keys: (capture identity, filter parameter, display size); setCapture()
// with another capture or size drops them all, so at most one capture's
// layers are held. Filters go through the injected ImageProcessing::Filters
// (tests count and fail them); a filter that fails is remembered as failed
// for that key and not retried on every repaint.
//
// The drawing space is the image rectangle moved to the origin, in canvas
// points; layers are `layerSize()` device pixels over it. Main thread only.
class CanvasImagery : public AnnotationImagery
{
public:
    explicit CanvasImagery(const ImageProcessing::Filters &filters = ImageProcessing::Filters::standard());

    void setFilters(const ImageProcessing::Filters &filters);
    // The capture shown over a drawing space of `size` points at `deviceScale`
    // device pixels per point. A different capture object or layer size
    // drops every cached layer.
    void setCapture(const Picture &capture, const QSizeF &size, qreal deviceScale);
    // Drops every cached layer and the capture.
    void clear();
    QSize layerSize() const { return m_layerSize; }
    // The number of cached layers and pieces (for tests of the cache's life).
    int cachedCount() const;

    void drawCapture(QPainter &painter, const QRectF &area) override;
    bool drawPixelated(QPainter &painter, const QRectF &area, qreal cell) override;
    bool drawBlurred(QPainter &painter, const QRectF &area, qreal radius, BlurUnit unit) override;
    bool drawFeathered(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal radius) override;
    std::optional<Picture> cropped(const QRectF &unitRect) override;
    Picture capture() const override { return m_capture; }
    void drawPicture(QPainter &painter, const Picture &picture, const QRectF &target) override;
    // Keeps each drawing (shadowed pop-outs, stamps, the selection's
    // handles) as device pixels and puts it down again for the same key;
    // the drawing moves in whole device pixels.
    void drawCached(QPainter &painter, const QByteArray &key, const QRectF &bounds,
                    const std::function<void(QPainter &)> &paint) override;

private:
    // Draws `layer` (layerSize() pixels over the drawing space) under `area`.
    void drawLayer(QPainter &painter, const QImage &layer, const QRectF &area) const;
    const QImage &scaledCapture();
    const QImage *pixelatedLayer(qreal cell);
    const QImage *blurredLayer(qreal sigma);
    // A rounded rectangle's alpha (`size` and `cornerRadius` in device
    // pixels, grown by the blur's reach on every side), blurred by `sigma`
    // device pixels.
    const FeatherMask &featherMask(const QSizeF &size, qreal cornerRadius, qreal sigma, int reach);

    ImageProcessing::Filters m_filters;
    Picture m_capture;
    QSizeF m_size;
    qreal m_deviceScale = 1;
    QSize m_layerSize;
    QImage m_scaled;
    // Filtered layers by parameter, least recently used first; a null image
    // marks a filter that failed. A few are kept (a strength slider dragged
    // through many values would otherwise keep one full layer per value).
    struct FilteredLayer
    {
        qreal parameter;
        QImage image;
    };
    using FilteredLayers = std::vector<FilteredLayer>;
    static const QImage *lookUp(FilteredLayers &layers, qreal parameter, const std::function<QImage()> &compute);
    FilteredLayers m_pixelated;
    FilteredLayers m_blurred;
    struct Mask
    {
        QSizeF size;
        qreal cornerRadius;
        qreal sigma;
        FeatherMask mask;
    };
    std::vector<Mask> m_masks;
    std::optional<std::pair<QRectF, std::optional<Picture>>> m_crop;
    // The last pop-out image, keyed by its source picture and pixel size.
    struct ScaledPiece
    {
        Picture source;
        QSize size;
        QImage image;
    };
    std::optional<ScaledPiece> m_piece;
    struct Drawing
    {
        QByteArray key;
        qreal scale;
        QSize size;
        QPointF phase;  // where the bounds began inside their first device pixel
        QImage image;
    };
    std::vector<Drawing> m_drawings;
};
