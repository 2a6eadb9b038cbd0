#pragma once

#include <QImage>
#include <QRect>
#include <QSizeF>

#include <vector>

// The soft-edged mask of a rounded rectangle: the rectangle's coverage
// (antialiased, white on transparent) blurred by PixelFilters::gaussianBlur.
// The canvas shows a blur patch through it, so the patch fades out over the
// blur's reach.
//
// The rectangle of `size` pixels lies at (margin, margin) of a transparent
// mask of ceil(width) + 2 × margin by ceil(height) + 2 × margin pixels
// (ARGB32 premultiplied). A long side is not blurred whole: the mask of a
// shorter rectangle with the same corners and the same sub-pixel extent is
// blurred, and its straight middle column (row) stands for the columns
// (rows) left out. Away from the corners every column of a rounded
// rectangle's mask is the same, and so is every blurred column whose blur
// reaches only such columns, so the mask has exactly the pixels of blurring
// the whole rectangle, at a cost that grows with the sides, not the area.
// Only the short mask is kept; the whole one's pixels are made for the
// parts asked for, and its inside, where every pixel is fully covered, need
// not be made at all.
class FeatherMask
{
public:
    // A rectangle of the mask made one way: copied from the short mask, its
    // middle column or row repeated, or one value throughout.
    struct Piece
    {
        QRect area;
        // Every pixel fully covered (the mask leaves what it is put on as
        // it is there).
        bool opaque = false;
    };

    FeatherMask() = default;

    // Null when there is nothing to mask or no memory for it.
    static FeatherMask roundedRect(const QSizeF &size, qreal cornerRadius, qreal sigma, int margin);
    // The same mask with the whole rectangle blurred, as one image (the
    // reference the short form is held against).
    static QImage roundedRectWhole(const QSizeF &size, qreal cornerRadius, qreal sigma, int margin);

    bool isNull() const { return m_short.isNull(); }
    // The whole mask's size.
    QSize size() const { return m_size; }
    qsizetype sizeInBytes() const { return m_short.sizeInBytes(); }
    // Up to nine pieces covering the whole mask once.
    std::vector<Piece> pieces() const;
    // The whole mask's pixels under `area` (cut to the mask).
    QImage image(const QRect &area) const;
    QImage toImage() const { return image(QRect(QPoint(0, 0), m_size)); }

private:
    // One axis: the whole mask's pixel i comes from the short mask's pixel
    // i up to `middle`, from `middle` for the `removed` pixels after it, and
    // from i − removed beyond.
    struct Axis
    {
        int full = 0;
        int removed = 0;
        int middle = 0;
        int sourceOf(int i) const;
    };
    static Axis axisOf(qreal length, qreal cornerRadius, int margin, int reach);

    QImage m_short;
    Axis m_x;
    Axis m_y;
    QSize m_size;
};
