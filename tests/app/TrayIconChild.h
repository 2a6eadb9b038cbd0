#pragma once

// The tray icon suites' side of tray_icon_child: starting it at a scale, and
// reading its checked icon off the screen.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

namespace trayiconchild {

// Starts tray_icon_child (TRAY_ICON_CHILD) at `scale` on the X server.
inline void start(QProcess &child, const QString &scale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(TRAY_ICON_CHILD), {});
}

// Empty when `area` shows the child's icon as a square `side` pixels wide in
// its middle (its clear top row and the rest of the area the tray's colour,
// red on the icon's right and bottom edges, checked inside); otherwise the
// first pixel that differs.
inline QString iconFault(const QImage &area, int side, QRgb tray)
{
    if (area.isNull())
        return QStringLiteral("the slot could not be read");
    const QRect icon(QPoint((area.width() - side) / 2, (area.height() - side) / 2), QSize(side, side));
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const int ix = x - icon.x();
            const int iy = y - icon.y();
            const QRgb expected = !icon.contains(x, y) || iy == 0 ? tray | 0xff000000u
                : ix == side - 1 || iy == side - 1                ? qRgb(220, 20, 20)
                : (ix + iy) % 2                                    ? qRgb(30, 60, 200)
                                                                   : qRgb(230, 200, 40);
            const QRgb seen = area.pixel(x, y) | 0xff000000u;
            if (seen != expected) {
                return QStringLiteral("%1x%2 area, icon %3 px: pixel %4,%5 is #%6, not #%7")
                    .arg(area.width())
                    .arg(area.height())
                    .arg(side)
                    .arg(x)
                    .arg(y)
                    .arg(seen & 0xffffffu, 6, 16, QLatin1Char('0'))
                    .arg(expected & 0xffffffu, 6, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

} // namespace trayiconchild
