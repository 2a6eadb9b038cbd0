/*
 * Exercises the unit-square geometry helpers, the magnifier pop-out placement, the annotation tool
 * table and AnnotationElement through Qt Test data-driven slots. Each _data slot builds named
 * rows, and its matching slot fetches one row, calls the function once and checks the result.
 * Rectangles are compared within 1e-9 by near(), and show() prints them at 17 significant digits
 * so a failing row reports the exact doubles. The element tests check the defaults the constructor
 * fills in, equality that includes a per-construction id and compares doubles exactly, and how the
 * corner a drag began from decides a line's two ends in a frame.
 */
#include "model/AnnotationElement.h"
#include "model/AnnotationTool.h"
#include "model/UnitGeometry.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {
// Rectangles compared to 1e-9: the geometry's own arithmetic is what is tested,
// not the last bit of a decimal literal.
bool near(const QRectF &a, const QRectF &b)
{
    // An absolute tolerance, not a relative one: for the pixel rows of magnifierPopoutRect it
    // demands agreement far below a pixel.
    auto eq = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return eq(a.x(), b.x()) && eq(a.y(), b.y()) && eq(a.width(), b.width()) && eq(a.height(), b.height());
}

QString show(const QRectF &r)
{
    // 17 significant digits print any double so that it reads back as the same value, so the
    // failure message shows the exact result rather than a rounded one.
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x(), 0, 'g', 17).arg(r.y(), 0, 'g', 17)
        .arg(r.width(), 0, 'g', 17).arg(r.height(), 0, 'g', 17);
}
} // namespace

class AnnotationGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void normalizedUnitRect_data();
    void normalizedUnitRect();
    void constrainedUnitRect_data();
    void constrainedUnitRect();
    void magnifierPopoutRect_data();
    void magnifierPopoutRect();
    void toolLabelsAndOrder();
    void toolRawValueParsing_data();
    void toolRawValueParsing();
    void elementDefaultsAndIdentity();
    void elementEqualityIsExact();
    void dragDirection_data();
    void dragDirection();
};

void AnnotationGeometryTest::normalizedUnitRect_data()
{
    QTest::addColumn<QRectF>("input");
    QTest::addColumn<QSizeF>("minimum");
    QTest::addColumn<QRectF>("expected");
    const QSizeF m(0.035, 0.035);
    // With minimum 0.035, x 0.99 leaves only 1 - 0.99 = 0.01 of width; the minimum does not push
    // the rectangle past the edge, so the result is narrower than the minimum.
    QTest::newRow("near right edge keeps what remains") << QRectF(0.99, 0.5, 0.2, 0.2) << m << QRectF(0.99, 0.5, 0.01, 0.2);
    // The origin is clamped to (1, 0) and the size is then cut to what remains: width 1 - 1 = 0,
    // height 0.3 kept whole since 0 + 0.3 fits; the 0.1 the origin moved is not taken off the
    // height.
    QTest::newRow("origin outside: clamped first, width 0") << QRectF(1.2, -0.1, 0.3, 0.3) << m << QRectF(1, 0, 0, 0.3);
    QTest::newRow("negative width standardised") << QRectF(0.5, 0.5, -0.2, 0.1) << m << QRectF(0.3, 0.5, 0.2, 0.1);
    // 0.01 is raised to 0.035, and 0.2 + 0.035 still fits, so nothing is cut afterwards.
    QTest::newRow("tiny grows to minimum") << QRectF(0.2, 0.2, 0.01, 0.01) << m << QRectF(0.2, 0.2, 0.035, 0.035);
    // A zero minimum leaves a zero-size rectangle as it is.
    QTest::newRow("default minimum keeps zero size") << QRectF(0.4, 0.4, 0, 0) << QSizeF(0, 0) << QRectF(0.4, 0.4, 0, 0);
    QTest::newRow("commit at right edge") << QRectF(0.98, 0.2, 0.1, 0.1) << m << QRectF(0.98, 0.2, 0.02, 0.1);
    QTest::newRow("negative height standardised") << QRectF(0.1, 0.6, 0.2, -0.3) << m << QRectF(0.1, 0.3, 0.2, 0.3);
    QTest::newRow("crop minimum") << QRectF(0.1, 0.1, 0.001, 0.5) << QSizeF(0.02, 0.02) << QRectF(0.1, 0.1, 0.02, 0.5);
    // The origin is clamped to 0 and the width of 3 is then cut to the 1 that remains.
    QTest::newRow("larger than the square") << QRectF(-0.5, -0.5, 3, 3) << m << QRectF(0, 0, 1, 1);
}

