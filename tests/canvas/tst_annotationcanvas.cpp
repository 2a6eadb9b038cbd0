/*
 * Tests the annotation canvas by driving it as a user would and reading back what it leaves: the
 * editor state's annotations, selection and tool, the crop requests and status kept by the fake
 * capture source, or the canvas's grabbed pixels. Each test builds a Fixture, which ties one
 * EditorState and one FakeCaptureImageSource to a shown canvas, and sends it mouse presses, moves
 * and releases through QTest. Table-driven slots get their rows from the matching _data slot.
 * CountingFilters stands in for the pixel filters, so tests can count filter calls or make every
 * call fail. The feathered-patch test works on CanvasImagery directly and rebuilds the expected
 * pixels itself from PixelFilters and FeatherMask.
 */
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasImagery.h"
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "render/FeatherMask.h"
#include "render/ImageProcessing.h"
#include "render/PixelFilters.h"
#include "render/Typeface.h"

#include "support/FakeCaptureImageSource.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

// Registers AnnotationTool with the meta-type system so it can be a QTest column type and be read
// with QFETCH.
Q_DECLARE_METATYPE(AnnotationTool)

namespace {

// A capture of one colour, w x h pixels, in premultiplied ARGB.
Picture solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    // Premultiplied ARGB is also the format that stripes() uses for its captures.
    return Picture(image);
}

// One-pixel vertical stripes of black and white: no pixelation cell's mean
// is either of them.
Picture stripes(int w, int h)
{
    // Column 0 is black and the colours alternate from there, so any two neighbouring pixels on a
    // row always differ.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return Picture(image);
}

// The parameter order differs from the AnnotationElement constructor's: strength comes before the
// pop-out here, and the constructor takes the pop-out first.
AnnotationElement element(AnnotationTool tool, const QRectF &rect, double strength = 10,
                          std::optional<QRectF> popout = std::nullopt)
{
    return AnnotationElement(tool, rect, popout, strength);
}

// Compares the four numbers one by one within an absolute tolerance. The default of 1e-9 absorbs
// rounding in unit rects built by dividing points by the canvas size.
bool nearRect(const QRectF &a, const QRectF &b, double tolerance = 1e-9)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

// Used only in failure messages, so a mismatched rect is printed with its numbers.
QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A canvas on an editor state and a fake source, shown at a fixed size.
struct Fixture
{
    // The default 400 x 300 size matches a 4:3 capture, so the image fills the widget. Showing the
    // canvas gives grab() and the QTest mouse events a real widget to work on.
    explicit Fixture(const Picture &capture, QSize size = QSize(400, 300))
        : source(capture)
        , canvas(&state, &source)
    {
        canvas.resize(size);
        canvas.show();
    }

    // Converting to non-premultiplied ARGB32 makes pixel() return plain channel values, which the
    // tests compare with qAlpha, colour names and thresholds.
    QImage grab() { return canvas.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    // toPoint() rounds, so every event lands on a whole widget position.
    void press(QPointF p) { QTest::mousePress(&canvas, Qt::LeftButton, {}, p.toPoint()); }
    void move(QPointF p) { QTest::mouseMove(&canvas, p.toPoint()); }
    void release(QPointF p) { QTest::mouseRelease(&canvas, Qt::LeftButton, {}, p.toPoint()); }
    // When both ends are equal the move is left out, so a click reaches the canvas as a press and
    // a release at one point.
    void drag(QPointF from, QPointF to)
    {
        press(from);
        if (to != from)
            move(to);
        release(to);
    }

    // Members are built in the order they are declared. The canvas takes the addresses of state
    // and source, so they come first and are destroyed after it.
    EditorState state{nullptr};
    FakeCaptureImageSource source;
    ScreenshotAnnotationCanvas canvas;
};

// Filters that count their calls and can be made to fail.
struct CountingFilters
{
    // Counts persist across repaints, so a test can read them before and after a step to see
    // whether any filter ran in between.
    int pixelateCalls = 0;
    int blurCalls = 0;
    // When set, both filters return a null QImage instead of a result.
    bool fail = false;

    // Each lambda captures this, so each call updates the counters of the CountingFilters object
    // that made it. When not failing, the call is passed on to the PixelFilters functions
    // unchanged.
    ImageProcessing::Filters filters()
    {
        return ImageProcessing::Filters{
            [this](const QImage &bitmap, qreal cell, const QRect &region) {
                ++pixelateCalls;
                return fail ? QImage() : PixelFilters::pixelate(bitmap, cell, region);
            },
            [this](const QImage &bitmap, qreal radius, const QRect &region) {
                ++blurCalls;
                return fail ? QImage() : PixelFilters::gaussianBlur(bitmap, radius, region);
            },
        };
    }
};

// The mean of the three channels, from 0 to 255. The tests compare it with thresholds of 110, 40
// and 215.
int brightness(QRgb c)
{
    return (qRed(c) + qGreen(c) + qBlue(c)) / 3;
}

} // namespace

// QTest runs each private slot as a test; a slot named X_data supplies the rows for slot X.
class AnnotationCanvasTest : public QObject
{
    Q_OBJECT

private slots:
    void interaction_data();
    void interaction();
    void cropKeepsAnnotationsWhenItFails_data();
    void cropKeepsAnnotationsWhenItFails();
    void arrowDraggedUpRightPointsUpRight();
    void zoomScalesPointerPositions();
    void dashesAreMeasuredInPoints_data();
    void dashesAreMeasuredInPoints();
    void opacitiesAtStrengthBounds_data();
    void opacitiesAtStrengthBounds();
    void textSizes_data();
    void textSizes();
    void magnifierVeil();
    void redactionShowsNoOriginalPixel_data();
    void redactionShowsNoOriginalPixel();
    void failingFilterShowsFallbackColour_data();
    void failingFilterShowsFallbackColour();
    void draggingComputesNoFilter();
    void featheredPatchIsTheBlurThroughItsMask_data();
    void featheredPatchIsTheBlurThroughItsMask();
    void clipPathLimitsPainting();
    void screenshotSheet();
};

