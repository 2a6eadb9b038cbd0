/*
 * Tests the CanvasGeometry helpers with data-driven Qt Test rows. It covers fitting an image into
 * a canvas, turning two widget points into a unit rectangle inside the image rectangle, mapping a
 * unit rectangle back out, sizing an element's hit area, and mapping points through a zoom. Each
 * `_data` slot adds named rows whose columns the matching slot reads with QFETCH. Rectangles are
 * compared through nearRect, so small floating-point error passes.
 */
#include "canvas/CanvasGeometry.h"

#include <QtTest>

#include <cmath>

namespace {

// Compares the four raw components of each rectangle, without normalizing first, so a negative
// size only matches the same negative size.
bool nearRect(const QRectF &a, const QRectF &b, double tolerance = 1e-9)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

} // namespace

class CanvasGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void fittedRect_data();
    void fittedRect();
    void normalizedRect_data();
    void normalizedRect();
    void rectInImage_data();
    void rectInImage();
    void hitArea_data();
    void hitArea();
    void zoomMapsPointsBothWays();
};

void CanvasGeometryTest::fittedRect_data()
{
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QSizeF>("canvas");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("same aspect fills") << QSizeF(800, 600) << QSizeF(400, 300) << QRectF(0, 0, 400, 300);
    // Scale is min(500/800, 300/600) = 0.5, giving 400x300; the 100 spare columns split evenly, so
    // x = 50.
    QTest::newRow("wider canvas: height-led, centred") << QSizeF(800, 600) << QSizeF(500, 300)
                                                       << QRectF(50, 0, 400, 300);
    QTest::newRow("taller canvas: width-led, centred") << QSizeF(800, 600) << QSizeF(400, 400)
                                                       << QRectF(0, 50, 400, 300);
    // The height is taken as 1, so the scale is min(400/100, 300/1) = 4, giving 400x4 centred at y
    // = (300 - 4) / 2 = 148.
    QTest::newRow("image under 1 high counts as 1") << QSizeF(100, 0.5) << QSizeF(400, 300)
                                                    << QRectF(0, 148, 400, 4);
}

void CanvasGeometryTest::fittedRect()
{
    QFETCH(QSizeF, image);
    QFETCH(QSizeF, canvas);
    QFETCH(QRectF, expected);
    const QRectF got = CanvasGeometry::fittedRect(image, canvas);
    QVERIFY2(nearRect(got, expected), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                     .arg(got.x())
                                                     .arg(got.y())
                                                     .arg(got.width())
                                                     .arg(got.height())));
}

void CanvasGeometryTest::normalizedRect_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QRectF>("expected");
    // imageRect (50, 0, 400, 300)
    QTest::newRow("down-right") << QPointF(150, 60) << QPointF(350, 240) << QRectF(0.25, 0.2, 0.5, 0.6);
    // With the image at (50, 0, 400, 300), x 150 maps to (150 - 50) / 400 = 0.25 and y 60 maps to
    // 60 / 300 = 0.2; the drag order must not matter.
    QTest::newRow("up-left gives the same") << QPointF(350, 240) << QPointF(150, 60) << QRectF(0.25, 0.2, 0.5, 0.6);
    QTest::newRow("click: minimum side") << QPointF(150, 60) << QPointF(150, 60)
                                         << QRectF(0.25, 0.2, 0.035, 0.035);
    // x 440 maps to 0.975, so the minimum 0.035 width is cut to 1 - 0.975 = 0.025 to stay inside
    // the unit square.
    QTest::newRow("click at the right edge is cut") << QPointF(440, 60) << QPointF(440, 60)
                                                    << QRectF(0.975, 0.2, 0.025, 0.035);
    QTest::newRow("outside points pulled onto the edge") << QPointF(0, -20) << QPointF(600, 400)
                                                         << QRectF(0, 0, 1, 1);
}

void CanvasGeometryTest::normalizedRect()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QRectF, expected);
    QVERIFY(nearRect(CanvasGeometry::normalizedRect(from, to, QRectF(50, 0, 400, 300)), expected));
}