void AnnotationGeometryTest::normalizedUnitRect()
{
    QFETCH(QRectF, input);
    QFETCH(QSizeF, minimum);
    QFETCH(QRectF, expected);
    const QRectF got = UnitGeometry::normalizedUnitRect(input, minimum);
    // The message carries only the result; the expected value is visible in the row's name and
    // data.
    QVERIFY2(near(got, expected), qPrintable(show(got)));
}

void AnnotationGeometryTest::constrainedUnitRect_data()
{
    QTest::addColumn<QRectF>("input");
    QTest::addColumn<QRectF>("expected");
    // Unlike normalizedUnitRect, the rectangle is moved back inside rather than cut: origin 0.95
    // becomes 1 - 0.2 = 0.8, with the size kept.
    QTest::newRow("moved past the corner keeps size") << QRectF(0.95, 0.95, 0.2, 0.2) << QRectF(0.8, 0.8, 0.2, 0.2);
    QTest::newRow("past the origin") << QRectF(-0.3, -0.1, 0.2, 0.2) << QRectF(0, 0, 0.2, 0.2);
    // No minimum is passed here, yet 0.01 still grows to 0.035, the same minimum the first table
    // passes.
    QTest::newRow("grows to minimum") << QRectF(0.49, 0.2, 0.01, 0.3) << QRectF(0.49, 0.2, 0.035, 0.3);
    // A side longer than the square is limited to 1, and the origin moves to 0 so that it fits.
    QTest::newRow("wider than 1") << QRectF(0.4, 0.4, 1.6, 0.6) << QRectF(0, 0.4, 1, 0.6);
    // (0.6, width -0.1) becomes (0.5, width 0.1) before any moving or growing.
    QTest::newRow("standardised first") << QRectF(0.6, 0.2, -0.1, 0.3) << QRectF(0.5, 0.2, 0.1, 0.3);
}

void AnnotationGeometryTest::constrainedUnitRect()
{
    QFETCH(QRectF, input);
    QFETCH(QRectF, expected);
    const QRectF got = UnitGeometry::constrainedUnitRect(input);
    QVERIFY2(near(got, expected), qPrintable(show(got)));
}

