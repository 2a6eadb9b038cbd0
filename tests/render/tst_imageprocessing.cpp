/*
 * Checks the image pipeline's numbers and pixels with Qt Test: pictures and their identity,
 * burning annotations into a capture, composing a capture onto a backdrop, device frames, edge
 * colour and cropping. Each private slot builds small synthetic pictures with the helpers in the
 * anonymous namespace, calls one pipeline function and compares sizes, rects or pixels, often
 * within a tolerance. A slot ending in _data fills a table that its partner reads back with
 * QFETCH, and the partner runs once per row. initTestCase points ResourceLocator at the runtime
 * directory first. drawnFrameGeometry swaps those roots for an empty folder and then restores
 * them, so later slots find the frame overlays again.
 */
#include "model/ColorHex.h"
#include "model/ResourceLocator.h"
#include "model/UnitGeometry.h"
#include "render/ImageProcessing.h"
#include "render/Pens.h"
#include "render/PixelFilters.h"
#include "render/PointPainting.h"
#include "render/Typeface.h"

#include "support/TestSupport.h"

#include <QColorSpace>
#include <QFontInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace ImageProcessing;

// Registered so these types can be table columns and QFETCH arguments; QColorSpace is included for
// the colour-profile rows.
Q_DECLARE_METATYPE(Alignment)
Q_DECLARE_METATYPE(DeviceFrameStyle)
Q_DECLARE_METATYPE(AnnotationTool)
Q_DECLARE_METATYPE(AnnotationResizeHandle)
Q_DECLARE_METATYPE(QColorSpace)

namespace {

// Builds a one-colour picture of w x h points on a bitmap of ceil(w * scale) by ceil(h * scale)
// pixels: at scale 2, 100 x 50 points become 200 x 100 pixels.
Picture solid(int w, int h, QColor color, qreal scale = 1.0)
{
    QImage image(int(std::ceil(w * scale)), int(std::ceil(h * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    // The size in points is passed with the bitmap, so points and pixels can differ, as
    // burnInKeepsTheCaptureScale relies on.
    return Picture(image, QSizeF(w, h));
}

// Fixed seed 11 gives the same opaque noise on every run, so a failing pixel can be reproduced;
// random colours make any moved, filtered or resampled pixel show in a comparison.
Picture noisePicture(int w, int h)
{
    QRandomGenerator random(11);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    return Picture(image);
}

// 1-pixel black and white checks: every pixel differs from any cell's mean.
Picture checkerboard(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return Picture(image);
}

// Absolute tolerance, not relative: the default 1e-6 suits values in points, and callers widen it
// where the expected numbers are given to two decimals.
bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance;
}

// Compares rects component by component, each within the same absolute tolerance.
bool nearRect(const QRectF &a, const QRectF &b, double tolerance = 1e-6)
{
    return near(a.x(), b.x(), tolerance) && near(a.y(), b.y(), tolerance)
        && near(a.width(), b.width(), tolerance) && near(a.height(), b.height(), tolerance);
}

// Prints ten significant digits in failure messages, enough to show how far a fractional rect is
// off.
QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x(), 0, 'g', 10).arg(r.y(), 0, 'g', 10)
        .arg(r.width(), 0, 'g', 10).arg(r.height(), 0, 'g', 10);
}

// Shorthand for an annotation with a tool, a rect and a strength, with the fourth constructor
// argument left empty; the tests pass the rect as fractions of the capture.
AnnotationElement element(AnnotationTool tool, const QRectF &rect, double strength = 1.0)
{
    return AnnotationElement(tool, rect, std::nullopt, strength);
}

// What a backdrop is painted through.
enum class BackdropClip { none, strips, ellipse, roundedRect, fractionalRect };

// Reads the bitmap in pixel coordinates, not points; for pictures at scale 1 the two agree.
QRgb px(const Picture &picture, int x, int y)
{
    return picture.bitmap().pixel(x, y);
}

} // namespace

// Registered so the clip kind can be a data column.
Q_DECLARE_METATYPE(BackdropClip)

class ImageProcessingTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any other slot.
    void initTestCase();

    // Pictures and identities
    void pictureKeepsFractionalSizeAndIdentity();
    // Each slot ending in _data fills the table that the same-named slot then reads with QFETCH,
    // once per row.
    void picturesAreDrawnInSrgb_data();
    void picturesAreDrawnInSrgb();
    void stepsWithNothingToDoReturnTheSameObject();

    // Burn-in
    void emptyListRedrawsTheCapture();
    void toolsWithoutMarks();
    void textAndCounterSizes_data();
    void textAndCounterSizes();
    void textUsesTheBundledBoldAndBlackFaces();
    void textIsSetAtItsExactSize_data();
    void textIsSetAtItsExactSize();
    void cursorStampBox_data();
    void cursorStampBox();
    void fillOpacities_data();
    void fillOpacities();
    void spotlightsDimInOrder();
    void laterFiltersCoverEarlierDrawing_data();
    void laterFiltersCoverEarlierDrawing();
    void linesFollowTheDragDirection_data();
    void linesFollowTheDragDirection();
    void outOfRangeRectsAreClampedExceptForLines();
    void magnifierPlacement();
    void regionFiltersMatchTheWholeImage_data();
    void regionFiltersMatchTheWholeImage();
    void redactionFailsClosed_data();
    void redactionFailsClosed();
    void smartRedactionLeavesNoOriginalPixel();
    void shadowsStayWithTheirElement();
    void burnInKeepsTheCaptureScale();
    void dashesAreMeasuredInDrawingUnits();

    // Composition
    void composeGeometry_data();
    void composeGeometry();
    void surfaceShadow_data();
    void surfaceShadow();
    void composeOutsideNumbers_data();
    void composeOutsideNumbers();
    void composeBackgrounds();
    void gradientBackdropFollowsTheExactFill_data();
    void gradientBackdropFollowsTheExactFill();
    void composeSurfaceAndShadow();
    void capturesStaySharpAtFractionalPlaces();

    // Frames
    void drawnFrameGeometry_data();
    void drawnFrameGeometry();
    void artworkGeometry_data();
    void artworkGeometry();
    void applyDeviceFrame_data();
    void applyDeviceFrame();
    void artworkFramePixels();

    // Analysis
    void averageEdgeColor_data();
    void averageEdgeColor();
    void crop_data();
    void crop();
    void cropStaysInsideTheBitmap();
    void firstVideoFrameWrapsTheReader();
};

// Has to run before the frame tests, because applyDeviceFrame and artwork(style) look their
// overlays up through these roots.
void ImageProcessingTest::initTestCase()
{
    // The overlays the build drew, found the way the program finds them.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
}

