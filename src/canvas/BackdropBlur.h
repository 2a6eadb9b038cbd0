#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRegion>

class QPainter;
class QWidget;

// What lies under a translucent panel inside its own window, blurred, for
// the panel to paint its material over.
//
// Qt paints a window back to front into one picture, so when a panel's paint
// event begins, the widgets under it have just been painted where the event
// repaints it. paint() copies those pixels into a backdrop of its own before
// the panel draws anything, and draws the backdrop blurred in the panel's
// shape. Qt repaints the panel wherever something under it changes, so the
// parts of the backdrop a paint event leaves out still hold what lies under
// them: only the event's region is copied and blurred, and where what it
// copies has changed, the blur's reach around it is repainted next. Nothing
// under the panel is rendered twice and nothing runs while it is hidden.
//
// The backdrop is kept while the panel is painted into its window's backing
// store at one place. After a change, until a paint event has covered the
// whole panel, it is incomplete: paint() asks for one repaint of the whole
// panel and draws nothing meanwhile. A render into another picture (a grab)
// uses a backdrop of its own for that one paint and keeps the window's.
class BackdropBlur
{
public:
    // `sigma`: the blur's standard deviation, in points.
    explicit BackdropBlur(qreal sigma);

    enum class Result {
        drawn,
        // The paint device's pixels cannot be read (not a raster picture, or
        // the painter turns or shears): nothing was drawn.
        unavailable,
        // The backdrop is not known yet under the whole panel: nothing was
        // drawn, and the panel is repainted whole soon.
        incomplete,
    };

    // Copies what has been painted under `widget` in `region` (the paint
    // event's, in widget coordinates) and draws it blurred in `shape`
    // (widget coordinates), antialiased at its edge. Call it first in the
    // widget's paint event, on a painter that has drawn nothing yet.
    Result paint(QPainter &painter, QWidget &widget, const QRegion &region, const QPainterPath &shape);

    qreal sigma() const { return m_sigma; }

private:
    struct Backdrop
    {
        // A paint device's pixel buffer.
        struct Device
        {
            const uchar *bits = nullptr;
            QSize size;
            bool operator==(const Device &) const = default;
        };
        // Device pixels of `pixels` on `device`.
        QImage image;
        QRect pixels;
        Device device;
        QRegion known;
        bool repaintAsked = false;
    };

    // Copies `source` (device pixels) of `target` into the backdrop; returns
    // the part (device pixels) where it held something else.
    static QRegion copyFresh(Backdrop &backdrop, const QImage &target, const QRect &source);

    qreal m_sigma;
    Backdrop m_onWindow;
    // The shape's coverage over the widget's pixels, for its edge.
    QImage m_mask;
    QPainterPath m_maskShape;
};