// Setups of the interaction table.
enum class Setup {
    // No annotations before the gesture.
    empty,
    tinyElement,      // one 10 x 4 point rectangle at (200, 150)
    overlapping,      // A (0.1, 0.1, 0.4, 0.4), then B (0.3, 0.3, 0.4, 0.4)
    selectedUnderB,   // A (0.25, 0.2, 0.5, 0.6) selected; B over A's bottom-right corner, later
    magnifierPopout,  // source (0.1, 0.1, 0.2, 0.2), pop-out (0.5, 0.5, 0.3, 0.3)
    selectedMagnifier,  // the same, selected
};

// Most rows use a 400 x 300 canvas on an 800 x 600 capture, so a widget point (x, y) is the unit
// point (x / 400, y / 300). For example, (100, 60) is (0.25, 0.2).
void AnnotationCanvasTest::interaction_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<QSize>("canvasSize");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<int>("count");         // annotations afterwards
    QTest::addColumn<int>("checked");       // index of the element checked (-1: none)
    QTest::addColumn<QRectF>("rect");       // its unit rect
    QTest::addColumn<QRectF>("popout");     // its pop-out (null: none expected)
    QTest::addColumn<bool>("selected");     // it is selected afterwards
    QTest::addColumn<AnnotationTool>("toolAfter");
    QTest::addColumn<int>("crops");

    const QSize fits(400, 300);  // capture 800 x 600: imageRect (0, 0, 400, 300)
    // A click at (100, 60) gives an element at (0.25, 0.2) of the minimum size, 0.035 of each
    // dimension. The element stays selected and the tool goes back to the cursor.
    QTest::newRow("click draws the minimum size and returns to the cursor")
        << int(Setup::empty) << AnnotationTool::rectangle << fits << QPointF(100, 60) << QPointF(100, 60) << 1 << 0
        << QRectF(0.25, 0.2, 0.035, 0.035) << QRectF() << true << AnnotationTool::cursor << 0;
    // The click at x 390 is the unit x 0.975. The minimum width would pass the image's edge, so it
    // is cut to 1 - 0.975 = 0.025.
    QTest::newRow("click at the right edge is cut there")
        << int(Setup::empty) << AnnotationTool::ellipse << fits << QPointF(390, 60) << QPointF(390, 60) << 1 << 0
        << QRectF(0.975, 0.2, 0.025, 0.035) << QRectF() << true << AnnotationTool::cursor << 0;
    // A crop click adds no annotation and keeps the crop tool. It sends one crop request, which
    // interaction() checks is the minimum region at (0.25, 0.2).
    QTest::newRow("crop click crops the minimum region")
        << int(Setup::empty) << AnnotationTool::crop << fits << QPointF(100, 60) << QPointF(100, 60) << 0 << -1
        << QRectF() << QRectF() << false << AnnotationTool::crop << 1;
    // Dragging from (300, 240) back to (100, 60) is normalised to (0.25, 0.2, 0.5, 0.6), the same
    // as the forward drag.
    QTest::newRow("reverse drag gives the same rectangle")
        << int(Setup::empty) << AnnotationTool::rectangle << fits << QPointF(300, 240) << QPointF(100, 60) << 1 << 0
        << QRectF(0.25, 0.2, 0.5, 0.6) << QRectF() << true << AnnotationTool::cursor << 0;
    // Both x positions lie outside the image on this 500-wide canvas, so the rect spans the unit
    // width 0 to 1. y 20 and 299 give a top of 20/300 and a height of 279/300.
    QTest::newRow("points outside the image are pulled onto its edge")
        << int(Setup::empty) << AnnotationTool::highlighter << QSize(500, 300) << QPointF(10, 20)
        << QPointF(490, 299) << 1 << 0 << QRectF(0, 20.0 / 300, 1, 279.0 / 300) << QRectF() << true
        << AnnotationTool::cursor << 0;
    QTest::newRow("cursor tool drag changes nothing")
        << int(Setup::empty) << AnnotationTool::cursor << fits << QPointF(100, 60) << QPointF(200, 200) << 0 << -1
        << QRectF() << QRectF() << false << AnnotationTool::cursor << 0;
    // The tiny element covers points (200, 150, 10, 4). The press at (217, 160) misses it but
    // falls inside its 28-point hit area, so the drag of (10, 10) moves it to 0.5 + 10/400 = 0.525
    // and 0.5 + 10/300. This row expects the moved element at the 0.035 minimum size.
    QTest::newRow("28-point hit area moves a tiny element instead of drawing")
        << int(Setup::tinyElement) << AnnotationTool::rectangle << fits << QPointF(217, 160) << QPointF(227, 170)
        << 1 << 0 << QRectF(0.525, 0.5 + 10.0 / 300, 0.035, 0.035) << QRectF() << true << AnnotationTool::cursor
        << 0;
    // (222, 152) is outside that hit area, so the click draws a second element at (222/400,
    // 152/300).
    QTest::newRow("outside the 28-point area draws")
        << int(Setup::tinyElement) << AnnotationTool::rectangle << fits << QPointF(222, 152) << QPointF(222, 152)
        << 2 << 1 << QRectF(222.0 / 400, 152.0 / 300, 0.035, 0.035) << QRectF() << true << AnnotationTool::cursor
        << 0;
    // (160, 120) is unit (0.4, 0.4), inside both A and B. B, drawn later, is picked and moved by
    // (40, 30), which is (0.1, 0.1), from 0.3 to 0.4.
    QTest::newRow("overlap: the later element is in front")
        << int(Setup::overlapping) << AnnotationTool::cursor << fits << QPointF(160, 120) << QPointF(200, 150)
        << 2 << 1 << QRectF(0.4, 0.4, 0.4, 0.4) << QRectF() << true << AnnotationTool::cursor << 0;
    // The same gesture leaves A where it was and unselected.
    QTest::newRow("overlap: the earlier element keeps its place")
        << int(Setup::overlapping) << AnnotationTool::cursor << fits << QPointF(160, 120) << QPointF(200, 150)
        << 2 << 0 << QRectF(0.1, 0.1, 0.4, 0.4) << QRectF() << false << AnnotationTool::cursor << 0;
    // A's bottom-right handle is at (300, 240), inside B's area (B starts at points (280, 210)).
    // The handle still wins, and the drag of (20, 10) gives a width of 0.5 + 20/400 = 0.55 and a
    // height of (180 + 10)/300.
    QTest::newRow("a handle wins over a hit area in front of it")
        << int(Setup::selectedUnderB) << AnnotationTool::cursor << fits << QPointF(300, 240) << QPointF(320, 250)
        << 2 << 0 << QRectF(0.25, 0.2, 0.55, 190.0 / 300) << QRectF() << true << AnnotationTool::cursor << 0;
    // The handle goes up and left past the fixed corner at (100, 60). The rect becomes (60, 20) to
    // (100, 60): x 0.15, width 0.1, y 20/300, height 40/300.
    QTest::newRow("a handle dragged past the opposite corner flips")
        << int(Setup::selectedUnderB) << AnnotationTool::cursor << fits << QPointF(300, 240) << QPointF(60, 20)
        << 2 << 0 << QRectF(0.15, 20.0 / 300, 0.1, 40.0 / 300) << QRectF() << true << AnnotationTool::cursor << 0;
    // The pop-out covers points (200, 150, 120, 90). Pressing inside it with the rectangle tool
    // moves only the pop-out, by (0.1, 0.1); the source rect is unchanged.
    QTest::newRow("a magnifier's pop-out moves alone")
        << int(Setup::magnifierPopout) << AnnotationTool::rectangle << fits << QPointF(260, 195)
        << QPointF(300, 225) << 1 << 0 << QRectF(0.1, 0.1, 0.2, 0.2) << QRectF(0.6, 0.6, 0.3, 0.3) << true
        << AnnotationTool::cursor << 0;
    // The pop-out's bottom-right corner is at (320, 240). Dragging it by (20, 10) gives a width of
    // 0.35 and a height of (90 + 10)/300, while the source rect stays put.
    QTest::newRow("a magnifier's pop-out corner resizes the pop-out alone")
        << int(Setup::selectedMagnifier) << AnnotationTool::cursor << fits << QPointF(320, 240) << QPointF(340, 250)
        << 1 << 0 << QRectF(0.1, 0.1, 0.2, 0.2) << QRectF(0.5, 0.5, 0.35, 100.0 / 300) << true
        << AnnotationTool::cursor << 0;
    // The source region covers points (40, 30, 80, 60). A click at (80, 60) inside it draws a new
    // element at (0.2, 0.2) instead of grabbing the magnifier.
    QTest::newRow("the source region of a magnifier with a pop-out is not grabbed")
        << int(Setup::magnifierPopout) << AnnotationTool::rectangle << fits << QPointF(80, 60) << QPointF(80, 60)
        << 2 << 1 << QRectF(0.2, 0.2, 0.035, 0.035) << QRectF() << true << AnnotationTool::cursor << 0;
}

