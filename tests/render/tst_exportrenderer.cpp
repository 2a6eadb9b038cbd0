// The export drawn in one pass into its output, against what it must show:
// the capture's own pixels, unscaled, where the layout puts it; the backdrop
// out to the edges; the shadow under the surface; what shows through a
// transparent capture; annotations in register with the capture and cut by
// the same corners. Every row is also held against the same export made step
// by step (burn-in, frame, composition, each a picture of its own), which
// stays as the one-pass renderer's fallback: the pixels agree up to the
// rounding of blended layers.
#include "model/ColorHex.h"
#include "model/ResourceLocator.h"
#include "render/CompositionLayout.h"
#include "render/ExportRenderer.h"
#include "render/ImageProcessing.h"
#include "render/Pens.h"
#include "render/PointPainting.h"
#include "render/RenderedImage.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

Q_DECLARE_METATYPE(DeviceFrameStyle)

namespace {

enum class Backdrop { none, plain, gradient, picture };

const QColor kPlain(40, 150, 90);
// Blended layers round differently drawn in one pass and step by step.
constexpr int kBlendTolerance = 24;
// Pixels (at one pixel a point) on the curved, antialiased edge of a corner
// an annotation covers.
constexpr int kClipEdgePixels = 64;

// A capture whose every pixel differs from its neighbours, with alpha 0 in
// a block in the middle when it is not opaque. Its format says which (an
// X server grab is RGB32).
Picture patterned(int w, int h, qreal scale, bool opaque)
{
    QImage image(w, h, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 7) % 256, (y * 11) % 256, 90 + (x + y) % 80);
    }
    if (!opaque) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(w * 3 / 8, h * 3 / 8, w / 4, h / 4), Qt::transparent);
    }
    return Picture(image, QSizeF(w / scale, h / scale));
}

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

QRgb pixel(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

struct Look
{
    CompositionLayout::Look look;
    Picture background;
};

Look lookOf(DeviceFrameStyle frame, Backdrop backdrop, qreal inset, qreal radius)
{
    Look l;
    l.look.frame = frame;
    l.look.padding = 40;
    l.look.inset = inset;
    l.look.cornerRadius = radius;
    l.look.shadow = 50;
    l.look.ratio = QStringLiteral("Auto");
    switch (backdrop) {
    case Backdrop::none:
        break;
    case Backdrop::plain:
        l.look.preset = BackdropPreset::plain(QStringLiteral("Test"), kPlain);
        break;
    case Backdrop::gradient:
        l.look.preset = BackdropPreset::gradients().first();
        break;
    case Backdrop::picture: {
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(kPlain);
        l.background = Picture(photo);
        l.look.hasBackgroundImage = true;
        break;
    }
    }
    return l;
}

// The capture's top-left in the output: where its pixels appear unscaled
// at sample points all over it (within a pixel of the layout's place).
std::optional<QPoint> captureOrigin(const QImage &out, const Picture &capture, const QPointF &expected)
{
    const QImage &bitmap = capture.bitmap();
    const int w = bitmap.width(), h = bitmap.height();
    const QList<QPoint> samples{{w / 2, h / 8}, {w / 8, h / 2}, {w - 1 - w / 8, h / 2}, {w / 2, h - 1 - h / 8},
                                {w / 4, h / 4}, {w * 3 / 4, h * 3 / 4}};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint origin(int(std::round(expected.x())) + dx, int(std::round(expected.y())) + dy);
            const bool all = std::all_of(samples.begin(), samples.end(), [&](const QPoint &s) {
                const QPoint at = origin + s;
                return out.rect().contains(at) && pixel(out, at.x(), at.y()) == pixel(bitmap, s.x(), s.y());
            });
            if (all)
                return origin;
        }
    }
    return std::nullopt;
}

// Empty when the last row and column of `image`, `q` pixels away from its
// corners, are as opaque as the row and column before them; else the first
// pixel that is less opaque, with both alphas.
QString seeThroughEdges(const QImage &image, int q)
{
    const int w = image.width(), h = image.height();
    const auto check = [&](QPoint last, QPoint before) -> QString {
        const int a = qAlpha(pixel(image, last.x(), last.y())), b = qAlpha(pixel(image, before.x(), before.y()));
        if (a >= b - 1)
            return {};
        return QStringLiteral("%1 x %2 pixels: alpha %3 at %4,%5, %6 at %7,%8")
            .arg(w)
            .arg(h)
            .arg(a)
            .arg(last.x())
            .arg(last.y())
            .arg(b)
            .arg(before.x())
            .arg(before.y());
    };
    for (int x = q; x < w - q; ++x)
        if (const QString found = check(QPoint(x, h - 1), QPoint(x, h - 2)); !found.isEmpty())
            return found;
    for (int y = q; y < h - q; ++y)
        if (const QString found = check(QPoint(w - 1, y), QPoint(w - 2, y)); !found.isEmpty())
            return found;
    return {};
}

