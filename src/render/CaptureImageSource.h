#pragma once

#include "model/AnnotationElement.h"
#include "render/Picture.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

// The current capture as the canvas and the preview surface see it: the
// picture, the automatic inset colour, and a crop. The capture store
// implements it; tests use a small fake. Main thread only.
class CaptureImageSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The editor's current capture; null when there is none.
    virtual Picture currentImage() const = 0;
    // The automatic inset colour (0x1A1C20 until a capture is current).
    virtual QColor currentInsetColor() const = 0;
    // Crops the current capture to unitRect (fractions of its width and
    // height, origin top-left). On failure it only reports it in the status
    // line and currentImage() stays the very same Picture object.
    virtual void cropCurrentImage(const QRectF &unitRect) = 0;
    // What of `annotations` (on the picture as it was before the crop that
    // just succeeded) stays on the cropped picture, placed on it; the rest
    // belongs to the picture that was cropped. By default nothing stays.
    virtual QList<AnnotationElement> annotationsKeptThroughCrop(const QList<AnnotationElement> &annotations)
    {
        Q_UNUSED(annotations)
        return {};
    }

    // Why the current capture must not be shown now (it is still being, or
    // could not be, checked for sensitive text): a short line shown in its
    // place. Empty when it may be shown; by default always.
    virtual QString withheldText() const { return QString(); }

signals:
    void currentImageChanged();
    // withheldText() may have changed.
    void currentImageWithheldChanged();
    void currentInsetColorChanged();
};