void ImageProcessingTest::pictureKeepsFractionalSizeAndIdentity()
{
    QImage bitmap(1256, 891, QImage::Format_ARGB32);
    bitmap.fill(Qt::red);
    // 891 pixel rows carry a height of 890.3 points: the point size is kept as given, not rounded
    // to the bitmap.
    const Picture picture(bitmap, QSizeF(1256, 890.3));
    QCOMPARE(picture.size().height(), 890.3);
    QCOMPARE(picture.pixelSize(), QSize(1256, 891));
    QCOMPARE(picture.bitmap().format(), QImage::Format_ARGB32_Premultiplied);
    // Identity follows the shared object, not the contents. A copy is the same object, a new
    // picture from the same bitmap and size is not, and two empty pictures are not the same object
    // either.
    const Picture copy = picture;
    QVERIFY(copy.isSameObject(picture));
    QVERIFY(!Picture(bitmap, QSizeF(1256, 890.3)).isSameObject(picture));
    QVERIFY(!Picture().isSameObject(Picture()));

    // A device pixel ratio of 2 with no explicit size halves the pixels into points, so 200 x 100
    // becomes 100 x 50 at scale 2.
    QImage retina(200, 100, QImage::Format_ARGB32_Premultiplied);
    retina.setDevicePixelRatio(2);
    QCOMPARE(Picture(retina).size(), QSizeF(100, 50));
    QCOMPARE(Picture(retina).scale(), 2.0);
    // The pixels are shared with the image given, not copied.
    const QImage shared(64, 64, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(Picture(shared, QSizeF(32, 32)).bitmap().constBits(), shared.constBits());

    // So are an opaque grab's (32-bit RGB has the bytes of premultiplied
    // ARGB), and drawing into a copy of the bitmap leaves the grab alone.
    QImage grab(64, 48, QImage::Format_RGB32);
    grab.fill(QColor(10, 20, 30));
    // An arbitrary resolution, set only to check that the metadata survives the wrap.
    grab.setDotsPerMeterX(5000);
    const Picture grabbed(grab);
    QCOMPARE(grabbed.bitmap().constBits(), grab.constBits());
    QCOMPARE(grabbed.bitmap().format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(grabbed.bitmap().dotsPerMeterX(), 5000);
    // An RGB32 grab has no alpha channel, so the picture counts as opaque.
    QVERIFY(grabbed.isOpaque());
    // Filling the copy detaches it from the shared pixels through Qt's implicit sharing, so
    // neither the grab nor the picture's own bitmap changes.
    QImage drawn = grabbed.bitmap();
    drawn.fill(Qt::red);
    QCOMPARE(grab.pixel(5, 5), qRgb(10, 20, 30));
    QCOMPARE(grabbed.bitmap().pixel(5, 5), qRgb(10, 20, 30));
}

void ImageProcessingTest::picturesAreDrawnInSrgb_data()
{
    QTest::addColumn<QColorSpace>("space");
    QTest::addColumn<QColor>("expected");
    // Encoded (51, 153, 51): in Display P3 that green lies outside sRGB's
    // red range; converted it is about (0, 156, 27).
    QTest::newRow("untagged counts as sRGB") << QColorSpace() << QColor(51, 153, 51);
    // An untagged (invalid) colour space and sRGB both leave the encoded colour unchanged; only
    // the P3 row expects a converted value.
    QTest::newRow("sRGB") << QColorSpace(QColorSpace::SRgb) << QColor(51, 153, 51);
    QTest::newRow("Display P3 is converted") << QColorSpace(QColorSpace::DisplayP3) << QColor(0, 156, 27);
}

void ImageProcessingTest::picturesAreDrawnInSrgb()
{
    // A photo with its own colour profile shows its own colours in an
    // export, as it does in any colour-managed viewer.
    QFETCH(QColorSpace, space);
    QFETCH(QColor, expected);
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(QColor(51, 153, 51));
    photo.setColorSpace(space);
    const Picture picture(photo);
    // Rendering with no annotations still draws the photo, and (20, 15) is its centre; 3 levels of
    // tolerance allow for rounding in the colour conversion.
    const QRgb inside = render(picture, {}).bitmap().pixel(20, 15);
    QVERIFY2(std::abs(qRed(inside) - expected.red()) <= 3 && std::abs(qGreen(inside) - expected.green()) <= 3
                 && std::abs(qBlue(inside) - expected.blue()) <= 3,
             qPrintable(QColor(inside).name()));
    // The RGB32 photo is wrapped as premultiplied ARGB, as in the grab case.
    QCOMPARE(picture.bitmap().format(), QImage::Format_ARGB32_Premultiplied);
}

void ImageProcessingTest::stepsWithNothingToDoReturnTheSameObject()
{
    const Picture capture = solid(300, 200, Qt::blue);
    // DeviceFrameStyle::none has nothing to do, so the capture object itself comes back.
    QVERIFY(ImageProcessing::applyDeviceFrame(capture, DeviceFrameStyle::none).isSameObject(capture));
    // The None backdrop with no background image returns the capture itself, whatever the padding,
    // inset, radius, shadow and ratio are.
    const Picture composed = compose(capture, BackdropPreset::none(), 200, 10, 24, 60, QStringLiteral("1:1"),
                                     Alignment::center, QColor(Qt::black), Picture());
    QVERIFY(composed.isSameObject(capture));
    // A copy of "None" is the same backdrop (same id).
    const BackdropPreset none = BackdropPreset::none();
    QVERIFY(compose(capture, none, 0, 0, 0, 0, {}, Alignment::center, QColor(), Picture())
                .isSameObject(capture));
    // With a background image the empty backdrop composes.
    const Picture withBackground = compose(capture, BackdropPreset::none(), 40, 10, 0, 0, QStringLiteral("Auto"),
                                           Alignment::center, QColor(Qt::black), solid(50, 50, Qt::green));
    // With a background image the empty backdrop composes: 300 + 2 * 10 + 2 * 40 = 400 wide and
    // 200 + 20 + 80 = 300 high, since Auto keeps that shape.
    QVERIFY(!withBackground.isSameObject(capture));
    QCOMPARE(withBackground.size(), QSizeF(400, 300));
}

void ImageProcessingTest::emptyListRedrawsTheCapture()
{
    const Picture capture = noisePicture(120, 80);
    // Unlike the shortcuts above, render gives a new picture even for an empty list, and its
    // pixels equal the capture's exactly.
    const Picture rendered = render(capture, {});
    QVERIFY(!rendered.isSameObject(capture));
    QCOMPARE(rendered.size(), capture.size());
    QCOMPARE(rendered.bitmap(), capture.bitmap());
}

void ImageProcessingTest::toolsWithoutMarks()
{
    const Picture capture = noisePicture(120, 80);
    // Cursor and crop elements leave no pixels behind: the output equals the noisy capture bit for
    // bit, even at strength 20.
    const Picture rendered = render(capture, {element(AnnotationTool::cursor, QRectF(0.1, 0.1, 0.5, 0.5), 20),
                                              element(AnnotationTool::crop, QRectF(0.2, 0.2, 0.5, 0.5), 20)});
    QCOMPARE(rendered.bitmap(), capture.bitmap());
}

void ImageProcessingTest::textAndCounterSizes_data()
{
    QTest::addColumn<double>("rectHeight");
    QTest::addColumn<double>("strength");
    QTest::addColumn<double>("textSize");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("counterSize");
    // Columns: rect height in points and strength, then the expected text size, counter diameter
    // and counter font size. Strength 48 gives 46 in a 100-high rect but 16 in a 20-high one, so
    // the text size depends on the height as well as on the strength.
    QTest::newRow("text 48 in 100 high is capped") << 100.0 << 48.0 << 46.0 << 48.0 << 21.6;
    QTest::newRow("text 48 in 20 high is raised") << 20.0 << 48.0 << 16.0 << 48.0 << 21.6;
    QTest::newRow("in between") << 60.0 << 50.0 << 30.0 << 50.0 << 22.5;
    // A counter strength of 10 still gets diameter 24, so the diameter has a floor, while 48 and
    // 50 pass through unchanged.
    QTest::newRow("counter 10") << 60.0 << 10.0 << 16.0 << 24.0 << 12.0;
}

void ImageProcessingTest::textAndCounterSizes()
{
    QFETCH(double, rectHeight);
    QFETCH(double, strength);
    // QTEST compares the result directly with the named column of the current row.
    QTEST(textFontSize(rectHeight, strength), "textSize");
    QTEST(counterDiameter(strength), "diameter");
    QFETCH(double, counterSize);
    // The counter font size is compared within a tolerance because values such as 21.6 are not
    // exact in binary.
    QVERIFY(near(counterFontSize(strength), counterSize));
}

void ImageProcessingTest::textUsesTheBundledBoldAndBlackFaces()
{
    // One typeface with both faces: Black must not fall back to Bold or to a
    // family without it, and a 46-point font is 46 units on a QImage.
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    const QFont black = Typeface::font(21.6, QFont::Black, &device);
    const QFont bold = Typeface::font(46, QFont::Bold, &device);
    // QFontInfo reports the face that was actually matched, so a fallback to another family or
    // weight fails these checks.
    QCOMPARE(QFontInfo(black).family(), QStringLiteral("Inter"));
    QCOMPARE(QFontInfo(black).weight(), int(QFont::Black));
    QCOMPARE(QFontInfo(bold).weight(), int(QFont::Bold));
    // Font sizes are in units of the paint device given, so these metrics match what is drawn on a
    // QImage; the 1.1 to 1.35 band around 46 would catch a font matched at another size.
    const QFontMetricsF metrics(bold, &device);
    // Inter's line height is about 1.21 em.
    QVERIFY2(metrics.height() > 46 * 1.1 && metrics.height() < 46 * 1.35, qPrintable(QString::number(metrics.height())));

    // The badge around the text is drawn in system yellow on the capture, and
    // an empty text exports the word "Text" (more ink than a single space).
    const Picture capture = solid(400, 200, Qt::white);
    // Two texts at strength 48 in the same rect: one empty, one a single space.
    AnnotationElement empty(AnnotationTool::text, QRectF(0.25, 0.25, 0.5, 0.5), std::nullopt, 48, QString());
    AnnotationElement space(AnnotationTool::text, QRectF(0.25, 0.25, 0.5, 0.5), std::nullopt, 48, QStringLiteral(" "));
    const QImage withWord = render(capture, {empty}).bitmap();
    const QImage withSpace = render(capture, {space}).bitmap();
    // The text rect is (100, 50, 200, 100) on the 400 x 200 capture, so (200, 70) lies 30 above
    // its centre, where the badge shows plain yellow.
    QCOMPARE(QColor(withWord.pixel(200, 100 - 30)).name(), StandardColor::yellow().name());
    // Counts pixels whose grey value is below 80; the white capture and the yellow badge add none,
    // so only glyph ink is counted.
    auto dark = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 80;
        return n;
    };
    // More than 200 dark pixels for the empty text, which gets the placeholder word, and none for
    // a space, which is kept as typed.
    QVERIFY(dark(withWord) > 200);
    QCOMPARE(dark(withSpace), 0);
}

void ImageProcessingTest::textIsSetAtItsExactSize_data()
{
    // Font sizes that are not whole numbers, and their doubles.
    QTest::addColumn<double>("size");
    QTest::newRow("16.2") << 16.2;
    QTest::newRow("21.6") << 21.6;
    // 23 and its double, 46, are whole sizes: a control row where rounding would change nothing.
    QTest::newRow("23") << 23.0;
}

void ImageProcessingTest::textIsSetAtItsExactSize()
{
    // The badge is the text's width plus 24: at twice the font size the text
    // part is exactly twice as wide (a font rounded to whole pixels, 21.6 to
    // 22 and 43.2 to 43, would not be).
    QFETCH(double, size);
    // Measures the badge as the widest row of yellow coverage.
    const auto badgeWidth = [](double fontSize) {
        // A 100-unit-high rectangle: the strength is the font size.
        const Picture capture = solid(600, 300, Qt::white);
        // A 480 x 100 rect on the 600 x 300 capture, centred at (300, 150).
        const AnnotationElement text(AnnotationTool::text, QRectF(0.1, 1 / 3.0, 0.8, 1 / 3.0), std::nullopt,
                                     fontSize, QStringLiteral("Steps 1-4"));
        const QImage out = render(capture, {text}).bitmap();
        double widest = 0;
        for (int y = 0; y < out.height(); ++y) {
            double covered = 0;
            for (int x = 0; x < out.width(); ++x)
                covered += std::min(1.0, (255 - qBlue(out.pixel(x, y))) / double(255 - StandardColor::yellow().blue()));
            // Takes the widest row across the badge, since rows through its rounded corners are
            // shorter.
            widest = std::max(widest, covered);
        }
        return widest;
    };
    // Subtracting the badge's 24 leaves the text's own width; at exact sizes twice the font gives
    // twice the width, within 0.5 %.
    const double single = badgeWidth(size) - 24, twice = badgeWidth(2 * size) - 24;
    QVERIFY2(std::abs(twice / single - 2) < 0.005, qPrintable(QStringLiteral("%1 and %2").arg(single).arg(twice)));
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    // Typeface::measure has to scale to within 1e-9 when the size doubles, which checks the
    // measurement path without drawing.
    QVERIFY(near(Typeface::measure(QStringLiteral("8"), 2 * size, QFont::Black, &device).height(),
                 2 * Typeface::measure(QStringLiteral("8"), size, QFont::Black, &device).height(), 1e-9));
}

void ImageProcessingTest::cursorStampBox_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QRectF>("box");
    // A 10 x 10 rect centred at (15, 15) grows to 24 x 30 about that centre: x = 15 - 12 = 3 and y
    // = 15 - 15 = 0.
    QTest::newRow("small is raised to 24 x 30 around the centre") << QRectF(10, 10, 10, 10) << QRectF(3, 0, 24, 30);
    // Already larger than 24 x 30 in both directions, so the rect comes back unchanged.
    QTest::newRow("large is kept") << QRectF(0, 0, 100, 50) << QRectF(0, 0, 100, 50);
}

