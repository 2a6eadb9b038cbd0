#pragma once

#include "render/CaptureImageSource.h"
#include "render/ImageProcessing.h"

#include <QList>
#include <QString>

// A capture source for canvas tests: holds a picture, crops it with the
// renderer's crop like the capture store, or fails every crop on request,
// and records what was asked of it.
class FakeCaptureImageSource : public CaptureImageSource
{
public:
    explicit FakeCaptureImageSource(const Picture &image = Picture())
        : m_image(image)
    {
    }

    Picture currentImage() const override { return m_image; }
    QColor currentInsetColor() const override { return QColor(0x1A, 0x1C, 0x20); }

    void cropCurrentImage(const QRectF &unitRect) override
    {
        cropRequests.append(unitRect);
        const std::optional<Picture> cropped = failCrops || m_image.isNull()
            ? std::nullopt
            : ImageProcessing::crop(m_image, unitRect);
        if (!cropped) {
            status = QStringLiteral("Crop failed. Try a larger selection.");
            return;
        }
        status = QStringLiteral("Cropped screenshot.");
        setImage(*cropped);
    }

    QList<AnnotationElement> annotationsKeptThroughCrop(const QList<AnnotationElement> &annotations) override
    {
        keptThroughCropAsked.append(annotations);
        return keptThroughCrop;
    }

    void setImage(const Picture &image)
    {
        m_image = image;
        emit currentImageChanged();
    }

    bool failCrops = false;
    QList<QRectF> cropRequests;
    // What a successful crop keeps of the annotations it was given.
    QList<AnnotationElement> keptThroughCrop;
    QList<QList<AnnotationElement>> keptThroughCropAsked;
    QString status;

private:
    Picture m_image;
};
