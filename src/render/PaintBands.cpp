#include "render/PaintBands.h"

#include "render/PointPainting.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace PaintBands {

namespace {

// Qt keeps a fill whole when it is made on one of its pool's threads (an
// export's bands are drawn there): bands would only repeat the work.
bool splitsFills()
{
    return !QThreadPool::globalInstance()->contains(QThread::currentThread());
}

} // namespace

bool movesByWholePixels(const QPainter &painter)
{
    const QTransform device = painter.deviceTransform();
    return device.type() <= QTransform::TxTranslate && device.dx() == std::round(device.dx())
        && device.dy() == std::round(device.dy());
}

void paint(QPainter &painter, const QRect &area, const std::function<void()> &paint, int rows)
{
    if (area.isEmpty())
        return;
    // The bands are cut in device pixels, so that their edges fall on whole
    // pixels under a scale too: that of the painter and that of the screen
    // (a band of 8 points at 1.5 would end in the middle of a pixel, which
    // both bands would then cover in part). Under a rotation or shear the
    // drawing is made at once.
    const QTransform world = painter.worldTransform();
    if (world.type() > QTransform::TxScale || painter.deviceTransform().type() > QTransform::TxScale
        || !splitsFills()) {
        paint();
        return;
    }
    const QRect bounds = PointPainting::toDevicePixels(painter).mapRect(QRectF(area)).toAlignedRect();
    rows = std::max(rows, 1);
    for (int top = bounds.top(); top <= bounds.bottom(); top += rows) {
        painter.save();
        PointPainting::useDevicePixels(painter);
        painter.setClipRect(QRect(bounds.left(), top, bounds.width(), std::min(rows, bounds.bottom() + 1 - top)),
                            Qt::IntersectClip);
        painter.setWorldTransform(world);
        paint();
        painter.restore();
    }
}

void paintEdges(QPainter &painter, const QRect &area, int depth, const std::function<void()> &paint)
{
    paintEdges(painter, area, depth, [&](const QRect &, Edge) { paint(); });
}

void paintEdges(QPainter &painter, const QRect &area, int depth,
                const std::function<void(const QRect &tile, Edge edge)> &paint)
{
    if (area.isEmpty())
        return;
    if (!movesByWholePixels(painter) || !splitsFills()) {
        paint(area, Edge::whole);
        return;
    }
    const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : area;
    auto tile = [&](const QRect &piece, Edge edge) {
        const QRect part = piece & area;
        if (part.isEmpty() || !part.intersects(clip))
            return;
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        paint(part, edge);
        painter.restore();
    };
    // Pieces of an edge: an antialiased line one pixel wide touches at most
    // two rows (or columns) along it, two spans per pixel along the piece.
    constexpr int edgePiece = 40;
    depth = std::max(depth, 1);
    const int left = area.left(), top = area.top(), right = area.right() + 1, bottom = area.bottom() + 1;
    // The corners, which hold the rounding; on a small area they meet.
    const int cornerWidth = std::min(depth, area.width() / 2);
    const int cornerHeight = std::min(depth, area.height() / 2);
    auto rows = [&](int x, int width, int y, int height, Edge edge) {
        for (int row = y; row < y + height; row += smallShapeRows)
            tile(QRect(x, row, width, std::min(smallShapeRows, y + height - row)), edge);
    };
    rows(left, cornerWidth, top, cornerHeight, Edge::topLeft);
    rows(right - cornerWidth, cornerWidth, top, cornerHeight, Edge::topRight);
    rows(left, cornerWidth, bottom - cornerHeight, cornerHeight, Edge::bottomLeft);
    rows(right - cornerWidth, cornerWidth, bottom - cornerHeight, cornerHeight, Edge::bottomRight);
    // The straight edges between them.
    for (int x = left + cornerWidth; x < right - cornerWidth; x += edgePiece) {
        const int width = std::min(edgePiece, right - cornerWidth - x);
        tile(QRect(x, top, width, cornerHeight), Edge::top);
        tile(QRect(x, bottom - cornerHeight, width, cornerHeight), Edge::bottom);
    }
    for (int y = top + cornerHeight; y < bottom - cornerHeight; y += edgePiece) {
        const int height = std::min(edgePiece, bottom - cornerHeight - y);
        tile(QRect(left, y, cornerWidth, height), Edge::left);
        tile(QRect(right - cornerWidth, y, cornerWidth, height), Edge::right);
    }
    // What is left inside lies deeper than `depth` from every edge, unless
    // the corners had to shrink; then it is a line or two, drawn as well.
    if (cornerWidth < depth || cornerHeight < depth) {
        const int height = bottom - top - 2 * cornerHeight;
        for (int x = left + cornerWidth; x < right - cornerWidth; x += edgePiece)
            rows(x, std::min(edgePiece, right - cornerWidth - x), top + cornerHeight, height, Edge::whole);
    }
}

} // namespace PaintBands