void CanvasGeometryTest::rectInImage_data()
{
    QTest::addColumn<QRectF>("unit");
    QTest::addColumn<QRectF>("container");
    QTest::addColumn<QRectF>("expected");
    // Normalized to (0.25, 0.5, 0.25, 0.5), then 10 + 0.25 * 200 = 60 and 20 + 0.5 * 100 = 70,
    // with size 50x50.
    QTest::newRow("negative size made positive") << QRectF(0.5, 0.5, -0.25, 0.5) << QRectF(10, 20, 200, 100)
                                                 << QRectF(60, 70, 50, 50);
    QTest::newRow("outside the unit square is not clamped") << QRectF(0.9, -0.1, 0.2, 0.2)
                                                            << QRectF(0, 0, 100, 100) << QRectF(90, -10, 20, 20);
}

void CanvasGeometryTest::rectInImage()
{
    QFETCH(QRectF, unit);
    QFETCH(QRectF, container);
    QFETCH(QRectF, expected);
    QVERIFY(nearRect(CanvasGeometry::rectInImage(unit, container), expected));
}

void CanvasGeometryTest::hitArea_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QRectF>("unit");
    QTest::addColumn<QRectF>("popout");
    QTest::addColumn<QRectF>("expected");
    // imageRect (0, 0, 400, 300)
    QTest::newRow("10 x 4 grows to 28 x 28 around its centre")
        << int(AnnotationTool::rectangle) << QRectF(0.5, 0.5, 0.025, 4.0 / 300) << QRectF()
        << QRectF(205 - 14, 152 - 14, 28, 28);
    QTest::newRow("large stays as drawn") << int(AnnotationTool::rectangle) << QRectF(0.25, 0.2, 0.5, 0.6)
                                          << QRectF() << QRectF(100, 60, 200, 180);
    // The pop-out (0.5, 0.5, 0.3, 0.3) on 400x300 is (200, 150, 120, 90); the source rectangle
    // plays no part in this hit area.
    QTest::newRow("magnifier is grabbed by its pop-out")
        << int(AnnotationTool::magnify) << QRectF(0.1, 0.1, 0.2, 0.2) << QRectF(0.5, 0.5, 0.3, 0.3)
        << QRectF(200, 150, 120, 90);
    QTest::newRow("magnifier without pop-out: by its source")
        << int(AnnotationTool::magnify) << QRectF(0.1, 0.1, 0.2, 0.2) << QRectF() << QRectF(40, 30, 80, 60);
}

void CanvasGeometryTest::hitArea()
{
    QFETCH(int, tool);
    QFETCH(QRectF, unit);
    QFETCH(QRectF, popout);
    QFETCH(QRectF, expected);
    // A null QRectF in the data stands for no pop-out; the last argument is the element's
    // strength.
    const AnnotationElement element(AnnotationTool(tool), unit,
                                    popout.isNull() ? std::nullopt : std::optional<QRectF>(popout), 10);
    // The image rectangle here starts at the origin, so unit coordinates scale straight to
    // 400x300.
    QVERIFY(nearRect(CanvasGeometry::hitArea(element, QRectF(0, 0, 400, 300)), expected, 1e-9));
}

void CanvasGeometryTest::zoomMapsPointsBothWays()
{
    const QSizeF widget(400, 300);
    // At 50 % the centre stays put and the corner is shown halfway to it.
    QCOMPARE(CanvasGeometry::widgetPoint(QPointF(0, 0), widget, 0.5), QPointF(100, 75));
    // The inverse of the previous mapping: (100, 75) goes back to the corner at the same zoom.
    QCOMPARE(CanvasGeometry::canvasPoint(QPointF(100, 75), widget, 0.5), QPointF(0, 0));
    // The widget centre (200, 150) is the fixed point of the zoom, so any zoom leaves it
    // unchanged.
    QCOMPARE(CanvasGeometry::canvasPoint(QPointF(200, 150), widget, 0.79), QPointF(200, 150));
    const QPointF p(37, 251);
    // A round trip at a non-power-of-two zoom is checked with a tolerance instead of QCOMPARE,
    // since the division may not undo the multiplication exactly.
    const QPointF back = CanvasGeometry::canvasPoint(CanvasGeometry::widgetPoint(p, widget, 0.79), widget, 0.79);
    QVERIFY(std::abs(back.x() - p.x()) < 1e-9 && std::abs(back.y() - p.y()) < 1e-9);
}

// No application object is created; these geometry calls are run without one.
QTEST_APPLESS_MAIN(CanvasGeometryTest)
#include "tst_canvasgeometry.moc"