void AnnotationGeometryTest::magnifierPopoutRect_data()
{
    QTest::addColumn<QRectF>("source");
    QTest::addColumn<QSizeF>("canvas");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("flippedY");
    QTest::addColumn<QRectF>("expected");
    // On this 800x600 canvas the gap is 21 and the minimum side is 108, as the rows below work
    // out.
    const QSizeF c(800, 600);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The four worked examples.
    QTest::newRow("right and below fit") << QRectF(100, 100, 60, 40) << c << 2.0 << true << QRectF(181, 161, 120, 80);
    // Zoom 2 gives 400x100. Centre x 350 lies left of the midline, so the right side is tried
    // first: 450 + 21 = 471, and 471 + 400 > 800. The left side is then taken without testing
    // whether it fits (250 - 21 - 400 = -171) and clamped to 0. Centre y 35 is in the top half, so
    // the box goes below: 60 + 21 = 81.
    QTest::newRow("second side untested, clamped") << QRectF(250, 10, 200, 50) << c << 2.0 << true << QRectF(0, 81, 400, 100);
    // Centre y 300 is exactly the midline of 600; with y down the box goes above first: 280 - 21 -
    // 80 = 179.
    QTest::newRow("midline y, y down: above first") << QRectF(100, 280, 60, 40) << c << 2.0 << true << QRectF(181, 179, 120, 80);
    // The same tie with y up: above now means larger y, so 280 + 40 + 21 = 341.
    QTest::newRow("midline y, y up: above first") << QRectF(100, 280, 60, 40) << c << 2.0 << false << QRectF(181, 341, 120, 80);
    // Centre x 400 is the midline, so left comes first. 10 x 2 = 20 is below the minimum side, so
    // the box is 108 x 108 at x 395 - 21 - 108 = 266 and y 110 + 21 = 131.
    QTest::newRow("midline x: left first, minimum side") << QRectF(395, 100, 10, 10) << c << 2.0 << true << QRectF(266, 131, 108, 108);
    // Off the tie, the frame does not change the result.
    QTest::newRow("y up, upper half goes below visually") << QRectF(100, 400, 60, 40) << c << 2.0 << false << QRectF(181, 299, 120, 80);
    // Centre y 420 is in the lower half with y down and in the upper half with y up. Both frames
    // place the box visually across from the source, at 400 - 21 - 80 = 299.
    QTest::newRow("y down, lower half goes above") << QRectF(100, 400, 60, 40) << c << 2.0 << true << QRectF(181, 299, 120, 80);

    // A source dragged up-left (negative size) is placed like its standardised rectangle.
    QTest::newRow("negative size, y down") << QRectF(160, 140, -60, -40) << c << 2.0 << true << QRectF(181, 161, 120, 80);
    // (160, 140, -60, -40) standardises to (100, 100, 60, 40), and (405, 100, -10, 10) to (395,
    // 100, 10, 10), so each reproduces its positive-size row.
    QTest::newRow("negative width, x midline") << QRectF(405, 100, -10, 10) << c << 2.0 << true << QRectF(266, 131, 108, 108);
    // (100, 320, 60, -40) standardises to (100, 280, 60, 40), the y-up tie row, so the result is
    // again y 341.
    QTest::newRow("negative height, y up tie") << QRectF(100, 320, 60, -40) << c << 2.0 << false << QRectF(181, 341, 120, 80);

    // Degenerate inputs: the source unchanged.
    QTest::newRow("zero-width source") << QRectF(10, 10, 0, 40) << c << 2.0 << true << QRectF(10, 10, 0, 40);
    // A zero or NaN size on either the source or the canvas returns the source exactly as given.
    QTest::newRow("zero-height source") << QRectF(10, 10, 40, 0) << c << 2.0 << false << QRectF(10, 10, 40, 0);
    QTest::newRow("zero-width canvas") << QRectF(10, 10, 40, 40) << QSizeF(0, 600) << 2.0 << true << QRectF(10, 10, 40, 40);
    QTest::newRow("zero-height canvas") << QRectF(10, 10, 40, 40) << QSizeF(800, 0) << 2.0 << true << QRectF(10, 10, 40, 40);
    // NaN never compares equal, so this row goes through the NaN branch of magnifierPopoutRect
    // rather than near().
    QTest::newRow("NaN width") << QRectF(10, 10, nan, 40) << c << 2.0 << true << QRectF(10, 10, nan, 40);

    // Zoom limits: 10 acts as 3.2, 0 and 1 as 1.4.
    QTest::newRow("zoom 10 = 3.2") << QRectF(100, 100, 60, 40) << c << 10.0 << true << QRectF(181, 161, 192, 128);
    // Zoom 1 acts as 1.4: 100 x 1.4 = 140 and 80 x 1.4 = 112, placed at 200 + 21 = 221 and 180 +
    // 21 = 201.
    QTest::newRow("zoom 1 = 1.4") << QRectF(100, 100, 100, 80) << c << 1.0 << true << QRectF(221, 201, 140, 112);
    QTest::newRow("zoom 0 = 1.4") << QRectF(100, 100, 100, 80) << c << 0.0 << true << QRectF(221, 201, 140, 112);

    // Minimum side and gap limits.
    QTest::newRow("400x300: m 86, g 14") << QRectF(20, 20, 10, 10) << QSizeF(400, 300) << 2.0 << true << QRectF(44, 44, 86, 86);
    // On 1000x900 they are 148 and 24: the box sits at 30 + 24 = 54.
    QTest::newRow("1000x900: m 148, g 24") << QRectF(20, 20, 10, 10) << QSizeF(1000, 900) << 2.0 << true << QRectF(54, 54, 148, 148);
    // 40 x 1.4 = 56 by 14. The longer side is raised to 108 and the other scales with it, 14 x 108
    // / 56 = 27, so the aspect ratio is kept.
    QTest::newRow("wide source grows by width") << QRectF(100, 100, 40, 10) << c << 1.4 << true << QRectF(161, 131, 108, 27);
    QTest::newRow("tall source grows by height") << QRectF(100, 100, 10, 40) << c << 1.4 << true << QRectF(131, 161, 27, 108);

    // Maximum: 56 % of each side.
    QTest::newRow("wide within limit") << QRectF(10, 10, 300, 20) << c << 1.0 << true << QRectF(331, 51, 420, 28);
    // 300 x 1.4 = 420 exceeds 56 % of 600 = 336, so both sides scale by 0.8, giving 22.4 x 336.
    // Below does not fit (310 + 21 + 336 > 600), so the box goes above, and 10 - 21 - 336 clamps
    // to 0.
    QTest::newRow("tall shrinks to fit") << QRectF(10, 10, 20, 300) << c << 1.0 << true << QRectF(51, 0, 22.4, 336);
}