// Where a framed picture must be opaque: inside the frame's outer edge,
// less about one output pixel of it for the antialiased outline. For a
// photographic frame that is the overlay's opaque body together with its
// screen opening; for a drawn frame, the shell's rounded rectangle.
class FrameInterior
{
public:
    FrameInterior(const DeviceFrame::FrameLayout &layout, const QImage &overlay) : m_layout(layout)
    {
        if (!layout.artwork)
            return;
        const QImage body = overlay.convertToFormat(QImage::Format_ARGB32);
        m_width = body.width();
        m_height = body.height();
        const qreal perPixel = layout.artworkGeometry.scale; // points per overlay pixel
        const QRectF screen(layout.artworkGeometry.screenRect.topLeft() / perPixel,
                            layout.artworkGeometry.screenRect.size() / perPixel);
        const qreal radius = layout.artworkGeometry.screenRadius / perPixel;
        // The opening with its edge pixels, which the overlay covers in part.
        const QPainterPath opening = PointPainting::roundedRect(screen.adjusted(-1, -1, 1, 1), radius + 1);
        m_sums.assign(size_t(m_width + 1) * size_t(m_height + 1), 0);
        for (int y = 0; y < m_height; ++y) {
            int rowSum = 0;
            for (int x = 0; x < m_width; ++x) {
                const bool inside = qAlpha(pixel(body, x, y)) == 255 || opening.contains(QPointF(x + 0.5, y + 0.5));
                rowSum += inside ? 1 : 0;
                sum(x + 1, y + 1) = sum(x + 1, y) + rowSum;
            }
        }
    }

    // Whether the output pixel covering `points` (the frame's points) lies
    // inside, with a margin of one output pixel.
    bool contains(const QRectF &points) const
    {
        const qreal margin = points.width();
        if (!m_layout.artwork) {
            const QRectF frame(QPointF(0, 0), m_layout.frameSize);
            return PointPainting::roundedRect(frame, m_layout.drawnGeometry.frameRadius)
                .contains(points.adjusted(-margin, -margin, margin, margin));
        }
        // In overlay pixels, grown for the overlay's own antialiasing and its
        // smoothing when drawn smaller or larger.
        const qreal perPixel = m_layout.artworkGeometry.scale;
        const qreal grow = margin / perPixel + 1.5;
        const QRectF r(points.topLeft() / perPixel, points.size() / perPixel);
        const int x0 = int(std::floor(r.left() - grow)), y0 = int(std::floor(r.top() - grow));
        const int x1 = int(std::ceil(r.right() + grow)), y1 = int(std::ceil(r.bottom() + grow));
        if (x0 < 0 || y0 < 0 || x1 > m_width || y1 > m_height)
            return false;
        const qint64 inside = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
        return inside == qint64(x1 - x0) * (y1 - y0);
    }

private:
    qint64 &sum(int x, int y) { return m_sums[size_t(y) * size_t(m_width + 1) + size_t(x)]; }
    qint64 at(int x, int y) const { return m_sums[size_t(y) * size_t(m_width + 1) + size_t(x)]; }

    DeviceFrame::FrameLayout m_layout;
    int m_width = 0;
    int m_height = 0;
    std::vector<qint64> m_sums; // inside pixels above and left of each corner
};

// The first pixel of `image` inside the frame (its top-left at `origin`,
// `pixelsPerPoint` output pixels to a frame point) that is not opaque, and
// how many there are; empty when there is none.
QString seeThroughInside(const QImage &image, const FrameInterior &interior, const QPoint &origin,
                         qreal pixelsPerPoint, int *checked)
{
    int count = 0;
    QString first;
    *checked = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRectF points(QPointF(x - origin.x(), y - origin.y()) / pixelsPerPoint,
                                QSizeF(1, 1) / pixelsPerPoint);
            if (!interior.contains(points))
                continue;
            ++*checked;
            if (qAlpha(row[x]) == 255)
                continue;
            if (count++ == 0)
                first = QStringLiteral("alpha %1 at %2,%3").arg(qAlpha(row[x])).arg(x).arg(y);
        }
    }
    return count == 0 ? QString() : QStringLiteral("%1 see-through pixels, the first %2").arg(count).arg(first);
}

} // namespace

