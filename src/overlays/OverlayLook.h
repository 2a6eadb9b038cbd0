#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

// Small helpers the history and launcher views share: the system font at a
// size in points (one point is one logical pixel here), white at an opacity
// (the overlays' dark look), and the relative age of a capture.
namespace OverlayLook {
QFont font(int points, QFont::Weight weight);
inline QColor white(qreal opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}
// A plain-text label in font and colour.
QLabel *label(const QString &text, int points, QFont::Weight weight, const QColor &color);
// "now", "1 minute ago", "5 hours ago", "2 days ago" … for a date secondsAgo
// in the past (a date in the future reads "now").
QString relativeAge(qint64 secondsAgo);
} // namespace OverlayLook
