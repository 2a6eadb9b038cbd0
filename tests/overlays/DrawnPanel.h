#pragma once

// Where a floating panel is drawn on a real X screen over a plain white
// background, for the suites that check a panel's drawn edges against the
// place the program gives it.

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QString>

#include <algorithm>

namespace drawnpanel {

// What the screen shows in `area` (global coordinates), composited.
inline QImage screenPixels(const QRect &area)
{
    QApplication::sync();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The box, in global coordinates, of the pixels in `area` that a panel draws
// over white: its dark material, the notch shell, a picture. The light rims,
// the antialiased fringe less than half covered and the shadows a compositor
// shows around a panel (at most about 45 % black) stay out. Empty when
// nothing is drawn there.
inline QRect drawnBox(const QRect &area)
{
    const QImage pixels = screenPixels(area);
    QRect box;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb p = line[x];
            if (std::min({qRed(p), qGreen(p), qBlue(p)}) < 100)
                box |= QRect(area.x() + x, area.y() + y, 1, 1);
        }
    }
    return box;
}

// How `drawn` stands off `placed` on the given edges (and, when `centred`,
// in its horizontal centre) by more than one pixel, in words; empty when it
// stands where it was placed.
inline QString offBy(const QRect &drawn, const QRect &placed, Qt::Edges edges, bool centred)
{
    QStringList off;
    const auto check = [&off](const char *what, int is, int should) {
        if (qAbs(is - should) > 1)
            off << QStringLiteral("%1 at %2 instead of %3").arg(QLatin1String(what)).arg(is).arg(should);
    };
    // Edges as lines between pixels: a box of one pixel has its left edge at
    // x and its right edge at x + 1.
    if (edges & Qt::TopEdge)
        check("top", drawn.top(), placed.top());
    if (edges & Qt::BottomEdge)
        check("bottom", drawn.bottom() + 1, placed.bottom() + 1);
    if (edges & Qt::LeftEdge)
        check("left", drawn.left(), placed.left());
    if (edges & Qt::RightEdge)
        check("right", drawn.right() + 1, placed.right() + 1);
    if (centred)
        check("horizontal centre", (drawn.left() + drawn.right() + 1) / 2, (placed.left() + placed.right() + 1) / 2);
    if (off.isEmpty())
        return {};
    return QStringLiteral("drawn at (%1, %2) %3 x %4, placed at (%5, %6) %7 x %8: %9")
        .arg(drawn.x())
        .arg(drawn.y())
        .arg(drawn.width())
        .arg(drawn.height())
        .arg(placed.x())
        .arg(placed.y())
        .arg(placed.width())
        .arg(placed.height())
        .arg(off.join(QStringLiteral(", ")));
}

} // namespace drawnpanel