void AnnotationCanvasTest::interaction()
{
    QFETCH(int, setup);
    QFETCH(AnnotationTool, tool);
    QFETCH(QSize, canvasSize);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(int, count);
    QFETCH(int, checked);
    QFETCH(QRectF, rect);
    QFETCH(QRectF, popout);
    QFETCH(bool, selected);
    QFETCH(AnnotationTool, toolAfter);
    QFETCH(int, crops);

    // An 800 x 600 grey capture at the row's canvas size. Only the point-to-unit mapping matters
    // for this test, not the colour.
    Fixture f(solid(800, 600, Qt::darkGray), canvasSize);
    QList<AnnotationElement> list;
    switch (Setup(setup)) {
    case Setup::empty:
        break;
    case Setup::tinyElement:
        list << element(AnnotationTool::rectangle, QRectF(0.5, 0.5, 0.025, 4.0 / 300));
        break;
    case Setup::overlapping:
        list << element(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.4, 0.4))
             << element(AnnotationTool::filledRectangle, QRectF(0.3, 0.3, 0.4, 0.4));
        break;
    case Setup::selectedUnderB:
        list << element(AnnotationTool::rectangle, QRectF(0.25, 0.2, 0.5, 0.6))
             << element(AnnotationTool::ellipse, QRectF(0.7, 0.7, 0.2, 0.2));
        break;
    case Setup::magnifierPopout:
    case Setup::selectedMagnifier:
        list << element(AnnotationTool::magnify, QRectF(0.1, 0.1, 0.2, 0.2), 2, QRectF(0.5, 0.5, 0.3, 0.3));
        break;
    }
    f.state.setAnnotations(list);
    // Only the two "selected" setups select the first element before the gesture; the others start
    // with no selection.
    if (Setup(setup) == Setup::selectedUnderB || Setup(setup) == Setup::selectedMagnifier)
        f.state.setSelectedAnnotationID(list.first().id);
    f.state.setSelectedTool(tool);
    // Kept so a crop can be seen to replace the source's picture, which isSameObject() tells
    // apart.
    const Picture before = f.source.currentImage();

    f.drag(from, to);

    const QList<AnnotationElement> &after = f.state.annotations();
    QCOMPARE(after.size(), count);
    QCOMPARE(f.state.selectedTool(), toolAfter);
    QCOMPARE(f.source.cropRequests.size(), crops);
    if (crops > 0) {
        // The request is in unit coordinates: the click at (100, 60) grown to the minimum size.
        QVERIFY2(nearRect(f.source.cropRequests.first(), QRectF(0.25, 0.2, 0.035, 0.035)),
                 qPrintable(describe(f.source.cropRequests.first())));
        QVERIFY(!f.source.currentImage().isSameObject(before));
    }
    if (checked < 0) {
        // Every row with no element to check starts empty, so this requires that the gesture left
        // nothing selected.
        QVERIFY(!f.state.selectedAnnotationID() || Setup(setup) != Setup::empty);
        return;
    }
    const AnnotationElement &got = after.at(checked);
    QVERIFY2(nearRect(got.rect, rect, 1e-9), qPrintable(describe(got.rect)));
    if (!popout.isNull()) {
        QVERIFY(got.popoutRect);
        QVERIFY2(nearRect(*got.popoutRect, popout, 1e-9), qPrintable(describe(*got.popoutRect)));
    }
    // The checked element must be the selected one exactly when the row says so; for the "earlier
    // element" row it must not be.
    QCOMPARE(f.state.selectedAnnotationID() == std::optional<QUuid>(got.id), selected);
}