void ImageProcessingTest::cursorStampBox()
{
    QFETCH(QRectF, rect);
    QFETCH(QRectF, box);
    QVERIFY(nearRect(ImageProcessing::cursorStampBox(rect), box));
}

void ImageProcessingTest::fillOpacities_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<double>("strength");
    QTest::addColumn<double>("alpha");
    // Fill opacity is strength / 100 in the middle of the range, so 24 gives 0.24; 2 is raised to
    // 0.04 and 90 is capped at 0.72.
    QTest::newRow("fill 24") << AnnotationTool::filledRectangle << 24.0 << 0.24;
    QTest::newRow("fill 2 is raised") << AnnotationTool::filledRectangle << 2.0 << 0.04;
    QTest::newRow("fill 90 is capped") << AnnotationTool::filledRectangle << 90.0 << 0.72;
    // The highlighter's 12 gives 0.12 but 64 gives only 0.4, below 0.64.
    QTest::newRow("highlight 12 is raised") << AnnotationTool::highlighter << 12.0 << 0.12;
    QTest::newRow("highlight 64") << AnnotationTool::highlighter << 64.0 << 0.4;
    // For the spotlight the alpha is that of the black laid outside the hole.
    QTest::newRow("spotlight 56 dims") << AnnotationTool::spotlight << 56.0 << 0.56;
}

void ImageProcessingTest::fillOpacities()
{
    // Over white, the inside of the shape shows the fill's opacity; for the
    // spotlight, the outside shows its black.
    QFETCH(AnnotationTool, tool);
    QFETCH(double, strength);
    QFETCH(double, alpha);
    const Picture capture = solid(200, 200, Qt::white);
    const Picture rendered = render(capture, {element(tool, QRectF(0.25, 0.25, 0.5, 0.5), strength)});
    const QColor yellow = StandardColor::yellow();
    if (tool == AnnotationTool::spotlight) {
        // Black at 0.56 over white leaves 255 * 0.44 = 112.2, so red 112 outside; (100, 100) is
        // inside the hole and stays white.
        const int expected = qRound(255 * (1 - alpha));
        QVERIFY(std::abs(qRed(px(rendered, 10, 10)) - expected) <= 1);
        QCOMPARE(px(rendered, 100, 100), qRgb(255, 255, 255));
        return;
    }
    const QRgb inside = px(rendered, 100, 100);
    // Source-over blend of yellow at alpha over white, read on blue, where the two colours differ:
    // at 0.24 it is 255 * 0.76 + 0.24 * yellow's blue.
    const int expectedBlue = qRound(255 * (1 - alpha) + yellow.blue() * alpha);
    QVERIFY2(std::abs(qBlue(inside) - expectedBlue) <= 1,
             qPrintable(QStringLiteral("%1 vs %2").arg(qBlue(inside)).arg(expectedBlue)));
}

void ImageProcessingTest::spotlightsDimInOrder()
{
    // Two spotlights: outside both holes twice dimmed, the first hole once (by
    // the second), the second hole not at all.
    const Picture capture = solid(300, 100, Qt::white);
    // The holes span x 0..90 and 180..270 of the 300-wide capture. Each spotlight dims by 0.5, so
    // 255 becomes 127.5 (128) after one and 63.75 (64) after two.
    const Picture rendered = render(capture, {element(AnnotationTool::spotlight, QRectF(0.0, 0.2, 0.3, 0.6), 50),
                                              element(AnnotationTool::spotlight, QRectF(0.6, 0.2, 0.3, 0.6), 50)});
    QCOMPARE(qRed(px(rendered, 240, 50)), 255);       // second hole
    QVERIFY(std::abs(qRed(px(rendered, 45, 50)) - 128) <= 1);  // first hole, dimmed once
    QVERIFY(std::abs(qRed(px(rendered, 135, 50)) - 64) <= 1);  // outside, dimmed twice
}

void ImageProcessingTest::laterFiltersCoverEarlierDrawing_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    // The row name is the label; the tool itself is the only column.
    QTest::newRow("spotlight") << AnnotationTool::spotlight;
    QTest::newRow("pixelate") << AnnotationTool::pixelate;
    QTest::newRow("smart redact") << AnnotationTool::smartRedact;
    QTest::newRow("blur") << AnnotationTool::blur;
}

void ImageProcessingTest::laterFiltersCoverEarlierDrawing()
{
    // An arrow inside the region vanishes when it comes first and stays when
    // it comes after: the region shows the plain capture, filtered.
    QFETCH(AnnotationTool, tool);
    // A solid capture: blurring, pixelating or spotlighting its centre leaves (30, 60, 200), so
    // any other value there is drawing left over from before.
    const Picture capture = solid(200, 200, QColor(30, 60, 200));
    // A horizontal line at y = 100 from x 60 to 140, strength 6, crossing the region's 40..160
    // square through (100, 100).
    const AnnotationElement arrow = element(AnnotationTool::line, QRectF(0.3, 0.5, 0.4, 0.0), 6);
    const AnnotationElement region = element(tool, QRectF(0.2, 0.2, 0.6, 0.6), 10);
    const Picture before = render(capture, {arrow, region});
    const Picture after = render(capture, {region, arrow});
    QCOMPARE(px(before, 100, 100), qRgb(30, 60, 200));
    // Drawn after the region, the line's yellow lies on top at the centre.
    QCOMPARE(QColor(px(after, 100, 100)).name(), StandardColor::yellow().name());
}

void ImageProcessingTest::linesFollowTheDragDirection_data()
{
    QTest::addColumn<AnnotationResizeHandle>("start");
    QTest::addColumn<QPointF>("headPoint");
    // Line from corner to corner of (20,20)-(180,180); the head lies at the
    // end: for a drag from the top-left, near (180,180).
    const double a = 22 * std::cos(M_PI / 12), b = 22 * std::sin(M_PI / 12);
    // The head's wing ends 22 units back from the tip at pi / 12 to the x axis, with a about 21.25
    // and b about 5.69. From the top-left the point is about (158.75, 174.31), rounded to (159,
    // 174).
    QTest::newRow("from top-left") << AnnotationResizeHandle::topLeft << QPointF(180 - a, 180 - b);
    // Starting at the opposite corner swaps the ends, so the head moves to the other corner with
    // the offsets mirrored.
    QTest::newRow("from bottom-right") << AnnotationResizeHandle::bottomRight << QPointF(20 + a, 20 + b);
    QTest::newRow("from bottom-left") << AnnotationResizeHandle::bottomLeft << QPointF(180 - a, 20 + b);
    QTest::newRow("from top-right") << AnnotationResizeHandle::topRight << QPointF(20 + a, 180 - b);
}

void ImageProcessingTest::linesFollowTheDragDirection()
{
    QFETCH(AnnotationResizeHandle, start);
    QFETCH(QPointF, headPoint);
    // On a black capture any stroke shows as red above 100; the 0.1..0.9 unit rect is (20,
    // 20)-(180, 180) in points.
    const Picture capture = solid(200, 200, Qt::black);
    AnnotationElement arrow = element(AnnotationTool::arrow, QRectF(0.1, 0.1, 0.8, 0.8), 3);
    // dragStart is the handle the drag began at, and the head is expected at the opposite end.
    arrow.dragStart = start;
    const Picture rendered = render(capture, {arrow});
    QVERIFY2(qRed(px(rendered, qRound(headPoint.x()), qRound(headPoint.y()))) > 100, "head stroke missing");
    // The mirrored point at the other end carries no head.
    const QPointF other(200 - headPoint.x(), 200 - headPoint.y());
    // The point mirrored through the centre (100, 100) sits at the tail, where it must stay pure
    // black.
    QCOMPARE(px(rendered, qRound(other.x()), qRound(other.y())), qRgb(0, 0, 0));
}

void ImageProcessingTest::outOfRangeRectsAreClampedExceptForLines()
{
    // The expected rect is (0, 50, 200, 50), not the overlap (0, 50, 100, 50): x moves to 0 with
    // the full width kept, and the height is cut to the 50 left below y = 50.
    QCOMPARE(renderRect(QRectF(-0.5, 0.5, 1.0, 1.0), QSizeF(200, 100)), QRectF(0, 50, 200, 50));
    // A line's corners stay where they are and are cut at the image edge:
    // pencil from (-20, -10) to (180, 90) crosses the image.
    const Picture capture = solid(200, 100, Qt::black);
    // The unit rect (-0.1, -0.1, 1, 1) is (-20, -10, 200, 100) in points. On the line through
    // (-20, -10) and (180, 90), x = 80 gives y = 40, while (100, 30) lies 20 above the line's y =
    // 50.
    const Picture rendered = render(capture, {element(AnnotationTool::pencil, QRectF(-0.1, -0.1, 1.0, 1.0), 4)});
    QVERIFY(qRed(px(rendered, 80, 40)) > 100);
    QCOMPARE(px(rendered, 100, 30), qRgb(0, 0, 0));
}

