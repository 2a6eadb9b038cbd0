/*
 * Clamps rectangles into the unit square and places the magnifier's enlarged copy beside its
 * source. Each function first standardizes its input, so a rectangle dragged up or to the left has
 * a positive size. normalizedUnitRect pins the origin and then trims the size; constrainedUnitRect
 * fixes the size and then moves the origin. magnifierPopoutRect sizes the copy from the zoom
 * within a minimum and a share of the canvas. It then places the copy on a preferred side of the
 * source and clamps it onto the canvas.
 */
#include "model/UnitGeometry.h"

#include <algorithm>

namespace {
double clampValue(double v, double lo, double hi)
{
    return std::min(std::max(v, lo), hi);
}
} // namespace

namespace UnitGeometry {

QRectF standardized(const QRectF &rect)
{
    double x = rect.x();
    double y = rect.y();
    double w = rect.width();
    double h = rect.height();
    // Example: x 0.5 with width -0.2 becomes x 0.3 with width 0.2, covering the same span.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return QRectF(x, y, w, h);
}

QRectF normalizedUnitRect(const QRectF &rect, const QSizeF &minimumSize)
{
    const QRectF r = standardized(rect);
    const double x = std::min(std::max(r.x(), 0.0), 1.0);
    const double y = std::min(std::max(r.y(), 0.0), 1.0);
    // Example: x 0.98 with width 0.1 gives width min(0.1, 0.02) = 0.02, below any minimum.
    const double w = std::min(std::max(r.width(), minimumSize.width()), 1.0 - x);
    const double h = std::min(std::max(r.height(), minimumSize.height()), 1.0 - y);
    return QRectF(x, y, w, h);
}

QRectF constrainedUnitRect(const QRectF &rect, const QSizeF &minimumSize)
{
    const QRectF r = standardized(rect);
    const double w = std::min(std::max(r.width(), minimumSize.width()), 1.0);
    const double h = std::min(std::max(r.height(), minimumSize.height()), 1.0);
    // Example: x 0.98 with width 0.1 keeps width 0.1 and moves x back to 0.9.
    const double x = std::min(std::max(r.x(), 0.0), 1.0 - w);
    const double y = std::min(std::max(r.y(), 0.0), 1.0 - h);
    return QRectF(x, y, w, h);
}

} // namespace UnitGeometry

QRectF magnifierPopoutRect(const QRectF &sourceRect, const QSizeF &canvasSize, double zoom, bool flippedY)
{
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    // A source dragged up or to the left arrives with a negative size: its
    // width, height and edges are those of the standardised rectangle.
    const QRectF source = UnitGeometry::standardized(sourceRect);
    const double sw = source.width();
    const double sh = source.height();
    // NaN compares false, so it counts as "not greater than zero".
    if (!(sw > 0) || !(sh > 0) || !(W > 0) || !(H > 0))
        return sourceRect;

    const double z = clampValue(zoom, 1.4, 3.2);
    const double aspect = sw / std::max(sh, 1.0);
    double w = sw * z;
    double h = sh * z;

    // m is 18% of the shorter canvas side, held to 86..148. A copy whose longer side is below m
    // grows to m on that side, keeping its aspect. Example: a 20x10 source at zoom 2 is 40x20; on
    // a 600-point canvas m = 108, so the copy becomes 108x54.
    const double m = clampValue(std::min(W, H) * 0.18, 86, 148);
    if (std::max(w, h) < m) {
        if (aspect < 1) {
            h = m;
            w = m * aspect;
        } else {
            w = m;
            h = m / aspect;
        }
    }

    const double maxW = std::max(80.0, W * 0.56);
    const double maxH = std::max(80.0, H * 0.56);
    // One factor shrinks both sides so neither passes 56% of the canvas (at least 80). The min
    // with 1.0 means it never enlarges.
    const double s = std::min({1.0, maxW / w, maxH / h});
    w *= s;
    h *= s;

    const double g = clampValue(std::min(W, H) * 0.035, 14, 24);

    const double minX = source.x();
    const double maxX = source.x() + sw;
    const double minY = source.y();
    const double maxY = source.y() + sh;
    const double midX = minX + sw / 2;
    const double midY = minY + sh / 2;

    const double rightX = maxX + g;
    const double leftX = minX - g - w;
    // The right side is tried first when the source's centre lies in the left half. The final
    // clamp keeps the copy on the canvas even when neither side fits.
    const bool rightFirst = midX < W / 2;
    double x = rightFirst ? rightX : leftX;
    if (x < 0 || x + w > W)
        x = rightFirst ? leftX : rightX; // taken without testing whether it fits
    x = std::min(std::max(x, 0.0), std::max(0.0, W - w));

    const double belowY = maxY + g;  // larger y
    const double aboveY = minY - g - h; // smaller y
    bool largerFirst;
    // Both branches try the larger y first when the centre lies in the smaller-y half. They differ
    // only at exactly H/2, where a downward y tries the smaller y first.
    if (flippedY)
        largerFirst = midY < H / 2;
    else
        largerFirst = !(midY > H / 2);
    double y = largerFirst ? belowY : aboveY;
    if (y < 0 || y + h > H)
        y = largerFirst ? aboveY : belowY;
    y = std::min(std::max(y, 0.0), std::max(0.0, H - h));

    return QRectF(x, y, w, h);
}