void AnnotationCanvasTest::cropKeepsAnnotationsWhenItFails_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("sourceKeepsOne");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QString>("status");
    // Failing: both annotations stay, and the status asks for a larger selection.
    QTest::newRow("failed crop keeps the annotations") << true << false << 2
                                                       << QStringLiteral("Crop failed. Try a larger selection.");
    QTest::newRow("successful crop clears them") << false << false << 0 << QStringLiteral("Cropped screenshot.");
    // On success the annotations are replaced by whatever the source hands back as kept through
    // the crop; here that is one element.
    QTest::newRow("successful crop keeps what the source carries over")
        << false << true << 1 << QStringLiteral("Cropped screenshot.");
}

void AnnotationCanvasTest::cropKeepsAnnotationsWhenItFails()
{
    QFETCH(bool, fails);
    QFETCH(bool, sourceKeepsOne);
    QFETCH(int, remaining);
    QFETCH(QString, status);
    Fixture f(solid(800, 600, Qt::darkGray));
    f.state.setAnnotations({element(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.2, 0.2)),
                            element(AnnotationTool::arrow, QRectF(0.5, 0.5, 0.2, 0.2))});
    const QList<AnnotationElement> drawn = f.state.annotations();
    const AnnotationElement carried = element(AnnotationTool::smartRedact, QRectF(0.2, 0.3, 0.4, 0.1));
    // keptThroughCrop is the list the fake source returns after a crop succeeds. Left empty, a
    // successful crop leaves no annotations.
    if (sourceKeepsOne)
        f.source.keptThroughCrop = {carried};
    f.state.setSelectedAnnotationID(f.state.annotations().first().id);
    f.state.setSelectedTool(AnnotationTool::crop);
    // Makes the fake source reject the crop request.
    f.source.failCrops = fails;
    const Picture before = f.source.currentImage();

    // From outside both elements' hit areas.
    f.drag(QPointF(20, 280), QPointF(380, 120));

    // The request is made whether the crop fails or not. The status text comes from the source,
    // and the picture is replaced only on success.
    QCOMPARE(f.source.cropRequests.size(), 1);
    QCOMPARE(f.source.status, status);
    QCOMPARE(f.source.currentImage().isSameObject(before), fails);
    QCOMPARE(f.state.annotations().size(), remaining);
    // The selection is cleared in every row, even when the annotations stay.
    QVERIFY(!f.state.selectedAnnotationID());
    // The source is asked about the annotations drawn before a crop that succeeded.
    QCOMPARE(f.source.keptThroughCropAsked,
             fails ? QList<QList<AnnotationElement>>() : QList<QList<AnnotationElement>>{drawn});
    // The carried element comes back as it was handed over, not rebuilt.
    if (sourceKeepsOne)
        QCOMPARE(f.state.annotations(), QList{carried});
}

void AnnotationCanvasTest::arrowDraggedUpRightPointsUpRight()
{
    Fixture f(solid(800, 600, Qt::black));
    f.state.setSelectedTool(AnnotationTool::arrow);
    f.state.setAnnotationStroke(4);
    // The drag goes up and to the right. The stored rect is normalised, so the direction has to
    // come from the element's line ends.
    f.drag(QPointF(100, 240), QPointF(300, 60));
    QCOMPARE(f.state.annotations().size(), 1);
    const AnnotationElement arrow = f.state.annotations().first();
    // With the image filling the 400 x 300 widget, rectInImage turns the unit rect back into
    // points, so the ends can be compared with the drag's own points.
    const QRectF frame = CanvasGeometry::rectInImage(arrow.rect, QRectF(0, 0, 400, 300));
    QCOMPARE(arrow.lineStart(frame), QPointF(100, 240));
    QCOMPARE(arrow.lineEnd(frame), QPointF(300, 60));

    f.state.setSelectedAnnotationID(std::nullopt);  // no outline or handles in the picture
    const QImage shot = f.grab();
    // A pixel counts as yellow when red is over 200, green over 150 and blue under 80 on the black
    // capture.
    const auto yellowAt = [&](int x, int y) {
        const QRgb c = shot.pixel(x, y);
        return qRed(c) > 200 && qGreen(c) > 150 && qBlue(c) < 80;
    };
    // The shaft runs from the bottom-left to the top-right corner ...
    QVERIFY(yellowAt(200, 150));
    QVERIFY(yellowAt(102, 238));
    // ... not along the other diagonal.
    QVERIFY(!yellowAt(104, 64));
    QVERIFY(!yellowAt(296, 236));
    // The head is at the top-right end: its strokes reach back towards the
    // bottom-left, 18 points long, off the shaft (the shaft's angle is about
    // -42°, the strokes about 12° and 72° below the horizontal, backwards).
    const qreal a = std::atan2(-180.0, 200.0);
    for (const qreal side : {-1.0, 1.0}) {
        const qreal b = a + side * 3.14159265358979 / 6;
        const QPointF tip(300 - 14 * std::cos(b), 60 - 14 * std::sin(b));
        QVERIFY2(yellowAt(int(std::lround(tip.x())), int(std::lround(tip.y()))),
                 qPrintable(QStringLiteral("head stroke at %1, %2").arg(tip.x()).arg(tip.y())));
    }
    // Nothing at the start end but the shaft.
    const qreal b = a + 3.14159265358979 / 6;
    QVERIFY(!yellowAt(int(std::lround(100 + 14 * std::cos(b))), int(std::lround(240 + 14 * std::sin(b)))));
}

