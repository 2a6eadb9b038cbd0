/*
 * Builds fonts, plain-text labels and relative-age strings for the overlays from sizes, weights,
 * colours and a count of seconds.
 */
#include "overlays/OverlayLook.h"

#include <QLabel>

namespace OverlayLook {

QFont font(int points, QFont::Weight weight)
{
    QFont result;
    // A pixel size, so the size is in logical pixels whatever the screen's resolution.
    result.setPixelSize(points);
    result.setWeight(weight);
    return result;
}

QLabel *label(const QString &text, int points, QFont::Weight weight, const QColor &color)
{
    auto *result = new QLabel(text);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font(points, weight));
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    return result;
}

QString relativeAge(qint64 secondsAgo)
{
    auto ago = [](qint64 count, const char *unit) {
        return QString::number(count) + QLatin1Char(' ') + QLatin1String(unit) + (count == 1 ? "" : "s")
               + QStringLiteral(" ago");
    };
    // Integer division rounds down: 7199 s gives 7199 / 3600 = 1 and reads "1 hour ago"; any
    // negative count reads "now".
    if (secondsAgo < 1)
        return QStringLiteral("now");
    if (secondsAgo < 60)
        return ago(secondsAgo, "second");
    if (secondsAgo < 3600)
        return ago(secondsAgo / 60, "minute");
    if (secondsAgo < 86400)
        return ago(secondsAgo / 3600, "hour");
    return ago(secondsAgo / 86400, "day");
}

} // namespace OverlayLook