class ExportRendererTest : public QObject
{
    Q_OBJECT

private slots:
    void layersLandWhereTheLayoutPutsThem_data();
    void layersLandWhereTheLayoutPutsThem();
    void annotationsAreCutAndKeptInRegister_data();
    void annotationsAreCutAndKeptInRegister();
    void translucentOutlineMatchesDirectStroke_data();
    void translucentOutlineMatchesDirectStroke();
    void bandsPaintTheSamePixels_data();
    void bandsPaintTheSamePixels();
    void deviceFramesAreOpaqueInside_data();
    void deviceFramesAreOpaqueInside();
};

void ExportRendererTest::layersLandWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<DeviceFrameStyle>("frame");
    QTest::addColumn<Backdrop>("backdrop");
    QTest::addColumn<qreal>("inset");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("opaque");
    // The capture's size in pixels (odd sizes: the framed picture's and the
    // canvas's sizes in points are fractional), and the padding.
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("padding");
    const auto row = [](const char *name, DeviceFrameStyle frame, Backdrop backdrop, qreal inset, qreal radius,
                        qreal scale, bool opaque, QSize pixels = {}, qreal padding = 40) {
        if (pixels.isEmpty())
            pixels = QSize(int(301 * scale), int(187 * scale));
        QTest::newRow(name) << frame << backdrop << inset << radius << scale << opaque << pixels << padding;
    };
    row("plain, no frame", DeviceFrameStyle::none, Backdrop::plain, 16, 18, 1, true);
    row("gradient, browser", DeviceFrameStyle::browser, Backdrop::gradient, 16, 18, 1, true);
    row("frame alone", DeviceFrameStyle::browser, Backdrop::none, 16, 18, 1, true);
    row("corners cut the capture", DeviceFrameStyle::none, Backdrop::plain, 0, 30, 1, true);
    row("corners cut the frame", DeviceFrameStyle::browser, Backdrop::plain, 0, 30, 1, true);
    row("two pixels a point, browser", DeviceFrameStyle::browser, Backdrop::gradient, 16, 18, 2, true);
    row("laptop, 16:9 odd size", DeviceFrameStyle::macBook, Backdrop::plain, 9, 12, 1, true);
    row("transparent capture, no frame", DeviceFrameStyle::none, Backdrop::plain, 16, 18, 1, false);
    row("transparent capture, browser", DeviceFrameStyle::browser, Backdrop::gradient, 16, 18, 1, false);
    row("background picture and frame", DeviceFrameStyle::browser, Backdrop::picture, 16, 18, 1, true);
    // Every device frame without a backdrop, at sizes and scales that leave
    // the framed picture's last row and column partly outside its size in
    // points: a full-screen grab, odd sizes, fractional scales.
    row("browser alone, full screen", DeviceFrameStyle::browser, Backdrop::none, 0, 0, 1, true, QSize(1920, 1080));
    row("browser alone, 1.5 pixels a point", DeviceFrameStyle::browser, Backdrop::none, 0, 0, 1.5, true,
        QSize(1367, 901));
    row("laptop alone", DeviceFrameStyle::macBook, Backdrop::none, 0, 0, 1, true, QSize(1283, 777));
    row("phone alone, 1.25 pixels a point", DeviceFrameStyle::iPhone, Backdrop::none, 0, 0, 1.25, true,
        QSize(643, 1181));
    row("tablet alone", DeviceFrameStyle::iPad, Backdrop::none, 0, 0, 1, true, QSize(1027, 1365));
    row("transparent capture, tablet alone", DeviceFrameStyle::iPad, Backdrop::none, 0, 0, 1, false,
        QSize(811, 533));
    // The frame out to the canvas's edges on a backdrop (padding 0, no
    // inset, square corners): the canvas is the framed picture.
    row("browser to the edges, full screen", DeviceFrameStyle::browser, Backdrop::gradient, 0, 0, 1, true,
        QSize(1920, 1080), 0);
    row("tablet to the edges, 1.5 pixels a point", DeviceFrameStyle::iPad, Backdrop::plain, 0, 0, 1.5, true,
        QSize(1367, 901), 0);
}