void ImageProcessingTest::magnifierPlacement()
{
    const QSizeF size(800, 600);
    // The source is (100, 270, 60, 40) in points on 800 x 600, with strength 2.
    AnnotationElement magnifier = element(AnnotationTool::magnify, QRectF(0.125, 0.45, 0.075, 0.0666666667), 2);
    // Placed with the y-up rule and turned back: the same as the y-down rule
    // except on the horizontal midline.
    const QRectF source = renderRect(magnifier.rect, size);
    QVERIFY(nearRect(magnifierPopout(magnifier, size), magnifierPopoutRect(source, size, 2, true), 1e-9));
    // A source on the midline: visually above in both frames.
    magnifier.rect = QRectF(100 / 800.0, 280 / 600.0, 60 / 800.0, 40 / 600.0);
    // The source (100, 280, 60, 40) has its centre at y = 300, exactly half of 600. The expected
    // pop-out is twice its size, 120 x 80 at (181, 179), ending at y = 259, above the source.
    QVERIFY2(nearRect(magnifierPopout(magnifier, size), QRectF(181, 179, 120, 80), 1e-6),
             qPrintable(describe(magnifierPopout(magnifier, size))));
    // A stored pop-out wins whatever the strength.
    magnifier.popoutRect = QRectF(0.5, 0.5, 0.25, 0.25);
    magnifier.strength = 9;
    // The stored unit pop-out (0.5, 0.5, 0.25, 0.25) is used as is: (400, 300, 200 x 150) on 800 x
    // 600.
    QCOMPARE(magnifierPopout(magnifier, size), QRectF(400, 300, 200, 150));

    // Pixels: the pop-out shows the plain capture, stretched, with a white
    // border; the source area is blurred and veiled.
    const Picture capture = solid(800, 600, QColor(0, 200, 0));
    // Rendering uses the stored pop-out. (500, 375) is its centre, (401, 375) is one point inside
    // its left edge, and (130, 290) lies in the source, whose green 200 is veiled to 200 * 0.84 =
    // 168.
    const Picture rendered = render(capture, {magnifier});
    QCOMPARE(px(rendered, 500, 375), qRgb(0, 200, 0));
    QVERIFY(qRed(px(rendered, 401, 375)) > 150);  // border
    QVERIFY(std::abs(qGreen(px(rendered, 130, 290)) - qRound(200 * 0.84)) <= 1);
}

void ImageProcessingTest::regionFiltersMatchTheWholeImage_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<double>("strength");
    QTest::newRow("blur 9") << AnnotationTool::blur << 9.0;
    // Strength 0.5 blurs with radius 1 and pixelate 2 uses cells of 4; the reference below applies
    // the same floors with std::max.
    QTest::newRow("blur 0.5 is radius 1") << AnnotationTool::blur << 0.5;
    QTest::newRow("pixelate 12") << AnnotationTool::pixelate << 12.0;
    QTest::newRow("pixelate 2 is cells of 4") << AnnotationTool::pixelate << 2.0;
}

void ImageProcessingTest::regionFiltersMatchTheWholeImage()
{
    // Inside the clip the export shows exactly what filtering the whole
    // capture gives, though only the region was computed.
    QFETCH(AnnotationTool, tool);
    QFETCH(double, strength);
    const Picture capture = noisePicture(240, 160);
    const QRectF unit(0.3, 0.25, 0.4, 0.5);
    const Picture rendered = render(capture, {element(tool, unit, strength)});
    // The reference filters the whole 240 x 160 capture. The region has to match it pixel for
    // pixel, so its filtering must see the same neighbours and the same cell grid as a whole-image
    // pass.
    const QImage whole = tool == AnnotationTool::blur
        ? PixelFilters::gaussianBlur(capture.bitmap(), std::max(1.0, strength))
        : PixelFilters::pixelate(capture.bitmap(), std::max(4.0, strength));
    // The unit rect (0.3, 0.25, 0.4, 0.5) is (72, 40, 96, 80) on 240 x 160, with 6 cut from each
    // side.
    const QRect inside = QRect(72, 40, 96, 80).adjusted(6, 6, -6, -6); // clear of the rounded corners
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            QCOMPARE(px(rendered, x, y), whole.pixel(x, y));
    // Outside the region the capture is untouched.
    QCOMPARE(px(rendered, 10, 10), capture.bitmap().pixel(10, 10));
}

void ImageProcessingTest::redactionFailsClosed_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::newRow("pixelate") << AnnotationTool::pixelate;
    QTest::newRow("smart redact") << AnnotationTool::smartRedact;
}

void ImageProcessingTest::redactionFailsClosed()
{
    // A pixelation that cannot produce its output: the region is covered, no
    // original pixel is shown inside it.
    QFETCH(AnnotationTool, tool);
    const Picture capture = noisePicture(200, 100);
    // A copy of the standard filters with only pixelate replaced by one that returns a null image,
    // as a failing filter would.
    Filters failing = Filters::standard();
    failing.pixelate = [](const QImage &, qreal, const QRect &) { return QImage(); };
    const QRectF unit(0.2, 0.2, 0.5, 0.6);
    // Smart redaction is expected to fail closed too, though only pixelate was replaced, so it
    // goes through that filter.
    const Picture rendered = render(capture, {element(tool, unit, 12)}, failing);
    // The unit rect is (40, 20, 100, 60) in points. Smart redaction must cover all of it; pixelate
    // must cover at least that rect cut by 3 on each side.
    const QRect inside = tool == AnnotationTool::smartRedact ? QRect(40, 20, 100, 60) : QRect(43, 23, 94, 54);
    // Every checked pixel must be exactly the fallback colour, so the noise shows nowhere inside.
    const QRgb cover = redactionFallbackColor().rgb();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            QVERIFY2(px(rendered, x, y) == cover, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

void ImageProcessingTest::smartRedactionLeavesNoOriginalPixel()
{
    // Fractional edges and corners included: every pixel the patch's
    // rectangle touches is pixellated, none keeps its original value.
    const Picture capture = checkerboard(200, 100);
    const QRectF unit(0.2013, 0.2047, 0.3011, 0.4033);
    const Picture rendered = render(capture, {element(AnnotationTool::smartRedact, unit, 4)});
    // In points the rect is (40.26, 20.47, 60.22, 40.33); toAlignedRect grows it to (40, 20, 61,
    // 41), so partly covered edge pixels are checked too.
    const QRect touched = QRectF(unit.x() * 200, unit.y() * 100, unit.width() * 200, unit.height() * 100).toAlignedRect();
    for (int y = touched.top(); y <= touched.bottom(); ++y)
        for (int x = touched.left(); x <= touched.right(); ++x)
            QVERIFY2(px(rendered, x, y) != capture.bitmap().pixel(x, y),
                     qPrintable(QStringLiteral("original pixel at %1,%2").arg(x).arg(y)));
}

void ImageProcessingTest::shadowsStayWithTheirElement()
{
    // The cursor stamp casts a shadow downward; a rectangle drawn after it
    // casts none.
    const Picture capture = solid(200, 200, Qt::white);
    // The stamp rect is (20, 20, 40, 50) in points, and (46, 74) lies 4 below its bottom edge at
    // 70.
    const Picture stamped = render(capture, {element(AnnotationTool::cursorStamp, QRectF(0.1, 0.1, 0.2, 0.25), 5)});
    QVERIFY(qRed(px(stamped, 46, 74)) < 255); // below the stamp's lower tip
    const Picture both = render(capture, {element(AnnotationTool::cursorStamp, QRectF(0.1, 0.1, 0.2, 0.25), 5),
                                          element(AnnotationTool::rectangle, QRectF(0.5, 0.5, 0.3, 0.3), 2)});
    // Rows 161..174, under the rectangle's bottom edge at 160, stay pure white, so no shadow is
    // cast by the element drawn after the stamp.
    for (int y = 161; y < 175; ++y)
        QCOMPARE(px(both, 130, y), qRgb(255, 255, 255));
}

void ImageProcessingTest::burnInKeepsTheCaptureScale()
{
    // A two-pixels-per-point capture stays one: filters work in its pixels.
    const Picture capture = solid(100, 50, Qt::white, 2.0);
    const Picture rendered = render(capture, {element(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.5, 0.5), 2)});
    QCOMPARE(rendered.size(), QSizeF(100, 50));
    // The pixel (20, 50) is (10, 25) in points: on the left stroke and inside the rect's vertical
    // span of 5..30.
    QCOMPARE(rendered.pixelSize(), QSize(200, 100));
    // The 2-point stroke along x = 10 points covers pixels 18..21.
    QCOMPARE(QColor(px(rendered, 20, 50)).name(), StandardColor::yellow().name());
}

void ImageProcessingTest::dashesAreMeasuredInDrawingUnits()
{
    // 7 on, 5 off at width 2 (QPen alone would draw 14 on, 10 off).
    QImage image(60, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        // Pens::dashed takes its dash lengths in drawing units, while QPen's own dash pattern
        // counts in multiples of the pen width.
        p.setPen(Pens::dashed(Qt::white, 2, 7, 5));
        p.drawLine(QPointF(0, 4), QPointF(60, 4));
    }
    QString runs;
    // Samples the middle row over the first 36 columns, three full 12-unit periods.
    for (int x = 0; x < 36; ++x)
        runs += qRed(image.pixel(x, 4)) > 128 ? QLatin1Char('#') : QLatin1Char('.');
    QCOMPARE(runs, QStringLiteral("#######.....#######.....#######....."));
    // Plain strokes use flat caps and mitred joins, so ends stop where the line stops and corners
    // stay sharp.
    QCOMPARE(Pens::stroke(Qt::white, 3).capStyle(), Qt::FlatCap);
    QCOMPARE(Pens::stroke(Qt::white, 3).joinStyle(), Qt::MiterJoin);
}

void ImageProcessingTest::composeGeometry_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<Alignment>("alignment");
    QTest::addColumn<QSizeF>("canvas");
    // Under 1:1 the 1100 x 600 canvas becomes 1100 x 1100, and a centred surface has its top at
    // (1100 - 520) / 2 = 290.
    QTest::addColumn<QPointF>("surfaceOrigin");
    // 1000 x 500 image, padding 40, inset 10: base canvas 1100 x 600, surface
    // 1020 x 520; y downward (top = smaller y).
    QTest::newRow("1:1 center") << "1:1" << Alignment::center << QSizeF(1100, 1100) << QPointF(40, 290);
    // The canvas width stays at the base width in these rows, so x stays at the padding, 40, for
    // leading and trailing alike.
    QTest::newRow("1:1 topLeading") << "1:1" << Alignment::topLeading << QSizeF(1100, 1100) << QPointF(40, 40);
    QTest::newRow("1:1 top") << "1:1" << Alignment::top << QSizeF(1100, 1100) << QPointF(40, 40);
    // Bottom alignment leaves the padding below: 1100 - 40 - 520 = 540.
    QTest::newRow("1:1 bottomTrailing") << "1:1" << Alignment::bottomTrailing << QSizeF(1100, 1100) << QPointF(40, 540);
    QTest::newRow("1:1 leading") << "1:1" << Alignment::leading << QSizeF(1100, 1100) << QPointF(40, 290);
    QTest::newRow("9:16 bottom") << "9:16" << Alignment::bottom << QSizeF(1100, 1100 / 0.5625)
                                 << QPointF(40, 1100 / 0.5625 - 40 - 520);
    // 16:9 keeps the width and sets the height to 1100 * 9 / 16 = 618.75, so a centred top is
    // (618.75 - 520) / 2 = 49.375; 4:3 gives 825 and 152.5.
    QTest::newRow("16:9 center") << "16:9" << Alignment::center << QSizeF(1100, 618.75) << QPointF(40, 49.375);
    QTest::newRow("4:3 trailing") << "4:3" << Alignment::trailing << QSizeF(1100, 825) << QPointF(40, 152.5);
    QTest::newRow("Auto keeps") << "Auto" << Alignment::topTrailing << QSizeF(1100, 600) << QPointF(40, 40);
    // Auto, an empty string and a ratio the code does not handle all keep the base canvas, with
    // the surface at the padding.
    QTest::newRow("empty keeps") << "" << Alignment::center << QSizeF(1100, 600) << QPointF(40, 40);
    QTest::newRow("other case keeps") << "16:10" << Alignment::center << QSizeF(1100, 600) << QPointF(40, 40);
}

