#include "capture/SimulatedCapture.h"

#include "render/Typeface.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace SimulatedCapture {

namespace {

constexpr qreal imageWidth = 1440;
constexpr qreal imageHeight = 920;

QColor rgb(qreal r, qreal g, qreal b, qreal a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor white(qreal a)
{
    return rgb(1, 1, 1, a);
}

// The drawing was laid out with the origin at the bottom-left; this places a
// rectangle given that way on the image.
QRectF flipped(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(x, imageHeight - y - h, w, h);
}

void roundedRect(QPainter &p, const QRectF &rect, qreal radius, const QColor &fill, const QColor &stroke = QColor(),
                 qreal strokeWidth = 0)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, fill);
    if (stroke.isValid()) {
        QPen pen(stroke, strokeWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::FlatCap);
        p.strokePath(path, pen);
    }
}

// Text whose line box has its lower-left corner at (x, y), bottom-left based.
void text(QPainter &p, const QString &s, qreal x, qreal y, qreal size, QFont::Weight weight, const QColor &colour)
{
    const QSizeF box = Typeface::measure(s, size, weight, p.device());
    p.setPen(colour);
    Typeface::draw(p, QRectF(x, imageHeight - y - box.height(), box.width(), box.height()), s, size, weight);
}

} // namespace

QImage image(int index, CaptureMode mode)
{
    QImage out(int(imageWidth), int(imageHeight), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF whole(0, 0, imageWidth, imageHeight);
    p.fillRect(whole, rgb(0.08, 0.085, 0.095));

    // The gradient runs along the angle, counter-clockwise from the x axis
    // with y up (so y is negated here), and spans the image's extent along it.
    const qreal angle = (index * 11.0 + 18.0) * M_PI / 180.0;
    const QPointF direction(std::cos(angle), -std::sin(angle));
    const qreal extent = std::abs(imageWidth * direction.x()) + std::abs(imageHeight * direction.y());
    const QPointF centre = whole.center();
    QLinearGradient gradient(centre - direction * (extent / 2), centre + direction * (extent / 2));
    gradient.setColorAt(0.0, rgb(0.95, 0.34, 0.16));
    gradient.setColorAt(0.5, rgb(0.12, 0.40, 0.62));
    gradient.setColorAt(1.0, rgb(0.06, 0.07, 0.09));
    p.fillRect(whole, gradient);

    roundedRect(p, flipped(180, 150, 1080, 620), 34, white(0.13), white(0.16), 2);

    const QColor accents[3] = {rgb(0.92, 0.58, 0.28), rgb(0.27, 0.55, 0.77), rgb(0.84, 0.28, 0.46)};
    for (int i = 0; i < 3; ++i) {
        const int accent = ((i + index) % 3 + 3) % 3;
        roundedRect(p, flipped(250 + 310 * i, 278, 250, 360), 28, accents[accent], white(0.28), 1.4);
        roundedRect(p, flipped(280 + 310 * i, 316, 190, 284), 18, white(0.2));
    }

    text(p, QStringLiteral("Velmorax local preview"), 250, 690, 42, QFont::DemiBold, Qt::white);
    text(p, rawValue(mode) + QStringLiteral(" simulation ") + QString::number(index), 252, 656, 22, QFont::Medium,
         white(0.7));
    p.end();
    return out;
}

} // namespace SimulatedCapture