void AnnotationCanvasTest::zoomScalesPointerPositions()
{
    // At 50 % the image is shown half size about the centre: a click at
    // widget (150, 105) is canvas (100, 60).
    Fixture f(solid(800, 600, Qt::darkGray));
    // The zoom is about the widget's centre (200, 150). Widget (150, 105) maps to 200 + (150 -
    // 200) / 0.5 = 100 and 150 + (105 - 150) / 0.5 = 60, and (250, 195) maps to (300, 240).
    f.canvas.setZoom(0.5);
    f.state.setSelectedTool(AnnotationTool::rectangle);
    f.drag(QPointF(150, 105), QPointF(250, 195));
    QCOMPARE(f.state.annotations().size(), 1);
    QVERIFY2(nearRect(f.state.annotations().first().rect, QRectF(0.25, 0.2, 0.5, 0.6)),
             qPrintable(describe(f.state.annotations().first().rect)));
    // The layout is unchanged: the image rectangle is still the whole widget.
    QCOMPARE(f.canvas.imageRect(), QRectF(0, 0, 400, 300));
    // Painting is scaled too: the left quarter of the widget is empty.
    f.state.setSelectedAnnotationID(std::nullopt);
    const QImage shot = f.grab();
    // At half size the image covers widget x 100 to 300, so (50, 150) is outside it and
    // transparent, and (200, 150) is inside it and opaque.
    QCOMPARE(qAlpha(shot.pixel(50, 150)), 0);
    QCOMPARE(qAlpha(shot.pixel(200, 150)), 255);
}

void AnnotationCanvasTest::dashesAreMeasuredInPoints_data()
{
    QTest::addColumn<bool>("cropDraft");
    QTest::newRow("selection outline") << false;
    QTest::newRow("crop draft") << true;
}

void AnnotationCanvasTest::dashesAreMeasuredInPoints()
{
    QFETCH(bool, cropDraft);
    Fixture f(solid(800, 600, Qt::black));
    // Both cases put a dashed line along widget row 60 from x 60 to 360. The crop draft goes from
    // (60, 60), and the line element's outline covers points (60, 60, 300, 180).
    const int top = 60;
    if (cropDraft) {
        // Held mid-drag: the draft is showing.
        f.state.setSelectedTool(AnnotationTool::crop);
        f.press(QPointF(60, top));
        f.move(QPointF(360, 240));
    } else {
        // A line runs along the diagonal, away from the top edge's middle.
        f.state.setAnnotations({element(AnnotationTool::line, QRectF(0.15, 0.2, 0.75, 0.6), 1)});
        f.state.setSelectedAnnotationID(f.state.annotations().first().id);
    }
    const QImage shot = f.grab();
    // The press is released only after the grab, so the draft is on screen while pixels are read
    // and the gesture still ends normally.
    if (cropDraft)
        f.release(QPointF(360, 240));
    // Runs of bright pixels along the top edge, away from the corners.
    QList<int> on, off;
    // The scan runs from x 80 to 339, clear of the corners at 60 and 360. A pixel brighter than
    // 110 on the black capture counts as part of a dash.
    bool bright = brightness(shot.pixel(80, top)) > 110;
    int run = 0;
    for (int x = 80; x < 340; ++x) {
        const bool b = brightness(shot.pixel(x, top)) > 110;
        if (b == bright) {
            ++run;
            continue;
        }
        (bright ? on : off).append(run);
        bright = b;
        run = 1;
    }
    QVERIFY(on.size() > 10);
    // The first runs are cut by where the scan started.
    for (int i = 1; i < on.size(); ++i)
        QVERIFY2(std::abs(on[i] - 7) <= 1, qPrintable(QStringLiteral("dash %1").arg(on[i])));
    for (int i = 1; i < off.size(); ++i)
        QVERIFY2(std::abs(off[i] - 5) <= 1, qPrintable(QStringLiteral("gap %1").arg(off[i])));
}

void AnnotationCanvasTest::opacitiesAtStrengthBounds_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<double>("strength");
    QTest::addColumn<bool>("whiteCapture");
    QTest::addColumn<QPoint>("sample");
    QTest::addColumn<double>("alpha");
    // Element (0.25, 0.2, 0.5, 0.6): points (100, 60, 200, 180).
    QTest::newRow("filled rectangle at 0") << AnnotationTool::filledRectangle << 0.0 << false << QPoint(200, 150)
                                           << 0.04;
    QTest::newRow("filled rectangle at 100") << AnnotationTool::filledRectangle << 100.0 << false
                                             << QPoint(200, 150) << 0.72;
    QTest::newRow("highlighter at 0") << AnnotationTool::highlighter << 0.0 << false << QPoint(200, 150) << 0.12;
    QTest::newRow("highlighter at 100") << AnnotationTool::highlighter << 100.0 << false << QPoint(200, 150)
                                        << 0.42;
    // On a white capture the spotlight dims what lies outside the element, so the sample (30, 20)
    // sits outside it, above and left of (100, 60).
    QTest::newRow("spotlight at 0") << AnnotationTool::spotlight << 0.0 << true << QPoint(30, 20) << 0.12;
    QTest::newRow("spotlight at 100") << AnnotationTool::spotlight << 100.0 << true << QPoint(30, 20) << 0.82;
}

void AnnotationCanvasTest::opacitiesAtStrengthBounds()
{
    QFETCH(AnnotationTool, tool);
    QFETCH(double, strength);
    QFETCH(bool, whiteCapture);
    QFETCH(QPoint, sample);
    QFETCH(double, alpha);
    Fixture f(solid(800, 600, whiteCapture ? Qt::white : Qt::black));
    f.state.setAnnotations({element(tool, QRectF(0.25, 0.2, 0.5, 0.6), strength)});
    const QRgb got = f.grab().pixel(sample);
    // Yellow over black, or black over white.
    const QColor yellow = StandardColor::yellow();
    // Over white, black at alpha a gives grey 1 - a. Over black, yellow at alpha a gives each
    // yellow channel times a. For example, a filled rectangle at strength 100 expects 0.72 of
    // yellow's red.
    const QColor expected = whiteCapture
        ? QColor::fromRgbF(float(1 - alpha), float(1 - alpha), float(1 - alpha))
        : QColor::fromRgbF(float(yellow.redF() * alpha), float(yellow.greenF() * alpha),
                           float(yellow.blueF() * alpha));
    // Each channel may be off by up to 2 levels, to allow for rounding in blending.
    QVERIFY2(std::abs(qRed(got) - expected.red()) <= 2 && std::abs(qGreen(got) - expected.green()) <= 2
                 && std::abs(qBlue(got) - expected.blue()) <= 2,
             qPrintable(QStringLiteral("got %1 expected %2").arg(QColor(got).name(), expected.name())));
    if (tool == AnnotationTool::spotlight) {
        // Inside the spotlight the capture stays undimmed.
        QCOMPARE(f.grab().pixel(200, 150), qRgb(255, 255, 255));
    }
}