void AnnotationGeometryTest::magnifierPopoutRect()
{
    QFETCH(QRectF, source);
    QFETCH(QSizeF, canvas);
    QFETCH(double, zoom);
    QFETCH(bool, flippedY);
    QFETCH(QRectF, expected);
    // The leading :: selects the free function rather than this slot of the same name.
    const QRectF got = ::magnifierPopoutRect(source, canvas, zoom, flippedY);
    // Only the degenerate NaN row expects NaN, and near() can never match NaN, so that row is
    // checked here.
    if (std::isnan(expected.width())) {
        QVERIFY(std::isnan(got.width()));
        QCOMPARE(got.x(), expected.x());
        return;
    }
    QVERIFY2(near(got, expected), qPrintable(show(got)));
}

void AnnotationGeometryTest::toolLabelsAndOrder()
{
    // The order of allCases is part of the check: the label and symbol lists must match position
    // by position.
    const QList<AnnotationTool> all = allCases<AnnotationTool>();
    QCOMPARE(all.size(), 17);
    QStringList labels;
    QStringList symbols;
    for (AnnotationTool t : all) {
        labels << rawValue(t);
        symbols << symbol(t);
    }
    // These labels are the raw values, and some differ from the case names: Select is cursor, Step
    // is counter and Cursor is cursorStamp.
    QCOMPARE(labels, QStringList({"Select", "Crop", "Redact", "Box stroke", "Fill", "Oval", "Line", "Arrow", "Text",
                                  "Pixelate", "Blur", "Magnify", "Spotlight", "Step", "Cursor", "Pencil",
                                  "Highlight"}));
    QCOMPARE(symbols, QStringList({"cursorarrow", "crop", "eye.slash", "rectangle", "square.fill", "circle",
                                   "line.diagonal", "arrow.down.left", "textformat", "checkerboard.rectangle",
                                   "drop.degreesign", "plus.magnifyingglass", "scope", "1.circle",
                                   "cursorarrow.click.2", "pencil", "highlighter"}));
    // The toolbar is a subset in its own order: Highlight, last in allCases, comes first here.
    QCOMPARE(AnnotationTools::toolbarTools(),
             QList<AnnotationTool>({AnnotationTool::highlighter, AnnotationTool::smartRedact, AnnotationTool::pixelate,
                                    AnnotationTool::blur, AnnotationTool::rectangle}));
}

