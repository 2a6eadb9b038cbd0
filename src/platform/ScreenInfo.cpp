#include "platform/ScreenInfo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

QList<ScreenDescription> QtScreenInfo::screens() const
{
    const QString declared = qEnvironmentVariable("VELMORAX_SCREEN_TOP_INSET");
    QList<ScreenDescription> result;
    for (QScreen *screen : QGuiApplication::screens()) {
        ScreenDescription d;
        d.name = screen->name();
        d.frame = QRectF(screen->geometry());
        d.visibleFrame = QRectF(screen->availableGeometry());
        d.devicePixelRatio = screen->devicePixelRatio();
        d.safeAreaTop = declared.isEmpty() ? 0 : declaredTopInset(declared, d.name);
        result.append(d);
    }
    return result;
}

QPointF QtScreenInfo::pointer() const
{
    return QPointF(QCursor::pos());
}

int QtScreenInfo::mainScreenIndex() const
{
    const QList<QScreen *> all = QGuiApplication::screens();
    if (QWindow *focus = QGuiApplication::focusWindow()) {
        const int index = all.indexOf(focus->screen());
        if (index >= 0)
            return index;
    }
    return primaryScreenIndex();
}

int QtScreenInfo::primaryScreenIndex() const
{
    const QList<QScreen *> all = QGuiApplication::screens();
    if (all.isEmpty())
        return -1;
    const int index = all.indexOf(QGuiApplication::primaryScreen());
    return index >= 0 ? index : 0;
}

qreal QtScreenInfo::declaredTopInset(const QString &value, const QString &screenName)
{
    QString number = value.trimmed();
    const int colon = number.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        if (number.left(colon) != screenName)
            return 0;
        number = number.mid(colon + 1);
    }
    bool ok = false;
    const double inset = number.toDouble(&ok);
    if (!ok || !std::isfinite(inset) || inset < 0)
        return 0;
    return inset;
}