void ExportRendererTest::layersLandWhereTheLayoutPutsThem()
{
    QFETCH(DeviceFrameStyle, frame);
    QFETCH(Backdrop, backdrop);
    QFETCH(qreal, inset);
    QFETCH(qreal, radius);
    QFETCH(qreal, scale);
    QFETCH(bool, opaque);
    QFETCH(QSize, pixels);
    QFETCH(qreal, padding);

    // Every device style drawn, wherever the test runs from.
    QTemporaryDir noResources;
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(noResources.path(), noResources.path()));
    const auto restoreRoots = qScopeGuard([] { ResourceLocator::overrideRoots(std::nullopt); });

    const Picture capture = patterned(pixels.width(), pixels.height(), scale, opaque);
    Look l = lookOf(frame, backdrop, inset, radius);
    l.look.padding = padding;
    if (QByteArray(QTest::currentDataTag()).contains("16:9"))
        l.look.ratio = QStringLiteral("16:9");
    const QColor insetColor(214, 206, 190);
    l.look.autoBalance = true;
    const Picture result = ExportRenderer::render(capture, {}, l.look, insetColor, l.background);
    const Picture stepped = ExportRenderer::renderInSteps(capture, {}, l.look, insetColor, l.background);
    const QImage &out = result.bitmap();
    QCOMPARE(out.size(), stepped.bitmap().size());
    QCOMPARE(result.size(), stepped.size());

    // Step by step, up to rounding.
    int largest = 0;
    QPoint where;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (const int d = channelDifference(pixel(out, x, y), pixel(stepped.bitmap(), x, y)); d > largest) {
                largest = d;
                where = QPoint(x, y);
            }
    QVERIFY2(largest <= kBlendTolerance,
             qPrintable(QStringLiteral("%1 at %2,%3").arg(largest).arg(where.x()).arg(where.y())));

    // The capture unscaled at its place.
    const CompositionLayout layout = CompositionLayout::of(capture.size(), l.look, insetColor, false);
    const qreal outer = out.width() / layout.canvasSize.width();
    const QPointF expected(layout.captureRect().x() * outer, layout.captureRect().y() * outer);
    const std::optional<QPoint> origin = captureOrigin(out, capture, expected);
    QVERIFY2(origin, "the capture's pixels are not found unscaled where the layout puts them");

    // What shows through the transparent middle of a capture: the frame's
    // shell (light grey) or the surface's inset colour.
    if (!opaque) {
        const QPoint middle = *origin + QPoint(capture.bitmap().width() / 2, capture.bitmap().height() / 2);
        const QColor through = QColor::fromRgba(pixel(out, middle.x(), middle.y()));
        QCOMPARE(through.alpha(), 255);
        if (frame == DeviceFrameStyle::none) {
            QVERIFY2(channelDifference(through.rgba(), insetColor.rgba()) <= 2, qPrintable(through.name()));
        } else {
            QVERIFY2(through.red() > 150 && std::abs(through.red() - through.blue()) <= 2, qPrintable(through.name()));
        }
    }

    // The backdrop out to the edges; the frame alone has its rounded
    // shell's corners transparent.
    if (backdrop == Backdrop::none) {
        QCOMPARE(qAlpha(pixel(out, 0, 0)), 0);
        QCOMPARE(qAlpha(pixel(out, out.width() / 2, 2)), 255);
        // The frame's last row and column lie partly outside its size in
        // points; away from its rounded corners they are as opaque as the
        // row and column before them, in the export and in its fallback.
        const int q = int(std::ceil(layout.frame.drawnGeometry.frameRadius * outer)) + 2;
        for (const QImage *image : {&out, &stepped.bitmap()}) {
            const QString edges = seeThroughEdges(*image, q);
            QVERIFY2(edges.isEmpty(), qPrintable((image == &out ? QStringLiteral("export: ")
                                                                : QStringLiteral("export in steps: "))
                                                 + edges));
        }
    } else if (padding == 0) {
        // The canvas is the framed picture, which is opaque away from its
        // rounded corners out to its last row and column: the output shows
        // it there pixel for pixel, with no row or column of the backdrop
        // beside it.
        const Picture framed = DeviceFrame::applyDeviceFrame(capture, frame);
        QCOMPARE(out.size(), framed.bitmap().size());
        const int q = int(std::ceil(layout.frame.drawnGeometry.frameRadius * outer)) + 2;
        QList<QPoint> edges;
        for (int x = q; x < out.width() - q; ++x)
            edges << QPoint(x, 0) << QPoint(x, out.height() - 1);
        for (int y = q; y < out.height() - q; ++y)
            edges << QPoint(0, y) << QPoint(out.width() - 1, y);
        for (const QPoint &edge : std::as_const(edges)) {
            const QRgb shown = pixel(out, edge.x(), edge.y()), own = pixel(framed.bitmap(), edge.x(), edge.y());
            QVERIFY2(qAlpha(own) == 255 && channelDifference(shown, own) <= 2,
                     qPrintable(QStringLiteral("at %1,%2: %3 exported, %4 in the framed picture")
                                    .arg(edge.x())
                                    .arg(edge.y())
                                    .arg(QColor::fromRgba(shown).name(QColor::HexArgb),
                                         QColor::fromRgba(own).name(QColor::HexArgb))));
        }
    } else {
        for (const QPoint &edge : {QPoint(1, 1), QPoint(out.width() - 2, 1), QPoint(1, out.height() - 2),
                                   QPoint(out.width() / 2, 1), QPoint(out.width() - 2, out.height() / 2)}) {
            const QRgb p = pixel(out, edge.x(), edge.y());
            QCOMPARE(qAlpha(p), 255);
            if (backdrop == Backdrop::plain)
                QVERIFY2(channelDifference(p, kPlain.rgba()) <= 1, qPrintable(QColor::fromRgba(p).name()));
        }
        // The last column and row lie only partly inside the canvas (its
        // point size is fractional): the backdrop covers them whole all the
        // same, in its own colour.
        for (const QPoint &edge : {QPoint(out.width() - 1, out.height() / 2), QPoint(out.width() / 2, out.height() - 1),
                                   QPoint(out.width() - 1, out.height() - 1)}) {
            const QRgb p = pixel(out, edge.x(), edge.y());
            QCOMPARE(qAlpha(p), 255);
            if (backdrop == Backdrop::plain)
                QVERIFY2(channelDifference(p, kPlain.rgba()) <= 1, qPrintable(QColor::fromRgba(p).name()));
        }
    }
    // The surface's shadow: the padding just below the surface is darker
    // than beside it, where the plain backdrop shows as it is.
    if (backdrop == Backdrop::plain && frame != DeviceFrameStyle::none && padding > 0) {
        const QRectF surface = layout.surfaceRect;
        const int below = int((surface.bottom() + 10) * outer);
        const QRgb shaded = pixel(out, out.width() / 2, std::min(below, out.height() - 2));
        QVERIFY2(qGreen(shaded) <= kPlain.green() - 2, qPrintable(QColor::fromRgba(shaded).name()));
    }
    if (backdrop == Backdrop::plain && radius >= 30 && inset == 0 && frame == DeviceFrameStyle::none) {
        // The rounded corner cuts the capture: its corner pixel shows the
        // backdrop, not the capture.
        const QRgb corner = pixel(out, origin->x(), origin->y());
        QVERIFY(corner != pixel(capture.bitmap(), 0, 0));
        QVERIFY2(channelDifference(corner, kPlain.rgba()) <= 2, qPrintable(QColor::fromRgba(corner).name()));
    }
}