void AnnotationCanvasTest::textSizes_data()
{
    QTest::addColumn<double>("heightPoints");
    QTest::addColumn<double>("strength");
    QTest::addColumn<double>("fontSize");
    // The expected sizes fit height × strength / 100 kept between 14 and 44. 60 × 0.48 = 28.8; 20
    // × 0.48 = 9.6 is raised to 14; 200 × 0.76 = 152 is cut to 44.
    QTest::newRow("60 high at 48: 28.8") << 60.0 << 48.0 << 28.8;
    QTest::newRow("20 high at 48: at least 14") << 20.0 << 48.0 << 14.0;
    QTest::newRow("200 high at 76: at most 44") << 200.0 << 76.0 << 44.0;
}

void AnnotationCanvasTest::textSizes()
{
    QFETCH(double, heightPoints);
    QFETCH(double, strength);
    QFETCH(double, fontSize);
    Fixture f(solid(800, 600, Qt::black), QSize(400, 300));
    // The element covers points (40, 30, 320, heightPoints), so the badge is centred on x 200.
    AnnotationElement text(AnnotationTool::text, QRectF(0.1, 0.1, 0.8, heightPoints / 300), std::nullopt, strength,
                           QStringLiteral("Hi"));
    f.state.setAnnotations({text});
    const QImage shot = f.grab();
    // The badge is the label plus 8 points above and below; measure its
    // height down a column of its left padding (clear of the letters and
    // of the rounded corners).
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The label is measured at the expected size with the same bold face. probe is only a paint
    // device for the measuring call.
    const QSizeF label = Typeface::measure(QStringLiteral("Hi"), fontSize, QFont::Bold, &probe);
    // The badge is label width + 24 wide and centred on 200, so this column is 11 points inside
    // its left edge. For example, a 30-point label puts the column at 200 - 27 + 11 = 184.
    const int column = int(std::lround(200 - (label.width() + 24) / 2 + 11));
    int yellowRows = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const QRgb c = shot.pixel(column, y);
        if (qRed(c) > 200 && qBlue(c) < 80)
            ++yellowRows;
    }
    const qreal expected = label.height() + 16;
    // The height at 2 points larger is used only in the failure message, to show how far a
    // near-miss size would be.
    const qreal other = Typeface::measure(QStringLiteral("Hi"), fontSize + 2, QFont::Bold, &probe).height() + 16;
    // A match within 1.5 rows allows for antialiased edge rows that fall on either side of the
    // colour test.
    QVERIFY2(std::abs(yellowRows - expected) <= 1.5,
             qPrintable(QStringLiteral("badge %1 rows, expected %2 (2 points more: %3)")
                            .arg(yellowRows)
                            .arg(expected)
                            .arg(other)));
}

void AnnotationCanvasTest::magnifierVeil()
{
    // Over a black capture the source region shows only the veil: white at
    // 0.04 when committed, 0.08 while dragged out.
    Fixture f(solid(800, 600, Qt::black));
    f.state.setAnnotations({element(AnnotationTool::magnify, QRectF(0.1, 0.1, 0.3, 0.3), 2)});
    // (100, 75) is inside the source region at points (40, 30, 120, 90). White at 0.04 over black
    // gives 255 × 0.04 ≈ 10.
    const int committed = qRed(f.grab().pixel(100, 75));
    QVERIFY2(std::abs(committed - 10) <= 1, qPrintable(QString::number(committed)));

    f.state.setAnnotations({});
    f.state.setSelectedTool(AnnotationTool::magnify);
    // The drag covers the same region as the committed element, so the same pixel is read. White
    // at 0.08 over black gives about 20.
    f.press(QPointF(40, 30));
    f.move(QPointF(160, 120));
    const int draft = qRed(f.grab().pixel(100, 75));
    f.release(QPointF(160, 120));
    QVERIFY2(std::abs(draft - 20) <= 1, qPrintable(QString::number(draft)));
    QCOMPARE(f.state.annotations().size(), 1);
    // Releasing the magnifier drag creates the element with a pop-out already set.
    QVERIFY(f.state.annotations().first().popoutRect);
}

void AnnotationCanvasTest::redactionShowsNoOriginalPixel_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<int>("inset");  // pixels of the rectangle's edge not checked
    QTest::newRow("pixelate (rounded: corners left out)") << AnnotationTool::pixelate << 3;
    QTest::newRow("smart redaction (square: every pixel)") << AnnotationTool::smartRedact << 0;
}

void AnnotationCanvasTest::redactionShowsNoOriginalPixel()
{
    QFETCH(AnnotationTool, tool);
    QFETCH(int, inset);
    // The capture is shown one pixel per point, so an original pixel would
    // be pure black or white.
    Fixture f(stripes(400, 300));
    // Points (102, 61.5, 200, 180). The half-point top edge means the patch does not line up with
    // the pixel grid.
    f.state.setAnnotations({element(tool, QRectF(0.255, 0.205, 0.5, 0.6), 4)});
    const QImage shot = f.grab();
    // toAlignedRect rounds outward to (102, 61, 200, 181), so the partly covered top and bottom
    // rows are checked too.
    const QRect patch = QRectF(102, 61.5, 200, 180).toAlignedRect();
    int original = 0;
    for (int y = patch.top(); y <= patch.bottom(); ++y)
        for (int x = patch.left(); x <= patch.right(); ++x) {
            const bool edge = x < patch.left() + inset || x > patch.right() - inset || y < patch.top() + inset
                || y > patch.bottom() - inset;
            // A pixel is skipped only if it lies in the edge band and within 8 pixels of two sides
            // at once. With an inset of 0 no pixel is in the band, so the smart redaction is
            // checked everywhere.
            if (edge && (x - patch.left() < 8 || patch.right() - x < 8) && (y - patch.top() < 8 || patch.bottom() - y < 8))
                continue;  // a rounded corner
            const int b = brightness(shot.pixel(x, y));
            // A stripe pixel shown unchanged is 0 or 255. Any value below 40 or above 215 is
            // counted as close enough to an original to fail.
            if (b < 40 || b > 215)
                ++original;
        }
    QCOMPARE(original, 0);
}

