#include "canvas/DashedOutline.h"

#include "render/Pens.h"
#include "render/PointPainting.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace DashedOutline {

namespace {

constexpr qreal kPi = 3.14159265358979323846;

// One of the outline's eight pieces: a straight side from `from` to `to`, or
// a quarter of the ellipse in `ellipse` from `startAngle` through `sweep`
// degrees (the angles of QPainterPath::arcTo).
struct Piece
{
    bool arc = false;
    QPointF from;
    QPointF to;
    QRectF ellipse;
    qreal startAngle = 0;
    qreal sweep = 0;
    qreal length = 0;
};

Piece side(const QPointF &from, const QPointF &to)
{
    return Piece{false, from, to, QRectF(), 0, 0, QLineF(from, to).length()};
}

Piece corner(const QRectF &ellipse, qreal startAngle)
{
    // A quarter of the ellipse's perimeter (Ramanujan's approximation; exact
    // for a circle).
    const qreal a = ellipse.width() / 2, b = ellipse.height() / 2;
    const qreal quarter = kPi / 4 * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
    return Piece{true, QPointF(), QPointF(), ellipse, startAngle, -90, quarter};
}

// The pieces in the order the rounded-rectangle path runs.
std::array<Piece, 8> piecesOf(const QRectF &r, qreal rx, qreal ry)
{
    const qreal l = r.left(), t = r.top(), ri = r.right(), b = r.bottom();
    return {corner(QRectF(l, t, 2 * rx, 2 * ry), 180),
            side(QPointF(l + rx, t), QPointF(ri - rx, t)),
            corner(QRectF(ri - 2 * rx, t, 2 * rx, 2 * ry), 90),
            side(QPointF(ri, t + ry), QPointF(ri, b - ry)),
            corner(QRectF(ri - 2 * rx, b - 2 * ry, 2 * rx, 2 * ry), 0),
            side(QPointF(ri - rx, b), QPointF(l + rx, b)),
            corner(QRectF(l, b - 2 * ry, 2 * rx, 2 * ry), 270),
            side(QPointF(l, b - ry), QPointF(l, t + ry))};
}

} // namespace

void draw(QPainter &painter, const QRectF &rect, qreal cornerRadius, const QColor &color, qreal width, qreal on,
          qreal off)
{
    const QRectF r = rect.normalized();
    if (r.isEmpty() || !(on > 0) || !(off >= 0) || !std::isfinite(on + off) || !(width > 0))
        return;
    const qreal radius = std::isfinite(cornerRadius) && cornerRadius > 0 ? cornerRadius : 0;
    const std::array<Piece, 8> pieces = piecesOf(r, std::min(radius, r.width() / 2), std::min(radius, r.height() / 2));
    qreal perimeter = 0;
    for (const Piece &piece : pieces)
        perimeter += piece.length;
    if (!std::isfinite(perimeter) || perimeter / (on + off) > 1e6)
        return;

    painter.setPen(Pens::stroke(color, width, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // Dashes wholly outside what the painter can still paint are left out
    // (a shadow's band, a partial repaint).
    const QRectF reachable = PointPainting::toDevicePixels(painter)
                                 .inverted()
                                 .mapRect(QRectF(PointPainting::paintableBounds(painter)))
                                 .adjusted(-width - 1, -width - 1, width + 1, width + 1);
    for (qreal start = 0; start < perimeter; start += on + off) {
        const qreal end = std::min(start + on, perimeter);
        // The pieces the dash covers, as one path unless it lies on a
        // single straight side.
        QPainterPath dash;
        QLineF straight;
        int covered = 0;
        qreal at = 0;
        for (const Piece &piece : pieces) {
            const qreal from = std::max(start, at), to = std::min(end, at + piece.length);
            if (from < to && piece.length > 0) {
                const qreal t0 = (from - at) / piece.length, t1 = (to - at) / piece.length;
                if (piece.arc) {
                    const qreal angle = piece.startAngle + piece.sweep * t0;
                    if (covered == 0)
                        dash.arcMoveTo(piece.ellipse, angle);
                    dash.arcTo(piece.ellipse, angle, piece.sweep * (t1 - t0));
                    straight = QLineF();
                } else {
                    const QLineF line(piece.from, piece.to);
                    straight = QLineF(line.pointAt(t0), line.pointAt(t1));
                    if (covered == 0)
                        dash.moveTo(straight.p1());
                    dash.lineTo(straight.p2());
                }
                ++covered;
            }
            at += piece.length;
            if (at >= end)
                break;
        }
        if (covered == 1 && !straight.isNull()) {
            // The sides run along the axes: the dash is the rectangle the
            // pen sweeps along it.
            const QRectF swept = QRectF(straight.p1(), straight.p2()).normalized();
            const QRectF filled = straight.dy() == 0 ? swept.adjusted(0, -width / 2, 0, width / 2)
                                                     : swept.adjusted(-width / 2, 0, width / 2, 0);
            if (filled.intersects(reachable))
                painter.fillRect(filled, color);
        } else if (covered > 0 && dash.controlPointRect().intersects(reachable)) {
            painter.drawPath(dash);
        }
    }
}

} // namespace DashedOutline