void ImageProcessingTest::composeGeometry()
{
    QFETCH(QString, ratio);
    QFETCH(Alignment, alignment);
    QFETCH(QSizeF, canvas);
    QFETCH(QPointF, surfaceOrigin);
    const ComposeGeometry g = ImageProcessing::composeGeometry(QSizeF(1000, 500), 40, 10, ratio, alignment);
    QVERIFY2(near(g.canvasSize.width(), canvas.width(), 1e-9) && near(g.canvasSize.height(), canvas.height(), 1e-9),
             qPrintable(QStringLiteral("%1 x %2").arg(g.canvasSize.width()).arg(g.canvasSize.height())));
    QVERIFY2(nearRect(g.surfaceRect, QRectF(surfaceOrigin, QSizeF(1020, 520)), 1e-9), qPrintable(describe(g.surfaceRect)));
    QVERIFY(nearRect(g.imageRect, QRectF(surfaceOrigin + QPointF(10, 10), QSizeF(1000, 500)), 1e-9));
    // The drawn canvas has exactly that size (never rounded).
    const Picture composed = compose(solid(1000, 500, Qt::gray), BackdropPreset::gradients().first(), 40, 10, 20, 0,
                                     ratio, alignment, QColor(Qt::black), Picture());
    QCOMPARE(composed.size(), g.canvasSize);
    // The bitmap is the canvas size rounded up, so 618.75 gives 619 rows.
    QCOMPARE(composed.pixelSize(), QSize(int(std::ceil(canvas.width())), int(std::ceil(canvas.height()))));
}

void ImageProcessingTest::surfaceShadow_data()
{
    QTest::addColumn<double>("shadow");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("blur");
    QTest::newRow("0 draws nothing") << 0.0 << false << 0.0 << 0.0 << 0.0;
    // Zero, negative and NaN values give no shadow at all, an empty optional.
    QTest::newRow("negative draws nothing") << -5.0 << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("NaN draws nothing") << std::nan("") << false << 0.0 << 0.0 << 0.0;
    // In both drawn rows the offset is 0.26 and the blur 0.72 times the value: 60 gives 15.6 and
    // 43.2, 200 gives 52 and 144. The alpha goes from 0.17 to 0.42.
    QTest::newRow("60") << 60.0 << true << 0.17 << 15.6 << 43.2;
    QTest::newRow("200 is capped") << 200.0 << true << 0.42 << 52.0 << 144.0;
}

void ImageProcessingTest::surfaceShadow()
{
    QFETCH(double, shadow);
    QFETCH(bool, drawn);
    const auto look = ImageProcessing::surfaceShadow(shadow);
    QCOMPARE(look.has_value(), drawn);
    // Rows without a shadow carry zeros that are never read.
    if (!look)
        return;
    QFETCH(double, alpha);
    QFETCH(double, offset);
    QFETCH(double, blur);
    QVERIFY(near(look->alpha, alpha, 1e-12));
    QVERIFY(near(look->offsetY, offset, 1e-12));
    QVERIFY(near(look->blurRadius, blur, 1e-12));
}

void ImageProcessingTest::composeOutsideNumbers_data()
{
    QTest::addColumn<double>("padding");
    QTest::addColumn<double>("inset");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("shadow");
    QTest::addColumn<bool>("unchanged");
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // unchanged means compose hands back the capture itself: NaN, infinite or oversized values are
    // refused rather than drawn.
    QTest::newRow("NaN padding") << nan << 10.0 << 8.0 << 20.0 << true;
    QTest::newRow("infinite inset") << 10.0 << inf << 8.0 << 20.0 << true;
    QTest::newRow("padding over the pixel budget") << 1e6 << 0.0 << 8.0 << 20.0 << true;
    // 300 + 16000 by 200 + 16000 is 16300 x 16200, about 264 million pixels, above the 250 million
    // bound checked below.
    QTest::newRow("padding 8000 over 250 MP") << 8000.0 << 0.0 << 0.0 << 0.0 << true;
    // A padding of -300 would make the canvas 300 - 600 = -300 wide.
    QTest::newRow("negative canvas") << -300.0 << 0.0 << 0.0 << 0.0 << true;
    // These values do not blow up the canvas, so they still compose: the shadow and radius have to
    // be bounded, and a negative inset shrinks the surface instead of failing.
    QTest::newRow("huge shadow is drawn, bounded") << 20.0 << 5.0 << 8.0 << 1e12 << false;
    QTest::newRow("NaN shadow and radius") << 20.0 << 5.0 << nan << nan << false;
    QTest::newRow("huge radius is a capsule") << 20.0 << 5.0 << 1e300 << 30.0 << false;
    QTest::newRow("negative inset shrinks the surface") << 20.0 << -10.0 << 8.0 << 30.0 << false;
}

void ImageProcessingTest::composeOutsideNumbers()
{
    QFETCH(double, padding);
    QFETCH(double, inset);
    QFETCH(double, radius);
    QFETCH(double, shadow);
    QFETCH(bool, unchanged);
    const Picture capture = solid(300, 200, Qt::white);
    QElapsedTimer timer;
    timer.start();
    const Picture composed = compose(capture, BackdropPreset::gradients().first(), padding, inset, radius, shadow,
                                     QStringLiteral("Auto"), Alignment::center, QColor(Qt::black), Picture());
    QCOMPARE(composed.isSameObject(capture), unchanged);
    if (!unchanged) {
        QVERIFY(!composed.isNull());
        // The pixel count is taken in 64 bits so the product of two large sides cannot overflow an
        // int.
        QVERIFY(composed.pixelSize().width() * qint64(composed.pixelSize().height()) <= 250'000'000);
    }
}

void ImageProcessingTest::composeBackgrounds()
{
    const Picture capture = solid(100, 100, Qt::white);
    // A plain swatch: flat, no glow.
    const BackdropPreset plain = BackdropPreset::plain(QStringLiteral("Test"), QColor(200, 40, 40));
    // A padding of 50 around 100 x 100 gives a 200 x 200 canvas; (2, 2) and (170, 170) both lie in
    // the backdrop.
    const Picture flat = compose(capture, plain, 50, 0, 0, 0, QStringLiteral("Auto"), Alignment::center,
                                 QColor(Qt::white), Picture());
    QCOMPARE(px(flat, 2, 2), qRgb(200, 40, 40));
    QCOMPARE(px(flat, 170, 170), qRgb(200, 40, 40));

    // One colour but not plain: flat fill and the glow (brighter near 84 %
    // across, 84 % down; the disc at its very centre stays unpainted).
    const BackdropPreset single(QStringLiteral("Single"), {QColor(20, 20, 120)}, false);
    const Picture glowing = compose(capture, single, 50, 0, 0, 0, QStringLiteral("Auto"), Alignment::center,
                                    QColor(Qt::white), Picture());
    // 84 % of 200 is 168. The glow's centre pixel keeps the flat colour, and the pixel 12 to its
    // left is brighter.
    const int gx = qRound(0.84 * 200), gy = qRound(0.84 * 200);
    QCOMPARE(px(glowing, gx, gy), qRgb(20, 20, 120));
    QVERIFY(qRed(px(glowing, gx - 12, gy)) > 40);
    // At (2, 2) red is at least the flat 20: the glow only adds light.
    QVERIFY(qRed(px(glowing, 2, 2)) >= 20);
    // No colours, not plain: the dark fallback.
    const BackdropPreset empty(QStringLiteral("Empty"), {}, true);
    const Picture dark = compose(capture, empty, 50, 0, 0, 0, QStringLiteral("Auto"), Alignment::center,
                                 QColor(Qt::white), Picture());
    // The fallback is fromRgbF(0.10, 0.10, 0.11), compared as the same rounded QRgb.
    QCOMPARE(px(dark, 2, 2), QColor::fromRgbF(0.10f, 0.10f, 0.11f).rgb());

    // A gradient: the first colour toward the top-left, the last toward the
    // bottom-right.
    const BackdropPreset two(QStringLiteral("Two"), {QColor(255, 0, 0), QColor(0, 0, 255)}, true);
    const Picture gradient = compose(capture, two, 50, 0, 0, 0, QStringLiteral("Auto"), Alignment::center,
                                     QColor(Qt::white), Picture());
    // The corners of the 200 x 200 canvas carry nearly pure end colours: red at (0, 0) and blue at
    // (199, 199).
    QVERIFY(qRed(px(gradient, 0, 0)) > 250 && qBlue(px(gradient, 0, 0)) < 5);
    QVERIFY(qBlue(px(gradient, 199, 199)) > 250 && qRed(px(gradient, 199, 199)) < 5);

    // A background image wins over the preset: it fills the canvas under a
    // darkening of 0.10 (top) to 0.15 (bottom), no glow.
    const Picture photo = solid(10, 10, QColor(200, 200, 200));
    const Picture withPhoto = compose(capture, two, 50, 0, 0, 0, QStringLiteral("Auto"), Alignment::center,
                                      QColor(Qt::white), photo);
    // Grey 200 darkened by 0.10 is 180 on the top row and by 0.15 is 170 on the bottom; equal red
    // and blue show that no gradient colour is mixed in.
    QVERIFY(std::abs(qRed(px(withPhoto, 100, 0)) - 180) <= 1);
    QVERIFY(std::abs(qRed(px(withPhoto, 100, 199)) - 170) <= 1);
    QCOMPARE(qRed(px(withPhoto, 100, 199)), qBlue(px(withPhoto, 100, 199)));
}

