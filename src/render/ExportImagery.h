#pragma once

#include "render/AnnotationPainter.h"
#include "render/ImageProcessing.h"

// The export's capture pixels for the annotation painter: filters computed
// over the bitmap region an element needs (cut to what the painter's clip
// lets through), drawn back where they came from, in register with the
// capture wherever the painter's transform puts it.
class ExportImagery : public AnnotationImagery
{
public:
    ExportImagery(const Picture &image, const ImageProcessing::Filters &filters);

    void drawCapture(QPainter &painter, const QRectF &area) override;
    bool drawPixelated(QPainter &painter, const QRectF &area, qreal cell) override;
    bool drawBlurred(QPainter &painter, const QRectF &area, qreal radius, BlurUnit unit) override;
    std::optional<Picture> cropped(const QRectF &unitRect) override;
    Picture capture() const override;
    void drawPicture(QPainter &painter, const Picture &picture, const QRectF &target) override;

private:
    const Picture &m_image;
    const ImageProcessing::Filters &m_filters;
};