void AnnotationGeometryTest::toolRawValueParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1 = no tool
    QTest::newRow("Select") << "Select" << int(AnnotationTool::cursor);
    QTest::newRow("Box stroke") << "Box stroke" << int(AnnotationTool::rectangle);
    QTest::newRow("Step") << "Step" << int(AnnotationTool::counter);
    QTest::newRow("Cursor") << "Cursor" << int(AnnotationTool::cursorStamp);
    QTest::newRow("Highlight") << "Highlight" << int(AnnotationTool::highlighter);
    // Parsing accepts only the exact label: lower case, the case name and a trailing space all
    // give no tool.
    QTest::newRow("lower case") << "select" << -1;
    QTest::newRow("case name, not label") << "cursor" << -1;
    QTest::newRow("trailing space") << "Select " << -1;
    QTest::newRow("empty") << "" << -1;
}

void AnnotationGeometryTest::toolRawValueParsing()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // If a row expected a tool that did not parse, value() would throw std::bad_optional_access
    // and fail the test.
    const std::optional<AnnotationTool> tool = fromRawValue<AnnotationTool>(text);
    if (expected < 0)
        QVERIFY(!tool.has_value());
    else
        QCOMPARE(int(tool.value()), expected);
}

void AnnotationGeometryTest::elementDefaultsAndIdentity()
{
    // Constructed without a strength argument; the fields checked below are the defaults the
    // constructor fills in.
    const AnnotationElement e(AnnotationTool::rectangle, QRectF(0.1, 0.2, 0.3, 0.4), std::nullopt);
    QCOMPARE(e.strength, 1.0);
    QCOMPARE(e.text, QStringLiteral("Text"));
    QCOMPARE(e.sequence, qint64(1));
    QVERIFY(!e.popoutRect.has_value());
    QVERIFY(e.dragStart == AnnotationResizeHandle::topLeft);
    QVERIFY(!e.id.isNull());

    const AnnotationElement same(AnnotationTool::rectangle, QRectF(0.1, 0.2, 0.3, 0.4), std::nullopt);
    QVERIFY(e != same); // a fresh id for each construction
    // A copy keeps the id, so it compares equal.
    const AnnotationElement copy = e;
    QVERIFY(copy == e);
}

void AnnotationGeometryTest::elementEqualityIsExact()
{
    // Built with a pop-out rectangle and strength 2.0. Each block below resets c from e and
    // changes one field.
    const AnnotationElement e(AnnotationTool::magnify, QRectF(0.1, 0.2, 0.3, 0.4), QRectF(0.5, 0.5, 0.2, 0.2), 2.0);

    AnnotationElement c = e;
    // The next double above 2.0: a one-ulp change already makes the elements unequal.
    c.strength = std::nextafter(2.0, 3.0);
    QVERIFY(c != e);

    c = e;
    c.rect.setX(0.1 + 2e-14); // QRectF == would call this equal
    QVERIFY(c != e);

    c = e;
    // A present pop-out rectangle against an absent one counts as a difference.
    c.popoutRect.reset();
    QVERIFY(c != e);

    c = e;
    // A 1e-15 change in height, which QRectF == would hide, still makes the elements differ.
    c.popoutRect = QRectF(0.5, 0.5, 0.2, 0.2 + 1e-15);
    QVERIFY(c != e);

    c = e;
    c.sequence = 2;
    QVERIFY(c != e);

    c = e;
    // Text is compared case-sensitively, so Text and text differ.
    c.text = QStringLiteral("text");
    QVERIFY(c != e);

    c = e;
    // The corner a drag began from is part of equality as well.
    c.dragStart = AnnotationResizeHandle::bottomRight;
    QVERIFY(c != e);

    // Rectangles compare as rectangles: the same area written from its other
    // corner (negative size) is equal, exactly. (Binary fractions, so the
    // corners add up without rounding.)
    const AnnotationElement f(AnnotationTool::magnify, QRectF(0.25, 0.5, 0.25, 0.25), QRectF(0.5, 0.5, 0.25, 0.25));
    AnnotationElement g = f;
    // (0.5, 0.75) with size -0.25 spans x 0.25..0.5 and y 0.5..0.75, the same area as f.rect.
    g.rect = QRectF(0.5, 0.75, -0.25, -0.25);
    QVERIFY(exactlyEqual(g.rect, f.rect));
    QVERIFY(g == f);
    // (0.75, 0.5, -0.25, 0.25) standardises to (0.5, 0.5, 0.25, 0.25), which is f's pop-out
    // rectangle.
    g.popoutRect = QRectF(0.75, 0.5, -0.25, 0.25);
    QVERIFY(g == f);
    // A 1e-15 difference after standardising is still a difference.
    g.popoutRect = QRectF(0.75, 0.5, -0.25, 0.25 + 1e-15);
    QVERIFY(g != f);
}