void ExportRendererTest::annotationsAreCutAndKeptInRegister_data()
{
    QTest::addColumn<DeviceFrameStyle>("frame");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("no frame") << DeviceFrameStyle::none << true << 1.0;
    QTest::newRow("browser") << DeviceFrameStyle::browser << true << 1.0;
    QTest::newRow("browser, two pixels a point") << DeviceFrameStyle::browser << true << 2.0;
    QTest::newRow("transparent capture") << DeviceFrameStyle::none << false << 1.0;
}

void ExportRendererTest::annotationsAreCutAndKeptInRegister()
{
    QFETCH(DeviceFrameStyle, frame);
    QFETCH(bool, opaque);
    QFETCH(qreal, scale);

    const Picture capture = patterned(int(320 * scale), int(200 * scale), scale, opaque);
    const Look l = lookOf(frame, Backdrop::plain, 0, 30);
    // A box drawn first, a spotlight whose hole holds part of it (the hole
    // shows the plain capture), a box over the capture's top-left corner
    // (cut by the rounded corner like the capture).
    const QList<AnnotationElement> annotations{
        AnnotationElement(AnnotationTool::filledRectangle, QRectF(0.05, 0.55, 0.5, 0.3), std::nullopt, 60),
        AnnotationElement(AnnotationTool::spotlight, QRectF(0.3, 0.3, 0.4, 0.4), std::nullopt, 50),
        AnnotationElement(AnnotationTool::filledRectangle, QRectF(0, 0, 0.2, 0.2), std::nullopt, 60),
    };
    const QColor insetColor(214, 206, 190);
    const Picture result = ExportRenderer::render(capture, annotations, l.look, insetColor, l.background);
    const Picture stepped = ExportRenderer::renderInSteps(capture, annotations, l.look, insetColor, l.background);
    const QImage &out = result.bitmap();
    QCOMPARE(out.size(), stepped.bitmap().size());

    const CompositionLayout layout = CompositionLayout::of(capture.size(), l.look, insetColor, false);
    const qreal outer = out.width() / layout.canvasSize.width();
    const QPointF expected(layout.captureRect().x() * outer, layout.captureRect().y() * outer);
    const QImage &bitmap = capture.bitmap();
    const int w = bitmap.width(), h = bitmap.height();
    // Inside the spotlight's hole, the box drawn before it is gone: the
    // plain capture, pixel for pixel.
    // (Both points lie outside the transparent middle of a capture that has one.)
    const QPoint inHole(w / 2, int(h * 0.68)), alsoInHole(int(w * 0.35), int(h * 0.35));
    QPoint origin;
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            origin = QPoint(int(std::round(expected.x())) + dx, int(std::round(expected.y())) + dy);
            found = pixel(out, origin.x() + inHole.x(), origin.y() + inHole.y()) == pixel(bitmap, inHole.x(), inHole.y())
                && pixel(out, origin.x() + alsoInHole.x(), origin.y() + alsoInHole.y())
                    == pixel(bitmap, alsoInHole.x(), alsoInHole.y());
        }
    QVERIFY2(found, "the spotlight's hole does not show the plain capture");
    // Outside the hole the capture is darkened (by half, strength 50).
    const QPoint outside(w * 9 / 10, h / 10);
    const QRgb dark = pixel(out, origin.x() + outside.x(), origin.y() + outside.y());
    const QRgb plain = pixel(bitmap, outside.x(), outside.y());
    QVERIFY2(std::abs(qRed(dark) - qRed(plain) / 2) <= 2 && std::abs(qGreen(dark) - qGreen(plain) / 2) <= 2,
             qPrintable(QColor::fromRgba(dark).name()));
    // The box under the darkening, away from the hole, is the box's yellow darkened.
    const QRgb box = pixel(out, origin.x() + w / 10, origin.y() + int(h * 0.8));
    QVERIFY2(qRed(box) > qBlue(box) + 40, qPrintable(QColor::fromRgba(box).name()));
    // The corner box is cut by the surface's rounded corner like the capture.
    const QRgb corner = pixel(out, origin.x(), origin.y());
    QVERIFY2(channelDifference(corner, kPlain.rgba()) <= 2 || frame != DeviceFrameStyle::none,
             qPrintable(QColor::fromRgba(corner).name()));

    // Step by step the burned capture went through the corners' antialiased
    // clip once; in one pass the capture and each annotation over it do, so
    // the pixels on the clip's curved edge under an annotation mix a little
    // more capture in. Anywhere else: rounding only.
    int beyond = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            beyond += channelDifference(pixel(out, x, y), pixel(stepped.bitmap(), x, y)) > kBlendTolerance;
    QVERIFY2(beyond <= kClipEdgePixels * scale, qPrintable(QString::number(beyond)));
}