// A gradient backdrop is filled at a quarter of the resolution and scaled
// up, only around what the painter's clip lets through. Against Qt's own
// gradient filled at every pixel through the same clip: no pixel the clip
// lets through is left out or filled wrong (a missing one would keep the
// magenta underneath), none outside it is touched.
void ImageProcessingTest::gradientBackdropFollowsTheExactFill_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<BackdropClip>("clip");
    QTest::newRow("whole, one pixel a point") << QSizeF(301, 187) << 1.0 << BackdropClip::none;
    QTest::newRow("fractional size, two pixels a point") << QSizeF(150.3, 93.7) << 2.0 << BackdropClip::none;
    QTest::newRow("wide: made a few rows at a time") << QSizeF(1203, 301) << 1.0 << BackdropClip::none;
    QTest::newRow("two side strips") << QSizeF(301, 187) << 1.0 << BackdropClip::strips;
    QTest::newRow("ellipse clip") << QSizeF(301, 187) << 1.0 << BackdropClip::ellipse;
    QTest::newRow("rounded clip, two pixels a point") << QSizeF(150.3, 93.7) << 2.0 << BackdropClip::roundedRect;
    QTest::newRow("fractional clip rectangle") << QSizeF(301, 187) << 1.0 << BackdropClip::fractionalRect;
}

void ImageProcessingTest::gradientBackdropFollowsTheExactFill()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, scale);
    QFETCH(BackdropClip, clip);
    const QRectF rect(QPointF(0, 0), size);
    const QList<QColor> colors{QColor(10, 20, 240), QColor(250, 230, 0)};
    const BackdropPreset ramp(QStringLiteral("Ramp"), colors, true);
    // Sizes are rounded up after scaling, so 150.3 x 93.7 at scale 2 gives 301 x 188 pixels.
    const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    // Both fills are drawn on magenta with antialiasing, scaled to points and through the row's
    // clip, so the two images differ only in how the backdrop is filled.
    const auto paint = [&](const std::function<void(QPainter &)> &fill) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        const qreal w = size.width(), h = size.height();
        switch (clip) {
        case BackdropClip::strips: // the export's: the backdrop beside the capture
            // The strips are given in device pixels: the left fifth of the width, and everything
            // from four fifths on.
            PointPainting::clipToDevicePixels(
                p, QRegion(0, 0, pixels.width() / 5, pixels.height()) + QRegion(pixels.width() * 4 / 5, 0,
                                                                                pixels.width(), pixels.height()));
            break;
        case BackdropClip::ellipse: {
            QPainterPath path;
            path.addEllipse(QRectF(w * 0.1, h * 0.15, w * 0.7, h * 0.6));
            p.setClipPath(path);
            break;
        }
        case BackdropClip::roundedRect:
            p.setClipPath(PointPainting::roundedRect(rect.adjusted(7.3, 5.6, -9.1, -4.2), 18));
            break;
        case BackdropClip::fractionalRect:
            p.setClipRect(QRectF(10.4, 7.7, w * 0.5 + 0.3, h * 0.5 + 0.6));
            break;
        case BackdropClip::none:
            break;
        }
        fill(p);
        p.end();
        return image;
    };
    // paintBackdrop with a null background picture draws the preset's gradient alone.
    const QImage smooth = paint([&](QPainter &p) { paintBackdrop(p, ramp, Picture(), rect); });
    const QImage exact = paint([&](QPainter &p) {
        // The reference is Qt's linear gradient from PointPainting::angledGradient at -35 over the
        // whole rect, with the colours spread evenly from stop 0 to stop 1.
        QLinearGradient gradient = PointPainting::angledGradient(rect, -35);
        for (int i = 0; i < colors.size(); ++i)
            gradient.setColorAt(qreal(i) / (colors.size() - 1), colors[i]);
        p.fillRect(rect, gradient);
    });
    // Tracks the largest channel difference over all pixels, alpha included, and where it occurs,
    // for the failure message; one level is allowed.
    int largest = 0;
    QPoint where;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb a = smooth.pixel(x, y), b = exact.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (d > largest) {
                largest = d;
                where = QPoint(x, y);
            }
        }
    }
    QVERIFY2(largest <= 1, qPrintable(QStringLiteral("%1 levels at %2,%3").arg(largest).arg(where.x()).arg(where.y())));
}

void ImageProcessingTest::composeSurfaceAndShadow()
{
    const Picture capture = solid(200, 100, QColor(0, 0, 255));
    const BackdropPreset white = BackdropPreset::plain(QStringLiteral("White"), QColor(Qt::white));
    const auto composeWith = [&](double shadow, QColor inset) {
        // Capture 200 x 100, padding 80, inset 10, radius 12: the surface is (80, 80, 220, 120) in
        // a 380 x 280 canvas, with the capture at (90, 90).
        return compose(capture, white, 80, 10, 12, shadow, QStringLiteral("Auto"), Alignment::center, inset, Picture());
    };
    // Surface: the inset colour around the capture; rounded corners show the
    // backdrop.
    const Picture plain = composeWith(0, QColor(255, 0, 0));
    // (85, 150) is in the inset ring, (150, 150) on the capture, and (80, 80) at the surface's
    // rounded corner.
    QCOMPARE(px(plain, 85, 150), qRgb(255, 0, 0));
    QCOMPARE(px(plain, 150, 150), qRgb(0, 0, 255));
    QCOMPARE(px(plain, 80, 80), qRgb(255, 255, 255));
    // The shadow falls below the surface; without it the backdrop is white.
    const Picture shadowed = composeWith(100, QColor(255, 0, 0));
    // (180, 215) is 15 below the surface's bottom at 200 and (180, 65) is 15 above its top; the
    // shadow darkens below more than above.
    QCOMPARE(px(plain, 180, 215), qRgb(255, 255, 255));
    QVERIFY(qRed(px(shadowed, 180, 215)) < 255);
    QVERIFY(qRed(px(shadowed, 180, 215)) < qRed(px(shadowed, 180, 65)));
    // A translucent inset lets the 0.18 black body show through.
    const Picture translucent = composeWith(60, QColor(255, 255, 255, 0));
    // The 0.18 black body under a transparent inset darkens white to at most 255 * 0.82 = 209.1,
    // plus one level for rounding; above 150 rules out an opaque dark fill.
    QVERIFY(qRed(px(translucent, 85, 150)) <= qRound(255 * 0.82) + 1);
    QVERIFY(qRed(px(translucent, 85, 150)) > 150);
    // With an opaque inset the body does not show, so the ring stays pure red.
    QCOMPARE(px(shadowed, 85, 150), qRgb(255, 0, 0));
    // An invalid inset colour falls back to the dark inset.
    const Picture fallback = composeWith(0, QColor());
    // QColor() is invalid, so the dark inset fromRgbF(0.10, 0.11, 0.13) is used, the same colour
    // averageEdgeColor gives for a null image.
    QCOMPARE(px(fallback, 85, 150), QColor::fromRgbF(0.10f, 0.11f, 0.13f).rgb());
}

void ImageProcessingTest::capturesStaySharpAtFractionalPlaces()
{
    // The browser frame puts a 1200 x 800 capture at (28, 48.3) in a
    // 1256 x 890.3 frame, and the backdrop puts that at (10.25, 10.25): the
    // capture's pixels arrive unchanged, on the nearest whole pixel, never
    // resampled.
    const Picture capture = noisePicture(1200, 800);
    const Picture framed = ImageProcessing::applyDeviceFrame(capture, DeviceFrameStyle::browser);
    // The frame's fractional height is kept, while the capture's pixels land on row 48 for the
    // 48.3 top, shifted by whole pixels only.
    QCOMPARE(framed.size().height(), 890.3);
    for (const QPoint at : {QPoint(100, 100), QPoint(600, 400), QPoint(1100, 700)})
        QCOMPARE(px(framed, 28 + at.x(), 48 + at.y()), capture.bitmap().pixel(at));
    const BackdropPreset white = BackdropPreset::plain(QStringLiteral("White"), QColor(Qt::white));
    const Picture composed = compose(framed, white, 10.25, 0, 0, 0, QStringLiteral("Auto"), Alignment::center,
                                     QColor(Qt::black), Picture());
    // 1256 + 2 * 10.25 = 1276.5 and 890.3 + 20.5 = 910.8, both kept fractional.
    QCOMPARE(composed.size(), QSizeF(1276.5, 910.8));
    // Each placement is rounded on its own, 10.25 to 10 and then the frame's 48, giving row 58
    // rather than 10.25 + 48.3 = 58.55 rounded to 59.
    for (const QPoint at : {QPoint(100, 100), QPoint(600, 400), QPoint(1100, 700)})
        QCOMPARE(px(composed, 10 + 28 + at.x(), 10 + 48 + at.y()), capture.bitmap().pixel(at));
}

