#pragma once

#include "app/KeyboardFocusFrame.h"
#include "canvas/ChromeLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <functional>

// What a keyboard user sees at a stop of the Tab key: the control has the
// focus, wears the chrome's focus ring, whole on all four sides and only
// once, and shows whole where it stands (in a scroll area's view), where a
// click on its middle reaches it.
namespace KeyboardStops {

inline QRect placeIn(const QWidget *root, const QWidget *widget)
{
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

inline bool isRingColour(const QColor &c)
{
    const QColor ring = ChromeLook::focusRing();
    return std::abs(c.red() - ring.red()) < 40 && std::abs(c.green() - ring.green()) < 40
        && std::abs(c.blue() - ring.blue()) < 40;
}

// The sides of `control` round which the ring is missing: on each side, the
// middle third of the band four points wide just outside it must show the
// ring on at least half of its lines.
inline QStringList ringGaps(QWidget *window, QWidget *control)
{
    const QRect place = placeIn(window, control);
    const QRect around = place.adjusted(-6, -6, 6, 6);
    const QImage picture = window->grab(around).toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = picture.devicePixelRatio();
    const auto ringAt = [&](int x, int y) {
        const QPoint p = QPointF((x - around.left()) * ratio, (y - around.top()) * ratio).toPoint();
        return picture.rect().contains(p) && isRingColour(picture.pixelColor(p));
    };
    const int h3 = place.height() / 3;
    const int w3 = place.width() / 3;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = place.top() + h3; y <= place.bottom() - h3; ++y) {
        bool l = false, r = false;
        for (int d = 1; d <= 4; ++d) {
            l = l || ringAt(place.left() - d, y);
            r = r || ringAt(place.right() + d, y);
        }
        left += l;
        right += r;
    }
    for (int x = place.left() + w3; x <= place.right() - w3; ++x) {
        bool t = false, b = false;
        for (int d = 1; d <= 4; ++d) {
            t = t || ringAt(x, place.top() - d);
            b = b || ringAt(x, place.bottom() + d);
        }
        top += t;
        bottom += b;
    }
    const int rows = place.height() - 2 * h3;
    const int columns = place.width() - 2 * w3;
    QStringList gaps;
    if (2 * left < rows)
        gaps << QStringLiteral("left");
    if (2 * right < rows)
        gaps << QStringLiteral("right");
    if (2 * top < columns)
        gaps << QStringLiteral("top");
    if (2 * bottom < columns)
        gaps << QStringLiteral("bottom");
    return gaps;
}

// Presses Tab in `window` until `matches` holds for the focused widget;
// that widget, or null.
inline QWidget *tabTo(QWidget *window, const std::function<bool(QWidget *)> &matches)
{
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        if (QWidget *focus = QApplication::focusWidget(); focus && matches(focus))
            return focus;
    }
    return nullptr;
}

// The faults of the stop at `control` in `window`, whose view (a scroll
// area's viewport, or the window) it must show whole in, its ring too; none
// when all is well. With VELMORAX_SHOTS set, the stop is saved there.
inline QStringList faultsOfStop(QWidget *window, QWidget *view, QWidget *control)
{
    const auto *frame = qApp->findChild<KeyboardFocusFrame *>(QString(), Qt::FindDirectChildrenOnly);
    QString label = control->accessibleName();
    if (auto *button = qobject_cast<QAbstractButton *>(control); button && label.isEmpty())
        label = button->text();
    if (label.isEmpty())
        label = control->toolTip();
    const QString name = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(control->metaObject()->className()), label);
    QStringList faults;
    if (QApplication::focusWidget() != control)
        faults << name + QStringLiteral(": not focused");
    if (!frame || frame->ringed() != control)
        faults << name + QStringLiteral(": not ringed");
    const QRect place = placeIn(window, control);
    const QRect withRing = place.adjusted(-3, -3, 3, 3);
    if (!placeIn(window, view).contains(withRing) || !window->rect().contains(withRing))
        faults << name + QStringLiteral(": not whole in view");
    for (QWidget *w = control->parentWidget(); w && w != view && w != window; w = w->parentWidget()) {
        if (!placeIn(window, w).contains(place))
            faults << name + QStringLiteral(": cut by its %1").arg(QString::fromLatin1(w->metaObject()->className()));
    }
    QWidget *hit = window->childAt(place.center());
    if (hit != control && !control->isAncestorOf(hit))
        faults << name + QStringLiteral(": a click on its middle does not reach it");
    const QStringList gaps = ringGaps(window, control);
    if (!gaps.isEmpty())
        faults << name + QStringLiteral(": ring missing at its ") + gaps.join(QStringLiteral(", "));
    // One ring, round the control: none inside it (a button or check box has
    // no blue of its own; a tile's picture may), clear of the corners the
    // round ring cuts.
    if (qobject_cast<QCheckBox *>(control) || control->inherits("GlassButton")) {
        const QImage inside = window->grab(place.adjusted(6, 4, -6, -4)).toImage();
        int pixels = 0;
        for (int y = 0; y < inside.height(); ++y) {
            for (int x = 0; x < inside.width(); ++x)
                pixels += isRingColour(inside.pixelColor(x, y));
        }
        if (pixels > 4)
            faults << name + QStringLiteral(": a second ring inside it (%1 pixels)").arg(pixels);
    }
    if (const QString dir = qEnvironmentVariable("VELMORAX_SHOTS"); !dir.isEmpty()) {
        static int shot = 0;
        window->grab(place.adjusted(-14, -14, 14, 14))
            .save(dir + QStringLiteral("/keyboard-stop-%1.png").arg(++shot, 3, 10, QLatin1Char('0')));
    }
    return faults;
}

} // namespace KeyboardStops