// The drawn frames' long translucent outlines go down through opaque bands:
// the pixels of a direct stroke, through the painter's clip and transform.
void ExportRendererTest::translucentOutlineMatchesDirectStroke_data()
{
    QTest::addColumn<qreal>("alpha");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("clipped");
    QTest::newRow("screen border") << 0.10 << 2.0 << 1.0 << false;
    QTest::newRow("shell outline") << 0.45 << 8.0 << 1.0 << false;
    QTest::newRow("two pixels a point") << 0.45 << 3.0 << 2.0 << false;
    QTest::newRow("through a rounded clip") << 0.30 << 6.0 << 1.0 << true;
}

void ExportRendererTest::translucentOutlineMatchesDirectStroke()
{
    QFETCH(qreal, alpha);
    QFETCH(qreal, width);
    QFETCH(qreal, scale);
    QFETCH(bool, clipped);

    const QRectF rect(20.3, 14.7, 610.4, 377.9);
    const qreal radius = 31.7;
    const QPen pen = Pens::stroke(QColor::fromRgbF(0.9f, 0.2f, 0.1f, float(alpha)), width);
    QImage direct(int(700 * scale), int(440 * scale), QImage::Format_ARGB32_Premultiplied);
    direct.fill(QColor(30, 90, 160));
    QImage banded = direct;
    const auto paint = [&](QImage &image, bool bands) {
        QPainter p(&image);
        PointPainting::beginPoints(p, scale);
        if (clipped) {
            QPainterPath clip;
            clip.addRoundedRect(QRectF(0, 0, 600, 400), 60, 60);
            p.setClipPath(clip);
        }
        if (bands)
            PointPainting::strokeRoundedRect(p, rect, radius, pen);
        else
            p.strokePath(PointPainting::roundedRect(rect, radius), pen);
    };
    paint(direct, false);
    paint(banded, true);
    int largest = 0, changed = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x) {
            largest = std::max(largest, channelDifference(pixel(direct, x, y), pixel(banded, x, y)));
            changed += pixel(banded, x, y) != qRgb(30, 90, 160);
        }
    QVERIFY2(largest <= 2, qPrintable(QString::number(largest)));
    // The outline is there, not lost with its bands.
    QVERIFY(changed > 2 * (rect.width() + rect.height()) * scale);
}