void AnnotationGeometryTest::dragDirection_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QPointF>("lineStart");
    QTest::addColumn<QPointF>("lineEnd");
    // Frame (10, 20, 100, 50); the drag spans that frame.
    QTest::newRow("down right") << QPointF(10, 20) << QPointF(110, 70) << int(AnnotationResizeHandle::topLeft)
                                << QPointF(10, 20) << QPointF(110, 70);
    // The start is at the bottom-left of the end, so the drag began at the bottom-left corner and
    // the line runs from there to the opposite corner.
    QTest::newRow("up right") << QPointF(10, 70) << QPointF(110, 20) << int(AnnotationResizeHandle::bottomLeft)
                              << QPointF(10, 70) << QPointF(110, 20);
    QTest::newRow("down left") << QPointF(110, 20) << QPointF(10, 70) << int(AnnotationResizeHandle::topRight)
                               << QPointF(110, 20) << QPointF(10, 70);
    QTest::newRow("up left") << QPointF(110, 70) << QPointF(10, 20) << int(AnnotationResizeHandle::bottomRight)
                             << QPointF(110, 70) << QPointF(10, 20);
    // A level drag counts as top: the direction still follows the horizontal motion.
    QTest::newRow("level, right to left") << QPointF(110, 20) << QPointF(10, 20)
                                          << int(AnnotationResizeHandle::topRight) << QPointF(110, 20)
                                          << QPointF(10, 70);
}

void AnnotationGeometryTest::dragDirection()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(int, corner);
    QFETCH(QPointF, lineStart);
    QFETCH(QPointF, lineEnd);
    // The element's own rect plays no part: every expected point is a corner of the frame passed
    // to lineStart and lineEnd.
    AnnotationElement e(AnnotationTool::arrow, QRectF(0.1, 0.1, 0.5, 0.5), std::nullopt);
    // dragCorner looks only at the two points. In the level row, equal y counts as top and x
    // moving left gives topRight, so lineEnd is the frame's bottom-left (10, 70), although the
    // drag never left y 20.
    e.dragStart = AnnotationElement::dragCorner(start, end);
    QCOMPARE(int(e.dragStart), corner);
    const QRectF frame(10, 20, 100, 50);
    QCOMPARE(e.lineStart(frame), lineStart);
    QCOMPARE(e.lineEnd(frame), lineEnd);

    // The same line in a y-upward frame of the same area: the points mirror
    // across the frame's horizontal midline (y' = top + bottom - y).
    auto mirrored = [&](QPointF p) { return QPointF(p.x(), frame.top() + frame.bottom() - p.y()); };
    // Passing false gives the y-up frame. With top 20 and bottom 70, a point at y 20 maps to 70.
    QCOMPARE(e.lineStart(frame, false), mirrored(lineStart));
    QCOMPARE(e.lineEnd(frame, false), mirrored(lineEnd));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(AnnotationGeometryTest)
#include "tst_annotation_geometry.moc"
