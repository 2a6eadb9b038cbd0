// Shows one drawing in a window on a screen of its own scale (the offscreen
// platform's screen, its scale set the way X11 sets it: a logical DPI) and
// reads back the window's pixels as they would reach the screen. Prints
// "seamless", or where the drawing has a seam: a row or column of pixels
// that the drawing, drawn whole, would not have.
//
//   scale_probe canvas|redactions|backdrop|shadow|outline
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "model/AnnotationElement.h"
#include "model/BackdropPreset.h"
#include "model/EditorState.h"
#include "render/ImageProcessing.h"
#include "render/PointPainting.h"
#include "render/ShadowPainter.h"

#include "support/FakeCaptureImageSource.h"

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

const QColor kFlat(0xE8, 0xE8, 0xE8);
const QColor kHost(0x16, 0x17, 0x19);

// The window the drawing lies in, dark like the editor's workspace.
class Host : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), kHost); }
};

// A widget whose painting is the drawing under test.
class Drawing : public QWidget
{
public:
    explicit Drawing(QWidget *parent, std::function<void(QPainter &, const QRect &)> paint)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        m_paint(painter, rect());
    }

private:
    std::function<void(QPainter &, const QRect &)> m_paint;
};

// The window's pixels as they go to the screen: its backing store.
QImage shown(QWidget &window)
{
    QPaintDevice *device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    return static_cast<QImage *>(device)->convertToFormat(QImage::Format_RGB32);
}

// `rect` (the coordinates of `widget`) in the window's device pixels.
QRectF onDevice(const QWidget &widget, const QRectF &rect)
{
    const qreal ratio = widget.devicePixelRatioF();
    const QPointF at = QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
    return QRectF((rect.topLeft() + at) * ratio, rect.size() * ratio);
}

QString colorName(QRgb c)
{
    return QColor(c).name();
}

// Whether `a` and `b` are within `tolerance` levels in every channel.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The first pixel inside `area` that is not `color` (within `tolerance`
// levels), as a fault; nothing when all are.
std::optional<QString> notFlat(const QImage &image, const QRect &area, const QColor &color, int tolerance = 0)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!near(image.pixel(x, y), color.rgb(), tolerance)) {
                int rows = 0;
                for (int yy = area.top(); yy <= area.bottom(); ++yy) {
                    for (int xx = area.left(); xx <= area.right(); ++xx) {
                        if (!near(image.pixel(xx, yy), color.rgb(), tolerance)) {
                            ++rows;
                            break;
                        }
                    }
                }
                return QStringLiteral("pixel %1,%2 is %3, not %4 (%5 rows differ)")
                    .arg(x)
                    .arg(y)
                    .arg(colorName(image.pixel(x, y)), color.name())
                    .arg(rows);
            }
        }
    }
    return std::nullopt;
}

int brightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}

// Along a line of pixels that crosses a soft shape (a shadow, an outline)
// from one side to the other, the shape darkens towards its middle and
// lightens again, with nothing in between: a pixel lighter or darker than
// that order (a seam between pieces) is a fault.
std::optional<QString> notUnimodal(const QImage &image, const QPoint &from, const QPoint &step, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(brightness(image.pixel(from + step * i)));
    const auto darkest = std::min_element(values.begin(), values.end());
    const auto first = std::distance(values.begin(), darkest);
    const auto last = std::distance(values.begin(), std::find(values.rbegin(), values.rend(), *darkest).base()) - 1;
    for (qsizetype i = 0; i < qsizetype(values.size()); ++i) {
        const bool wrong = (i > 0 && i <= first && values[i] > values[i - 1])
            || (i > first && i <= last && values[i] != *darkest)
            || (i > last && values[i] < values[i - 1]);
        if (wrong) {
            const QPoint at = from + step * int(i);
            return QStringLiteral("pixel %1,%2 breaks the shading (%3 after %4)")
                .arg(at.x())
                .arg(at.y())
                .arg(values[i] / 3)
                .arg(values[i - 1] / 3);
        }
    }
    return std::nullopt;
}

// Every column of `area` is one colour from its top to its bottom (the
// stretch of a straight vertical edge): a pixel that differs (where two
// pieces meet) is a fault.
std::optional<QString> notUniformDown(const QImage &image, const QRect &area)
{
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top() + 1; y <= area.bottom(); ++y) {
            if (image.pixel(x, y) != image.pixel(x, area.top()))
                return QStringLiteral("pixel %1,%2 is %3, above it %4")
                    .arg(x)
                    .arg(y)
                    .arg(colorName(image.pixel(x, y)), colorName(image.pixel(x, area.top())));
        }
    }
    return std::nullopt;
}

// A flat capture of the screen's own size, as a full screen capture at the
// screen's scale is, in the annotation canvas at an editor's place and size
// (`annotations` over it). Painted whole, then in strips across its width,
// the way a change of an annotation repaints it: the pixels inside the
// picture stay the capture's colour, within `tolerance` levels.
QString probeCanvas(const QList<AnnotationElement> &annotations, int tolerance)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    QImage bitmap((QSizeF(screen->geometry().size()) * ratio).toSize(), QImage::Format_RGB32);
    bitmap.fill(kFlat);
    EditorState state{nullptr};
    state.setAnnotations(annotations);
    FakeCaptureImageSource source(Picture(bitmap, QSizeF(screen->geometry().size())));
    Host host;
    host.resize(1301, 861);
    ScreenshotAnnotationCanvas canvas(&state, &source, &host);
    canvas.setGeometry(231, 117, 1017, 643);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return QStringLiteral("the window was not shown");
    const QRect inside = PointPainting::wholePixelsInside(onDevice(canvas, canvas.imageRect()));
    canvas.repaint();
    if (const auto fault = notFlat(shown(host), inside, kFlat, tolerance))
        return QStringLiteral("painted whole: ") + *fault;
    for (int y = 0; y < canvas.height(); y += 97)
        canvas.repaint(QRect(0, y, canvas.width(), 150));
    if (const auto fault = notFlat(shown(host), inside, kFlat, tolerance))
        return QStringLiteral("painted in strips: ") + *fault;
    return QStringLiteral("seamless");
}