// A large export is painted in bands of rows on several threads, each band
// on a device of its own: every layer that reaches across band edges (the
// gradient, the shadow's nine-patch, filters computed only for the part a
// band shows, outlines drawn through layers, the magnifier's pop-out, text)
// must give the pixels of the export painted in one piece.
void ExportRendererTest::bandsPaintTheSamePixels_data()
{
    QTest::addColumn<DeviceFrameStyle>("frame");
    QTest::addColumn<Backdrop>("backdrop");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<int>("rows");
    QTest::newRow("browser, gradient") << DeviceFrameStyle::browser << Backdrop::gradient << 1.0 << true << 64;
    QTest::newRow("odd bands") << DeviceFrameStyle::browser << Backdrop::gradient << 1.0 << true << 37;
    QTest::newRow("no frame, picture backdrop") << DeviceFrameStyle::none << Backdrop::picture << 1.0 << true << 64;
    QTest::newRow("two pixels a point") << DeviceFrameStyle::none << Backdrop::gradient << 2.0 << true << 64;
    QTest::newRow("laptop artwork") << DeviceFrameStyle::macBook << Backdrop::plain << 1.0 << true << 64;
    QTest::newRow("transparent capture, no backdrop") << DeviceFrameStyle::none << Backdrop::none << 1.0 << false
                                                      << 64;
}

