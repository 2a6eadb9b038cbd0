// Where an element's drawing puts pixels, against the bounds the painter's
// callers rely on: the canvas repaints only inside them, and the export's
// bands leave out every element whose bounds miss the band. A pixel outside
// would be left stale on the canvas and missing from an export.
#include "render/AnnotationPainter.h"
#include "render/ExportImagery.h"
#include "render/ImageProcessing.h"
#include "render/PaintedBounds.h"

#include <QPainter>
#include <QtTest>

// Registering these enums as metatypes lets addColumn and QFETCH carry them as test data columns.
Q_DECLARE_METATYPE(AnnotationTool)
Q_DECLARE_METATYPE(AnnotationResizeHandle)

namespace {

// A capture whose pixels all differ from their neighbours.
Picture patterned(int w, int h, qreal scale)
{
    // The bitmap is sized in device pixels while the Picture keeps the logical size, so at scale 2
    // a 400 by 300 capture is an 800 by 600 bitmap.
    QImage image(int(w * scale), int(h * scale), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores one 32-bit QRgb per pixel, so a scan line can be read as an array of
        // QRgb of the image's width.
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x * 7) % 256, (y * 11) % 256, 90 + (x + y) % 80);
    }
    return Picture(image, QSizeF(w, h));
}

} // namespace

class PaintedBoundsTest : public QObject
{
    Q_OBJECT

private slots:
    void exportDrawingStaysInsideItsBounds_data();
    void exportDrawingStaysInsideItsBounds();
};

// Every tool gets a row at scale 1 and scale 2, so bounds that ignore the device scale fail at 2x.
// Rectangles are given with coordinates between 0 and 1.
void PaintedBoundsTest::exportDrawingStaysInsideItsBounds_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("strength");
    QTest::addColumn<AnnotationResizeHandle>("dragStart");
    QTest::addColumn<qreal>("scale");

    const auto middle = QRectF(0.35, 0.35, 0.3, 0.2);
    // Touches the capture's top-left corner, so anything drawn past the element's edge lands in
    // the transparent margin rather than on the capture.
    const auto corner = QRectF(0.0, 0.0, 0.12, 0.1);
    // Only 0.01 wide and high, for tools whose drawing can be much larger than the rectangle they
    // are given.
    const auto tiny = QRectF(0.5, 0.5, 0.01, 0.01);
    const auto tl = AnnotationResizeHandle::topLeft;
    for (qreal scale : {1.0, 2.0}) {
        const auto row = [&](const char *name, AnnotationTool tool, QRectF rect, double strength,
                             AnnotationResizeHandle from = AnnotationResizeHandle::topLeft) {
            // The tag takes the scale with %g, giving for example "arrow, short at 2".
            QTest::addRow("%s at %gx", name, scale) << tool << rect << strength << from << scale;
        };
        row("rectangle, thick", AnnotationTool::rectangle, middle, 24);
        row("filled rectangle", AnnotationTool::filledRectangle, middle, 60);
        row("ellipse", AnnotationTool::ellipse, corner, 12);
        // The drag start changes between rows so that lines and arrows are tested in the
        // directions their row names give.
        row("line", AnnotationTool::line, middle, 14, AnnotationResizeHandle::bottomLeft);
        row("pencil", AnnotationTool::pencil, middle, 8);
        row("arrow down-right", AnnotationTool::arrow, middle, 10, tl);
        row("arrow up-right", AnnotationTool::arrow, middle, 10, AnnotationResizeHandle::bottomLeft);
        row("arrow up-left", AnnotationTool::arrow, middle, 18, AnnotationResizeHandle::bottomRight);
        row("arrow, short", AnnotationTool::arrow, tiny, 6, AnnotationResizeHandle::topRight);
        row("text", AnnotationTool::text, middle, 60);
        row("text at the edge", AnnotationTool::text, corner, 100);
        row("counter", AnnotationTool::counter, tiny, 60);
        row("cursor stamp", AnnotationTool::cursorStamp, tiny, 5);
        row("highlighter", AnnotationTool::highlighter, middle, 40);
        row("blur", AnnotationTool::blur, middle, 20);
        row("pixelate", AnnotationTool::pixelate, corner, 18);
        row("smart redaction", AnnotationTool::smartRedact, QRectF(0.101, 0.203, 0.3337, 0.0421), 18);
        // A non-integer strength, next to the integer one in the corner row.
        row("magnifier", AnnotationTool::magnify, QRectF(0.3, 0.36, 0.08, 0.05), 2.2);
        row("magnifier in a corner", AnnotationTool::magnify, QRectF(0.9, 0.9, 0.08, 0.08), 3);
        row("spotlight", AnnotationTool::spotlight, middle, 40);
    }
}

void PaintedBoundsTest::exportDrawingStaysInsideItsBounds()
{
    QFETCH(AnnotationTool, tool);
    QFETCH(QRectF, rect);
    QFETCH(double, strength);
    QFETCH(AnnotationResizeHandle, dragStart);
    QFETCH(qreal, scale);

    // The capture sits well inside a transparent picture, so that anything
    // drawn past it shows.
    const Picture capture = patterned(400, 300, scale);
    // The margin is in points; it is scaled with everything else, so at 2x it spans 320 pixels.
    const int margin = 160;
    QImage image(int((400 + 2 * margin) * scale), int((300 + 2 * margin) * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // QTransform::scale applies before the translation, so a point (x, y) maps to (x*scale +
    // margin*scale, y*scale + margin*scale); at 2x the point (10, 10) lands on pixel (340, 340).
    const QTransform world = QTransform::fromTranslate(margin * scale, margin * scale).scale(scale, scale);

    // Only the tool, rectangle, strength and drag start vary between rows; the text and the last
    // argument are the same for every tool.
    AnnotationElement element(tool, rect, std::nullopt, strength, QStringLiteral("Sign in here"), 7);
    element.dragStart = dragStart;
    const AnnotationLook look = AnnotationLook::exportLook();
    const ImageProcessing::Filters filters = ImageProcessing::Filters::standard();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setWorldTransform(world);
        ExportImagery imagery(capture, filters);
        AnnotationPainter::draw(p, element, capture.size(), look, imagery);
    }
    // The bounds are in the same coordinates the element is drawn in, so the world transform is
    // needed to turn them into pixels.
    const QRectF bounds = PaintedBounds::annotation(element, capture.size(), look, scale, &image);
    QVERIFY(bounds.isValid());
    // toAlignedRect rounds outward, so a pixel only partly covered by the bounds still counts as
    // allowed.
    const QRect allowed = world.mapRect(bounds).toAlignedRect();
    int outside = 0;
    QPoint first;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The picture starts transparent and nothing but the element is drawn on it, so every
            // pixel with non-zero alpha came from the element.
            if (qAlpha(row[x]) != 0 && !allowed.contains(x, y)) {
                // Every stray pixel is counted, but only the first one found is kept for the
                // message.
                if (outside++ == 0)
                    first = QPoint(x, y);
            }
        }
    }
    QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 pixels outside (%2, %3, %4 x %5), the first at (%6, %7)")
                                          .arg(outside)
                                          .arg(allowed.x())
                                          .arg(allowed.y())
                                          .arg(allowed.width())
                                          .arg(allowed.height())
                                          .arg(first.x())
                                          .arg(first.y())));
}

// QTEST_MAIN gives the test a GUI application object, which the text and counter rows need in
// order to render fonts.
QTEST_MAIN(PaintedBoundsTest)
#include "tst_paintedbounds.moc"
