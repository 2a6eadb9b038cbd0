#pragma once

#include <QImage>
#include <QSizeF>

#include <memory>

// An image as the editor and the export see it: a bitmap plus a size in
// points that may be fractional and is never rounded (a framed capture of
// 1256 × 890.3 points keeps its 0.3). The bitmap has ceil(size × scale)
// pixels, scale being the capture's device-pixel ratio (1 on usual X11
// screens); drawing code works in points and places the bitmap by its point
// size.
//
// A Picture also has an identity: copies share one immutable object, and
// isSameObject() tells whether two values are that same object. Steps with
// nothing to do (no frame, no backdrop) hand back their input itself, and
// callers rely on that.
class Picture
{
public:
    // The null picture: no bitmap, size 0 × 0.
    Picture() = default;
    // A bitmap at its own device-pixel ratio: points = pixels ÷ ratio.
    explicit Picture(const QImage &bitmap);
    // A bitmap with an explicit point size (scale = pixel width ÷ point width);
    // the bitmap's own device-pixel ratio is not consulted.
    Picture(const QImage &bitmap, const QSizeF &pointSize);

    bool isNull() const;
    // The pixels, ARGB32_Premultiplied (converted once at construction).
    const QImage &bitmap() const;
    // Size in points, fractional.
    QSizeF size() const;
    qreal width() const { return size().width(); }
    qreal height() const { return size().height(); }
    // Bitmap pixels per point (horizontal axis; both axes use the same).
    qreal scale() const;
    // The bitmap's pixel size.
    QSize pixelSize() const;

    // True when every pixel is known to be opaque: the bitmap it was made
    // from has no alpha channel (screen grabs). A picture with an alpha
    // channel counts as possibly transparent, whatever its pixels hold.
    bool isOpaque() const;

    // True when both values are the very same picture object (a copy of a
    // Picture is the same object; two pictures of equal pixels are not).
    bool isSameObject(const Picture &other) const;

private:
    struct Data
    {
        QImage bitmap;
        QSizeF size;
        bool opaque = false;
    };
    std::shared_ptr<const Data> d;
};