void AnnotationCanvasTest::failingFilterShowsFallbackColour_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::newRow("pixelate") << AnnotationTool::pixelate;
    QTest::newRow("smart redaction") << AnnotationTool::smartRedact;
}

void AnnotationCanvasTest::failingFilterShowsFallbackColour()
{
    QFETCH(AnnotationTool, tool);
    Fixture f(stripes(400, 300));
    CountingFilters counting;
    // Every filter call returns a null image, so each redaction must fall back to a flat colour.
    counting.fail = true;
    f.canvas.setFilters(counting.filters());
    f.state.setAnnotations({element(tool, QRectF(0.25, 0.2, 0.5, 0.6), 8)});
    const QImage shot = f.grab();
    // Smart redaction is checked here through the pixelate counter as well, so both tools go
    // through the pixelate filter.
    QVERIFY(counting.pixelateCalls > 0);
    const QColor fallback = ImageProcessing::redactionFallbackColor();
    // The centre and two points near opposite corners of the element at points (100, 60, 200,
    // 180).
    for (const QPoint p : {QPoint(200, 150), QPoint(110, 70), QPoint(290, 230)})
        QCOMPARE(QColor(shot.pixel(p)).name(), fallback.name());
    if (tool == AnnotationTool::smartRedact) {
        // Square corners: the very corner pixel is covered too.
        QCOMPARE(QColor(shot.pixel(100, 60)).name(), fallback.name());
    }
}

void AnnotationCanvasTest::draggingComputesNoFilter()
{
    // 1600 x 1200 pixels shown in 400 x 300 points, so there are four capture pixels per point.
    Fixture f(solid(1600, 1200, Qt::darkCyan), QSize(400, 300));
    CountingFilters counting;
    f.canvas.setFilters(counting.filters());
    f.state.setAnnotations({element(AnnotationTool::blur, QRectF(0.05, 0.05, 0.2, 0.2), 8),
                            element(AnnotationTool::pixelate, QRectF(0.3, 0.05, 0.2, 0.2), 12),
                            element(AnnotationTool::smartRedact, QRectF(0.55, 0.05, 0.2, 0.2), 12),
                            element(AnnotationTool::magnify, QRectF(0.05, 0.5, 0.15, 0.15), 2),
                            element(AnnotationTool::arrow, QRectF(0.5, 0.5, 0.3, 0.3), 4)});
    // The first paint computes the filtered layers. The counts after it are the baseline that
    // dragging must not raise.
    f.grab();
    const int pixelate = counting.pixelateCalls;
    const int blur = counting.blurCalls;
    QVERIFY(pixelate > 0 && blur > 0);

    // Drag the arrow, then the blur patch, repainting at every step.
    for (const QPointF start : {QPointF(260, 195), QPointF(60, 45)}) {
        f.press(start);
        for (int i = 1; i <= 10; ++i) {
            f.move(start + QPointF(3 * i, 2 * i));
            f.canvas.repaint();
        }
        f.release(start + QPointF(30, 20));
    }
    f.grab();
    // Equal counts show the layers already computed were reused, even while the blur patch itself
    // was moved.
    QCOMPARE(counting.pixelateCalls, pixelate);
    QCOMPARE(counting.blurCalls, blur);
    // Index 4 is the arrow, moved by 30/400 and 20/300 in unit terms.
    QVERIFY(nearRect(f.state.annotations().at(4).rect, QRectF(0.5 + 30.0 / 400, 0.5 + 20.0 / 300, 0.3, 0.3)));

    // A new capture drops the layers at once.
    QVERIFY(f.canvas.imagery().cachedCount() > 0);
    f.source.setImage(solid(1600, 1200, Qt::darkRed));
    // Replacing the source's image clears the cache right away, before any repaint.
    QCOMPARE(f.canvas.imagery().cachedCount(), 0);
}

void AnnotationCanvasTest::featheredPatchIsTheBlurThroughItsMask_data()
{
    // The capture is set up at one device pixel per unit, so these numbers are pixel positions and
    // sizes.
    QTest::addColumn<QRectF>("rect");  // drawing units (one device pixel each)
    QTest::addColumn<double>("radius");
    QTest::addColumn<QRect>("clip");  // device pixels; empty: none

    QTest::newRow("large patch") << QRectF(40.3, 30.6, 500.4, 300.2) << 12.0 << QRect();
    QTest::newRow("small patch, wide blur") << QRectF(200, 150, 60, 40) << 20.0 << QRect();
    QTest::newRow("cut by the capture's edge") << QRectF(-30.5, 280.2, 400, 200) << 10.0 << QRect();
    // The same patch as the first row, painted under a clip; the expected image uses the same
    // clip.
    QTest::newRow("partial repaint") << QRectF(40.3, 30.6, 500.4, 300.2) << 12.0 << QRect(300, 100, 200, 300);
}