void ImageProcessingTest::drawnFrameGeometry_data()
{
    QTest::addColumn<DeviceFrameStyle>("style");
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QSizeF>("frame");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("clipRadius");
    QTest::addColumn<double>("borderRadius");
    QTest::addColumn<double>("topMargin");
    // In the browser row the sides are 28 each and the top 48.3, leaving 890.3 - 48.3 - 800 = 42
    // below; its first dot is 10 x 10 at x = 24, centred at 0.52 of the top margin.
    QTest::addColumn<QRectF>("detail");
    // y downward: details given by their top edges.
    QTest::newRow("browser 1200x800") << DeviceFrameStyle::browser << QSizeF(1200, 800) << QSizeF(1256, 890.3)
                                      << 31.1605 << 21.3605 << 14.022225 << 48.3
                                      << QRectF(24, 0.52 * 48.3 - 5, 10, 10);
    // For the laptop the detail is the base bar, 401.92 wide and 10.734 high, with its bottom 8
    // above the frame's bottom.
    QTest::newRow("laptop 1200x800") << DeviceFrameStyle::macBook << QSizeF(1200, 800) << QSizeF(1256, 894.5)
                                     << 31.3075 << 21.5075 << 14.088375 << 42.0
                                     << QRectF(427.04, 894.5 - 8 - 10.734, 401.92, 10.734);
    QTest::newRow("phone 1200x800") << DeviceFrameStyle::iPhone << QSizeF(1200, 800) << QSizeF(1256, 884)
                                    << 97.24 << 28.0 << 43.758 << 42.0 << QRectF(489.84, 11.808, 276.32, 15.912);
    // The tablet has neither a bar nor dots, so its detail is the null rect.
    QTest::newRow("tablet 1200x800") << DeviceFrameStyle::iPad << QSizeF(1200, 800) << QSizeF(1256, 884) << 66.3
                                     << 28.0 << 29.835 << 42.0 << QRectF();
    // In every row the border radius is 0.45 times the frame radius, for example 97.24 * 0.45 =
    // 43.758. In the browser and laptop rows the clip radius is the frame radius less 9.8.
    QTest::newRow("small capture keeps 0.72") << DeviceFrameStyle::iPad << QSizeF(400, 300)
                                              << QSizeF(440.32, 360.48) << 0.075 * 360.48 << 19.98
                                              << 0.45 * 0.075 * 360.48 << 30.24 << QRectF();
}

void ImageProcessingTest::drawnFrameGeometry()
{
    QFETCH(DeviceFrameStyle, style);
    QFETCH(QSizeF, image);
    QFETCH(QSizeF, frame);
    QFETCH(double, radius);
    QFETCH(double, clipRadius);
    QFETCH(double, borderRadius);
    QFETCH(double, topMargin);
    QFETCH(QRectF, detail);
    const DrawnFrameGeometry g = ImageProcessing::drawnFrameGeometry(style, image);
    QVERIFY2(near(g.frameSize.width(), frame.width()) && near(g.frameSize.height(), frame.height()),
             qPrintable(QStringLiteral("%1 x %2").arg(g.frameSize.width()).arg(g.frameSize.height())));
    QVERIFY2(near(g.frameRadius, radius), qPrintable(QString::number(g.frameRadius, 'g', 12)));
    QVERIFY2(near(g.screenClipRadius, clipRadius, 1e-3), qPrintable(QString::number(g.screenClipRadius, 'g', 12)));
    QVERIFY(near(g.borderRadius, borderRadius));
    QVERIFY(near(g.topMargin, topMargin));
    // The screen sits at the side and top margins with the image's own size, unscaled.
    QVERIFY(nearRect(g.screenRect, QRectF(g.sideMargin, topMargin, image.width(), image.height())));
    // The outline width is 0.004 of the shorter frame side, at least 1.5; 890.3 gives about 3.56.
    QVERIFY(near(g.outlineWidth, std::max(1.5, 0.004 * std::min(frame.width(), frame.height()))));
    // Picks the row's detail: the base bar for the laptop, the top bar for the phone, otherwise
    // the first browser dot or a null rect.
    const QRectF actual = style == DeviceFrameStyle::macBook ? g.baseBar
        : style == DeviceFrameStyle::iPhone                  ? g.topBar
        : g.browserDots.isEmpty()                            ? QRectF()
                                                             : g.browserDots.first();
    QVERIFY2(nearRect(actual, detail, 1e-3), qPrintable(describe(actual)));
    if (style == DeviceFrameStyle::browser) {
        QCOMPARE(g.browserDots.size(), 3);
        QCOMPARE(g.browserDots[2].x(), 60.0);
    }
    // Drawn when there is no overlay for the style: the same size.
    const QTemporaryDir empty;
    // An empty temporary folder as both roots finds no overlay, so the frame is drawn.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(empty.path(), empty.path()));
    const Picture framed = ImageProcessing::applyDeviceFrame(solid(int(image.width()), int(image.height()), Qt::white), style);
    // The roots are restored before the size check, so a failure here still leaves later slots
    // with the real overlays.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
    QVERIFY(near(framed.size().width(), frame.width()) && near(framed.size().height(), frame.height()));
}

void ImageProcessingTest::artworkGeometry_data()
{
    QTest::addColumn<DeviceFrameStyle>("style");
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSizeF>("canvas");
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<QRectF>("imageRect");
    // In the laptop row the screen top is 0.054 * 1585.90 = 85.64, and the 1080-high image is
    // centred in the 1222.73-high screen at 85.64 + 71.365 = 157.01.
    QTest::addColumn<double>("radius");
    // y downward: the laptop's screen top is 0.054 of the canvas height.
    QTest::newRow("laptop 1920x1080") << DeviceFrameStyle::macBook << QSizeF(1920, 1080) << 1.101322
                                      << QSizeF(2819.38, 1585.90) << QRectF(448.28, 85.64, 1920, 1222.73)
                                      << QRectF(448.28, 157.01, 1920, 1080) << 26.43;
    // The phone puts a wide capture in a tall screen, centred at 34.47 + (655.01 - 200) / 2 =
    // 261.98.
    QTest::newRow("phone 300x200") << DeviceFrameStyle::iPhone << QSizeF(300, 200) << 0.587737
                                   << QSizeF(733.50, 733.50) << QRectF(213.45, 34.47, 300, 655.01)
                                   << QRectF(213.45, 261.98, 300, 200) << 30.56;
    // The scale does not go below 0.5, so a 10 x 10 capture fills the screen's width at 397.58
    // square, centred at 56.32 + (588.54 - 397.58) / 2 = 151.80.
    QTest::newRow("tiny capture floors at half size") << DeviceFrameStyle::iPad << QSizeF(10, 10) << 0.5
                                                      << QSizeF(528, 704) << QRectF(65.47, 56.32, 397.58, 588.54)
                                                      << QRectF(65.47, 151.80, 397.58, 397.58) << 14.0;
}

void ImageProcessingTest::artworkGeometry()
{
    QFETCH(DeviceFrameStyle, style);
    QFETCH(QSizeF, image);
    QFETCH(double, scale);
    QFETCH(QSizeF, canvas);
    QFETCH(QRectF, screen);
    QFETCH(QRectF, imageRect);
    QFETCH(double, radius);
    // artwork(style) is dereferenced directly, so every style in these rows has to have artwork.
    const ArtworkGeometry g = ImageProcessing::artworkGeometry(*artwork(style), image);
    QVERIFY2(near(g.scale, scale, 1e-6), qPrintable(QString::number(g.scale, 'g', 10)));
    // Expected values are given to two decimals, hence tolerances of 0.01 here and 1e-6 for the
    // scale.
    QVERIFY(near(g.canvasSize.width(), canvas.width(), 0.01) && near(g.canvasSize.height(), canvas.height(), 0.01));
    QVERIFY2(nearRect(g.screenRect, screen, 0.01), qPrintable(describe(g.screenRect)));
    QVERIFY2(nearRect(g.imageRect, imageRect, 0.01), qPrintable(describe(g.imageRect)));
    QVERIFY2(near(g.screenRadius, radius, 0.01), qPrintable(QString::number(g.screenRadius)));
    const Picture framed = ImageProcessing::applyDeviceFrame(solid(int(image.width()), int(image.height()), Qt::white), style);
    // The picture actually framed has to have exactly the computed canvas size.
    QCOMPARE(framed.size(), g.canvasSize);
}

void ImageProcessingTest::applyDeviceFrame_data()
{
    QTest::addColumn<DeviceFrameStyle>("style");
    QTest::newRow("laptop") << DeviceFrameStyle::macBook;
    QTest::newRow("phone") << DeviceFrameStyle::iPhone;
    QTest::newRow("tablet") << DeviceFrameStyle::iPad;
    QTest::newRow("browser") << DeviceFrameStyle::browser;
}