void ExportRendererTest::bandsPaintTheSamePixels()
{
    QFETCH(DeviceFrameStyle, frame);
    QFETCH(Backdrop, backdrop);
    QFETCH(qreal, scale);
    QFETCH(bool, opaque);
    QFETCH(int, rows);

    const Picture capture = patterned(int(1100 * scale), int(700 * scale), scale, opaque);
    Look l = lookOf(frame, backdrop, 16, 18);
    l.look.padding = 80;
    l.look.shadow = 60;
    const auto element = [](AnnotationTool tool, QRectF rect, double strength, QString text = {}, qint64 seq = 1) {
        return AnnotationElement(tool, rect, std::nullopt, strength, text, seq);
    };
    const QList<AnnotationElement> annotations{
        element(AnnotationTool::spotlight, QRectF(0.30, 0.20, 0.40, 0.50), 40),
        element(AnnotationTool::blur, QRectF(0.05, 0.10, 0.20, 0.30), 12),
        element(AnnotationTool::pixelate, QRectF(0.55, 0.30, 0.22, 0.26), 18),
        element(AnnotationTool::smartRedact, QRectF(0.715, 0.355, 0.18, 0.13), 18),
        element(AnnotationTool::magnify, QRectF(0.30, 0.36, 0.08, 0.05), 2.2),
        element(AnnotationTool::cursorStamp, QRectF(0.64, 0.46, 0.01, 0.01), 5),
        element(AnnotationTool::rectangle, QRectF(0.02, 0.02, 0.96, 0.94), 5),
        element(AnnotationTool::arrow, QRectF(0.12, 0.30, 0.18, 0.45), 6),
        element(AnnotationTool::text, QRectF(0.10, 0.50, 0.18, 0.06), 48, QStringLiteral("Sign in here")),
        element(AnnotationTool::counter, QRectF(0.33, 0.40, 0.02, 0.02), 40, {}, 1),
        element(AnnotationTool::highlighter, QRectF(0.45, 0.80, 0.25, 0.04), 40),
        element(AnnotationTool::ellipse, QRectF(0.50, 0.05, 0.40, 0.60), 4),
    };
    const QColor insetColor(26, 28, 32);
    const Picture banded =
        ExportRenderer::render(capture, annotations, l.look, insetColor, l.background, ImageProcessing::Filters::standard(), rows);
    const Picture whole = ExportRenderer::render(capture, annotations, l.look, insetColor, l.background,
                                                 ImageProcessing::Filters::standard(), std::numeric_limits<int>::max());
    const QImage &a = banded.bitmap();
    const QImage &b = whole.bitmap();
    QCOMPARE(a.size(), b.size());
    QVERIFY2(qint64(a.width()) * a.height() > 3 * rows * a.width(), "the export is too small to be painted in bands");
    // A gradient's colour is looked up from the band's own device position:
    // the offset may move a lookup that falls exactly between two steps of
    // the gradient's table by one step, one level.
    int largest = 0;
    QPoint where(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (const int d = channelDifference(pixel(a, x, y), pixel(b, x, y)); d > largest) {
                largest = d;
                where = QPoint(x, y);
            }
    QVERIFY2(largest <= 1, qPrintable(QStringLiteral("%1 levels at %2,%3").arg(largest).arg(where.x()).arg(where.y())));
}

void ExportRendererTest::deviceFramesAreOpaqueInside_data()
{
    QTest::addColumn<DeviceFrameStyle>("frame");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("scale");
    // Overlays drawn larger and smaller than their own size, at whole and
    // fractional scales, and the drawn frame.
    QTest::newRow("laptop, full screen") << DeviceFrameStyle::macBook << QSize(1920, 1080) << 1.0;
    QTest::newRow("laptop, odd size") << DeviceFrameStyle::macBook << QSize(1283, 777) << 1.0;
    QTest::newRow("laptop, two pixels a point") << DeviceFrameStyle::macBook << QSize(2880, 1800) << 2.0;
    QTest::newRow("phone, 1.25 pixels a point") << DeviceFrameStyle::iPhone << QSize(643, 1181) << 1.25;
    QTest::newRow("phone, small") << DeviceFrameStyle::iPhone << QSize(390, 844) << 1.0;
    QTest::newRow("tablet") << DeviceFrameStyle::iPad << QSize(1027, 1365) << 1.0;
    QTest::newRow("tablet, tiny capture") << DeviceFrameStyle::iPad << QSize(300, 200) << 1.0;
    QTest::newRow("browser, 1.5 pixels a point") << DeviceFrameStyle::browser << QSize(1367, 901) << 1.5;
}

void ExportRendererTest::deviceFramesAreOpaqueInside()
{
    QFETCH(DeviceFrameStyle, frame);
    QFETCH(QSize, pixels);
    QFETCH(qreal, scale);

    // The overlays this build drew.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
    const auto restoreRoots = qScopeGuard([] { ResourceLocator::overrideRoots(std::nullopt); });
    const QImage overlay = DeviceFrame::overlayPicture(frame);
    if (artwork(frame))
        QVERIFY2(!overlay.isNull(), "the device overlay pictures are not found");
    const Picture capture = patterned(pixels.width(), pixels.height(), scale, true);
    Look l = lookOf(frame, Backdrop::none, 0, 0);
    l.look.padding = 0;
    l.look.shadow = 0;
    const CompositionLayout layout = CompositionLayout::of(capture.size(), l.look, QColor(), !overlay.isNull());
    const FrameInterior interior(layout.frame, overlay);

    // The export as saved, and the framed picture the canvas and the
    // export made step by step draw the same way.
    const Picture exported = ExportRenderer::render(capture, {}, l.look, QColor(), {});
    const qreal outer = DeviceFrame::framedScale(layout.frame.frameSize, scale);
    const QPointF origin = layout.framedRect.topLeft() * outer;
    int checked = 0;
    QString found = seeThroughInside(exported.bitmap(), interior,
                                     QPoint(int(std::round(origin.x())), int(std::round(origin.y()))), scale, &checked);
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("export: ") + found));
    QVERIFY2(checked > exported.bitmap().width() * exported.bitmap().height() / 4, "too little of the frame is checked");

    const Picture framed = DeviceFrame::applyDeviceFrame(capture, frame);
    found = seeThroughInside(framed.bitmap(), interior, QPoint(0, 0), scale, &checked);
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("framed picture: ") + found));
}

QTEST_MAIN(ExportRendererTest)
#include "tst_exportrenderer.moc"
