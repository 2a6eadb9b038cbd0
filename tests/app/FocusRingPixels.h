#pragma once

#include "app/KeyboardFocusFrame.h"
#include "canvas/ChromeLook.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>

// The application's keyboard focus ring (ApplicationLook::apply makes it).
inline KeyboardFocusFrame *focusFrame()
{
    return qApp->findChild<KeyboardFocusFrame *>(QString(), Qt::FindDirectChildrenOnly);
}

// Ring-blue pixels of `window` in `outer`, leaving out `inner`.
inline int ringPixelsIn(QWidget *window, const QRect &outer, const QRect &inner = {})
{
    const QImage picture = window->grab().toImage();
    const QColor ring = ChromeLook::focusRing();
    int count = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y) || !picture.rect().contains(x, y))
                continue;
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - ring.red()) < 40 && std::abs(c.green() - ring.green()) < 40
                && std::abs(c.blue() - ring.blue()) < 40)
                ++count;
        }
    }
    return count;
}

// Ring-blue pixels of `window` in the band just round `control`.
inline int ringPixelsRound(QWidget *window, QWidget *control)
{
    const QRect inner(control->mapTo(window, QPoint(0, 0)), control->size());
    return ringPixelsIn(window, inner.adjusted(-5, -5, 5, 5), inner);
}