void ImageProcessingTest::applyDeviceFrame()
{
    // Every framed style gives a new picture with the capture visible at its
    // screen; the frame is drawn around it.
    QFETCH(DeviceFrameStyle, style);
    const Picture capture = solid(600, 400, QColor(10, 200, 30));
    const Picture framed = ImageProcessing::applyDeviceFrame(capture, style);
    QVERIFY(!framed.isSameObject(capture));
    // The browser frame is drawn and placed by drawnFrameGeometry; the other styles use the
    // artwork's image rect.
    const QPointF centre = style == DeviceFrameStyle::browser
        ? ImageProcessing::drawnFrameGeometry(style, capture.size()).screenRect.center()
        : ImageProcessing::artworkGeometry(*artwork(style), capture.size()).imageRect.center();
    QCOMPARE(px(framed, int(centre.x()), int(centre.y())), qRgb(10, 200, 30));
    // Two units in from the left edge, at the same height, is frame, not capture.
    QVERIFY(px(framed, 2, int(centre.y())) != qRgb(10, 200, 30));
}

void ImageProcessingTest::artworkFramePixels()
{
    // A wide capture in the tall phone screen: dark bars above and below it,
    // the device body outside the screen.
    const Picture capture = solid(300, 200, Qt::white);
    const Picture framed = ImageProcessing::applyDeviceFrame(capture, DeviceFrameStyle::iPhone);
    const ArtworkGeometry g = ImageProcessing::artworkGeometry(*artwork(DeviceFrameStyle::iPhone), capture.size());
    // Halfway between the screen's top and the image's top, inside the dark bar above the capture.
    const QPointF bar(g.screenRect.center().x(), (g.screenRect.top() + g.imageRect.top()) / 2);
    QCOMPARE(px(framed, int(bar.x()), int(bar.y())), QColor::fromRgbF(0.06f, 0.07f, 0.08f).rgb());
    // Four units left of the screen is the device body and fully opaque; the corner (2, 2) lies
    // outside the body and is fully transparent.
    QCOMPARE(qAlpha(px(framed, int(g.screenRect.left() - 4), int(g.screenRect.center().y()))), 255);
    QCOMPARE(qAlpha(px(framed, 2, 2)), 0);
}

void ImageProcessingTest::averageEdgeColor_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QColor>("expected");
    // A null image gives the dark default, fromRgbF(0.10, 0.11, 0.13).
    QTest::newRow("no bitmap") << QImage() << QColor::fromRgbF(0.10f, 0.11f, 0.13f);
    QImage one(1, 1, QImage::Format_ARGB32);
    one.setPixel(0, 0, qRgb(12, 130, 250));
    QTest::newRow("one pixel") << one << QColor(12, 130, 250);
    QImage transparent(30, 30, QImage::Format_ARGB32);
    transparent.fill(qRgba(0, 0, 0, 0));
    // Fully transparent pixels count as black, and in every row the result must be opaque.
    QTest::newRow("transparent is opaque black") << transparent << QColor(0, 0, 0);
    // 20 % grey, 80 % saturated red, spread alike (columns): grey wins.
    QImage mixed(50, 50, QImage::Format_ARGB32);
    // Every fifth column is grey, so 20 % grey against 80 % pure red; grey winning shows that
    // neutral pixels weigh more than their share.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            mixed.setPixel(x, y, x % 5 == 0 ? qRgb(128, 128, 128) : qRgb(255, 0, 0));
    QTest::newRow("grey 20 % beats colour 80 %") << mixed << QColor(128, 128, 128);
    // 5 % grey: the colour wins.
    QImage mostly(100, 100, QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            mostly.setPixel(x, y, x % 20 == 0 ? qRgb(128, 128, 128) : qRgb(255, 0, 0));
    QTest::newRow("grey 5 % loses") << mostly << QColor(255, 0, 0);
    // Sampling steps: a 280-pixel side is read at every second pixel (even
    // columns only), a 279-pixel side at every pixel. Even columns red, odd
    // columns grey: the steps decide the winner.
    for (int side : {280, 279}) {
        // Sampling 280 at every second pixel reads only the even, red columns. Reading 279 in full
        // gives 140 red and 139 grey columns, and grey wins as in the 20 % row.
        QImage stripes(side, side, QImage::Format_ARGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                stripes.setPixel(x, y, x % 2 == 0 ? qRgb(255, 0, 0) : qRgb(128, 128, 128));
        QTest::addRow("stripes %d", side) << stripes << (side == 280 ? QColor(255, 0, 0) : QColor(128, 128, 128));
    }
    // The centre weighs most: in a row of 100 pixels the middle 40 dark grey
    // ones beat the 60 light grey ones toward the ends.
    QImage frame(100, 1, QImage::Format_ARGB32);
    // A single row: dark grey in columns 30..69, light grey toward both ends.
    frame.fill(qRgb(230, 230, 230));
    for (int x = 30; x < 70; ++x)
        frame.setPixel(x, 0, qRgb(30, 30, 30));
    QTest::newRow("centre weighs most") << frame << QColor(30, 30, 30);
}

void ImageProcessingTest::averageEdgeColor()
{
    QFETCH(QImage, image);
    QFETCH(QColor, expected);
    const QColor color = ImageProcessing::averageEdgeColor(image);
    QCOMPARE(color.alpha(), 255);
    QVERIFY2(std::abs(color.red() - expected.red()) <= 1 && std::abs(color.green() - expected.green()) <= 1
                 && std::abs(color.blue() - expected.blue()) <= 1,
             qPrintable(color.name()));
}

void ImageProcessingTest::crop_data()
{
    QTest::addColumn<QRectF>("unit");
    QTest::addColumn<QRect>("pixels");
    // On the 400 x 200 source, (0.25, 0.25, 0.5, 0.5) is (100, 50, 200, 100).
    QTest::newRow("quarter") << QRectF(0.25, 0.25, 0.5, 0.5) << QRect(100, 50, 200, 100);
    // A width of 0.001 is raised to 0.02 of 400, which is 8 pixels; 0.3 of 200 is 60.
    QTest::newRow("thin is widened to 0.02") << QRectF(0.5, 0.5, 0.001, 0.3) << QRect(200, 100, 8, 60);
    // 0.1001 * 400 = 40.04 floors to 40 and 0.3001 * 400 = 120.04 rounds up to 121, a width of 81;
    // vertically 20.02 becomes 20 and 60.02 becomes 61, a height of 41.
    QTest::newRow("fractional edges grow outward") << QRectF(0.1001, 0.1001, 0.2, 0.2) << QRect(40, 20, 81, 41);
    // A rect starting at 1.0 leaves nothing inside, so crop gives an empty optional.
    QTest::newRow("at the right border keeps nothing") << QRectF(1.0, 0.2, 0.3, 0.3) << QRect();
    QTest::newRow("at the bottom border keeps nothing") << QRectF(0.2, 1.0, 0.3, 0.3) << QRect();
}

void ImageProcessingTest::crop()
{
    QFETCH(QRectF, unit);
    QFETCH(QRect, pixels);
    QImage source(400, 200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            source.setPixel(x, y, qRgb(x % 256, y, x / 256 * 100));
    const std::optional<Picture> cut = ImageProcessing::crop(Picture(source), unit);
    QCOMPARE(cut.has_value(), !pixels.isNull());
    if (!cut)
        return;
    QCOMPARE(cut->pixelSize(), pixels.size());
    // The cut is at scale 1, so its size in points equals its pixel size.
    QCOMPARE(cut->size(), QSizeF(pixels.size()));
    QCOMPARE(cut->bitmap().pixel(0, 0), source.pixel(pixels.topLeft()));
    QCOMPARE(cut->bitmap().pixel(pixels.width() - 1, pixels.height() - 1), source.pixel(pixels.bottomRight()));
}

void ImageProcessingTest::cropStaysInsideTheBitmap()
{
    // On a 101-pixel-wide bitmap, x = 0.2 and the width left up to the edge
    // (1 - 0.2) put the far edge just past 101 by rounding; the ceil would cut
    // a column that does not exist, padded with transparent pixels.
    const double x = 0.2;
    const double width = 1 - x;
    QVERIFY2(std::ceil(x * 101 + width * 101) > 101, "rounding case no longer rounds up");
    QImage source(101, 10, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    // A width of 0.9 from x = 0.2 runs past the right edge; the cut stops at column 100, and
    // columns 20..100 are 81.
    const std::optional<Picture> cut = ImageProcessing::crop(Picture(source), QRectF(x, 0, 0.9, 1));
    QVERIFY(cut);
    QCOMPARE(cut->pixelSize(), QSize(81, 10));
    // The last column is opaque red, not transparent padding.
    QCOMPARE(qAlpha(cut->bitmap().pixel(80, 5)), 255);

    // A two-pixels-per-point capture gives one point per pixel.
    QImage retina(200, 100, QImage::Format_ARGB32_Premultiplied);
    retina.fill(Qt::blue);
    // 200 x 100 pixels are passed as 100 x 50 points; the top-left quarter is 100 x 50 pixels,
    // returned as 100 x 50 points at scale 1.
    const std::optional<Picture> fromRetina = ImageProcessing::crop(Picture(retina, QSizeF(100, 50)),
                                                                    QRectF(0, 0, 0.5, 0.5));
    QVERIFY(fromRetina);
    QCOMPARE(fromRetina->size(), QSizeF(100, 50));
    QCOMPARE(fromRetina->scale(), 1.0);
}

void ImageProcessingTest::firstVideoFrameWrapsTheReader()
{
    int askedFor = 0;
    const auto reader = [&](const QString &, int maxDimension) {
        askedFor = maxDimension;
        QImage frame(64, 36, QImage::Format_ARGB32);
        frame.fill(Qt::red);
        return frame;
    };
    const Picture still = firstVideoFrame(QStringLiteral("/x.mp4"), 1800, reader);
    QCOMPARE(askedFor, 1800);
    QCOMPARE(still.size(), QSizeF(64, 36));
    // A reader that returns a null image gives a null picture.
    QVERIFY(firstVideoFrame(QStringLiteral("/x.mp4"), 1800, [](const QString &, int) { return QImage(); }).isNull());
}

// QTEST_MAIN is used rather than the GUI-less variant, since the text tests need fonts.
QTEST_MAIN(ImageProcessingTest)
#include "tst_imageprocessing.moc"