// A backdrop of one colour in a gradient: filled at a quarter of the
// resolution in rows of pieces, it must come out as flat as the colour.
QString probeBackdrop()
{
    Host host;
    host.resize(1301, 861);
    const BackdropPreset preset(QStringLiteral("flat"), {kFlat, kFlat}, true);
    Drawing drawing(&host, [&](QPainter &p, const QRect &rect) {
        ImageProcessing::paintBackdrop(p, preset, Picture(), QRectF(rect));
    });
    drawing.setGeometry(37, 51, 1203, 777);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return QStringLiteral("the window was not shown");
    drawing.repaint();
    const QRect inside = PointPainting::wholePixelsInside(onDevice(drawing, drawing.rect()));
    if (const auto fault = notFlat(shown(host), inside, kFlat))
        return *fault;
    return QStringLiteral("seamless");
}

// `paint` draws around `shape` (a rounded rectangle of radius 18) on a flat
// ground; `check` looks at the window's pixels, given the shape and the
// ground's whole pixels.
using ShapeCheck = std::function<std::optional<QString>(const QImage &, const QRectF &shape, const QRect &ground)>;
QString probeShape(const std::function<void(QPainter &, const QRectF &)> &paint, const ShapeCheck &check)
{
    Host host;
    host.resize(1301, 861);
    const QRectF shape(61, 47, 901, 501);
    Drawing drawing(&host, [&](QPainter &p, const QRect &rect) {
        p.fillRect(rect, kFlat);
        paint(p, shape);
    });
    drawing.setGeometry(37, 51, 1203, 777);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return QStringLiteral("the window was not shown");
    drawing.repaint();
    const QRect ground = PointPainting::wholePixelsInside(onDevice(drawing, drawing.rect()));
    if (const auto fault = check(shown(host), onDevice(drawing, shape), ground))
        return *fault;
    return QStringLiteral("seamless");
}

// A panel's wide shadow, put together from the pieces of a small blurred
// patch: across its middle row and down its middle column (which cross the
// pieces' edges) it darkens towards the inside and lightens again without a
// seam.
QString probeShadow()
{
    return probeShape(
        [](QPainter &p, const QRectF &shape) {
            ShadowPainter::drawRoundedRectShadow(p, ShadowSpec{QColor(0, 0, 0, 110), 20, QPointF(0, 16)}, shape,
                                                 18);
        },
        [](const QImage &image, const QRectF &shape, const QRect &area) -> std::optional<QString> {
            const QPoint middle = shape.center().toPoint();
            if (const auto fault = notUnimodal(image, QPoint(area.left(), middle.y()), QPoint(1, 0), area.width()))
                return QStringLiteral("across: ") + *fault;
            if (const auto fault = notUnimodal(image, QPoint(middle.x(), area.top()), QPoint(0, 1), area.height()))
                return QStringLiteral("down: ") + *fault;
            return std::nullopt;
        });
}

// A long translucent outline, drawn in bands along its edges: its left and
// right edges are the same from the end of the top corners to the start of
// the bottom ones, also where the bands meet.
QString probeOutline()
{
    return probeShape(
        [](QPainter &p, const QRectF &shape) {
            PointPainting::strokeRoundedRect(p, shape, 18, QPen(QColor(0, 0, 0, 120), 3));
        },
        [](const QImage &image, const QRectF &shape, const QRect &) -> std::optional<QString> {
            const qreal ratio = shape.width() / 901;
            const int top = int(std::ceil(shape.top() + 18 * ratio)) + 1;
            const int bottom = int(std::floor(shape.bottom() - 18 * ratio)) - 1;
            for (const qreal edge : {shape.left(), shape.right()}) {
                const int x = int(std::floor(edge));
                const int reach = int(std::ceil(2 * ratio)) + 1;
                if (const auto fault = notUniformDown(image, QRect(QPoint(x - reach, top), QPoint(x + reach, bottom))))
                    return fault;
            }
            return std::nullopt;
        });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString drawing = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QString result;
    if (drawing == QLatin1String("canvas")) {
        result = probeCanvas({}, 0);
    } else if (drawing == QLatin1String("redactions")) {
        // A blur (feathered at its edge) and a pixelation, put down piece by
        // piece over the capture. Flat over flat, but a blend of the colour
        // over itself may round to the next level.
        result = probeCanvas({AnnotationElement(AnnotationTool::blur, QRectF(0.1, 0.2, 0.3, 0.25), std::nullopt, 9),
                              AnnotationElement(AnnotationTool::pixelate, QRectF(0.55, 0.5, 0.3, 0.3), std::nullopt,
                                                18)},
                             1);
    }
    else if (drawing == QLatin1String("backdrop"))
        result = probeBackdrop();
    else if (drawing == QLatin1String("shadow"))
        result = probeShadow();
    else if (drawing == QLatin1String("outline"))
        result = probeOutline();
    else
        result = QStringLiteral("no such drawing: ") + drawing;
    std::printf("%s\n", qPrintable(result));
    return 0;
}