// The canvas puts a blur patch down piece by piece of its mask; the result
// is the blurred layer through the whole mask (the mask of the whole
// rectangle, blurred whole), put down at the patch's whole-pixel place.
void AnnotationCanvasTest::featheredPatchIsTheBlurThroughItsMask()
{
    QFETCH(QRectF, rect);
    QFETCH(double, radius);
    QFETCH(QRect, clip);

    const Picture capture = stripes(640, 480);
    // The painter is shifted by this offset, so the comparison also checks that the offset is
    // carried through.
    const QPoint offset(20, 10);  // where the capture lies on the device
    QImage shown(700, 520, QImage::Format_ARGB32_Premultiplied);
    shown.fill(QColor(20, 90, 160));
    QImage expected = shown;
    CanvasImagery imagery;
    // 640 x 480 units for a 640 x 480 bitmap at ratio 1: one pixel per unit.
    imagery.setCapture(capture, QSizeF(640, 480), 1);
    {
        QPainter p(&shown);
        if (!clip.isEmpty())
            p.setClipRect(clip);
        p.translate(offset);
        // drawFeathered reports whether it painted. A false result would leave shown unchanged,
        // and the comparison would be meaningless.
        QVERIFY(imagery.drawFeathered(p, rect, 8, radius));
    }

    // The whole capture is blurred in one pass, the reference the piecewise result must match.
    const QImage blurred = PixelFilters::gaussianBlur(capture.bitmap(), radius);
    const int reach = PixelFilters::blurReach(radius);
    // The whole mask: the rounded rect at the patch's size, feathered by the radius, with a margin
    // of reach pixels on every side.
    const QImage mask = FeatherMask::roundedRectWhole(rect.size(), 8, radius, reach);
    // The patch's top-left is rounded to whole pixels, then moved out by the margin. For (40.3,
    // 30.6) that is (40, 31) - (reach, reach).
    const QPoint corner = QPoint(int(std::round(rect.left())), int(std::round(rect.top()))) - QPoint(reach, reach);
    QImage patch(mask.size(), QImage::Format_ARGB32_Premultiplied);
    patch.fill(Qt::transparent);
    {
        QPainter t(&patch);
        // Source mode copies the blurred capture so that patch pixel (0, 0) is the blurred pixel
        // at corner.
        t.setCompositionMode(QPainter::CompositionMode_Source);
        t.drawImage(-corner, blurred);
        // DestinationIn keeps each copied pixel only as far as the mask's alpha at that place.
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawImage(0, 0, mask);
    }
    {
        QPainter p(&expected);
        if (!clip.isEmpty())
            p.setClipRect(clip);
        p.drawImage(offset + corner, patch);
    }
    // An exact comparison: the piecewise drawing must give the same bytes as the whole patch put
    // down once.
    QCOMPARE(shown, expected);
}

void AnnotationCanvasTest::clipPathLimitsPainting()
{
    Fixture f(solid(800, 600, Qt::white));
    QPainterPath clip;
    // A 40-point corner radius, so the top-left corner pixels lie outside the clip.
    clip.addRoundedRect(QRectF(0, 0, 400, 300), 40, 40);
    f.canvas.setClipPath(clip);
    const QImage shot = f.grab();
    // (1, 1) is outside the corner's arc and stays transparent; the centre is painted fully.
    QCOMPARE(qAlpha(shot.pixel(1, 1)), 0);
    QCOMPARE(qAlpha(shot.pixel(200, 150)), 255);
    // The clip's edge is antialiased: some pixel on the corner's arc is partly covered.
    int partial = 0;
    // The diagonal from (0, 0) to (39, 39) crosses the arc once, so antialiasing should leave at
    // least one pixel partly covered there.
    for (int i = 0; i < 40; ++i) {
        const int a = qAlpha(shot.pixel(i, i));
        partial += a > 0 && a < 255;
    }
    QVERIFY(partial > 0);
}

// Writes a sheet of every tool on the canvas to $VELMORAX_SCREENSHOT_DIR when
// set (to look at), and otherwise only checks that each tool draws.
void AnnotationCanvasTest::screenshotSheet()
{
    // When empty, no files are written and the test only checks that each tool draws something.
    const QString dir = qEnvironmentVariable("VELMORAX_SCREENSHOT_DIR");
    QImage desktop(testsupport::sharedFixture(QStringLiteral("desktop-2880x1800.png")));
    // When the shared image cannot be loaded, the stripes are used. Both give a 16:10 capture, the
    // same shape as the 640 x 400 canvas.
    const Picture capture = desktop.isNull() ? stripes(800, 500) : Picture(desktop.scaled(1440, 900));
    // A fresh Fixture for each tool, so no tool's annotations or selection carry over to the next.
    for (AnnotationTool tool : allCases<AnnotationTool>()) {
        Fixture f(capture, QSize(640, 400));
        const Picture plain = capture;
        const QImage empty = f.grab();
        f.state.setSelectedTool(tool);
        // Set for every tool; it gives the text tool a label to draw.
        f.state.setAnnotationText(QStringLiteral("Release notes"));
        // The drag goes from (180, 120) to (420, 260), well inside the image.
        f.drag(QPointF(180, 120), QPointF(420, 260));
        if (!dir.isEmpty())
            f.grab().save(QStringLiteral("%1/canvas-%2.png").arg(dir, symbol(tool)));
        // Cursor and crop leave no annotation, so only the other tools must change the picture.
        const bool draws = tool != AnnotationTool::cursor && tool != AnnotationTool::crop;
        if (draws) {
            // Without a selection the grab has no outline or handles, so any change comes from the
            // drawn element alone.
            f.state.setSelectedAnnotationID(std::nullopt);
            QVERIFY2(f.grab() != empty, qPrintable(rawValue(tool)));
        }
    }
    if (dir.isEmpty())
        return;
    // The crop draft mid-drag, and the canvas at 79 % inside a rounded clip.
    Fixture crop(capture, QSize(640, 400));
    crop.state.setSelectedTool(AnnotationTool::crop);
    crop.press(QPointF(180, 120));
    crop.move(QPointF(420, 260));
    crop.grab().save(dir + QStringLiteral("/canvas-crop-draft.png"));
    crop.release(QPointF(420, 260));
    Fixture zoomed(capture, QSize(640, 400));
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 640, 400), 28, 28);
    zoomed.canvas.setClipPath(clip);
    // Zoom and clip are both set before the magnifier is drawn, so the saved image shows them
    // together.
    zoomed.canvas.setZoom(0.79);
    zoomed.state.setSelectedTool(AnnotationTool::magnify);
    zoomed.drag(QPointF(200, 150), QPointF(300, 210));
    zoomed.grab().save(dir + QStringLiteral("/canvas-zoom79.png"));
}

QTEST_MAIN(AnnotationCanvasTest)
#include "tst_annotationcanvas.moc"
