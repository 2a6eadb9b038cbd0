/*
 * These tests check the export's composed picture from ImageProcessing::renderedImage. They cover
 * a null capture, the size ExportBudget::renderPlan predicts before drawing, where the burned-in
 * annotations come from, when inset, radius and shadow are dropped, and which colour fills the
 * inset. Small helpers build single-colour captures, read one pixel at a point given in logical
 * coordinates, and compare colours with a tolerance. Several tests also use isSameObject to check
 * that the capture is handed back untouched when there is nothing to add.
 */
#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "render/ExportBudget.h"
#include "render/ImageProcessing.h"
#include "render/RenderedImage.h"

#include <QtTest>

Q_DECLARE_METATYPE(DeviceFrameStyle)

namespace {

// No logical size is passed, unlike the Retina-like capture built further down.
Picture solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return Picture(image);
}

QColor pixelAt(const Picture &picture, QPointF point)
{
    // Points become bitmap pixels by multiplying by the picture's scale and truncating; at scale 2
    // the point (40.5, 25) reads pixel (81, 50).
    return picture.bitmap().pixelColor(int(point.x() * picture.scale()), int(point.y() * picture.scale()));
}

bool sameRgb(const QColor &a, const QColor &b, int tolerance = 2)
{
    // Alpha is ignored, and each channel may differ by the tolerance, to absorb rounding from
    // blending.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A filled rectangle over the middle of the capture.
AnnotationElement middleBox()
{
    // The box covers the central half in each direction, so the centre of any capture, such as
    // (40, 25) on 80 by 50, lies inside it.
    return AnnotationElement(AnnotationTool::filledRectangle, QRectF(0.25, 0.25, 0.5, 0.5), std::nullopt, 4);
}

// The largest difference of any channel, alpha included, and where.
int largestDifference(const QImage &a, const QImage &b, QPoint *where)
{
    // If the images match, the result stays 0 and where is never written. The images must be the
    // same size, because b is read at a's coordinates.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > largest) {
                largest = d;
                *where = QPoint(x, y);
            }
        }
    }
    return largest;
}

// Largest channel difference allowed between the export drawn in one pass and the same picture
// composed step by step.
constexpr int kBlendTolerance = 3;

// A neutral grey, far from kBalanced, so a pixel of the capture cannot be mistaken for the
// balanced inset colour.
const QColor kCapture(128, 128, 128);
const QColor kBalanced(200, 40, 160);

} // namespace

class TestRenderedImage : public QObject
{
    Q_OBJECT

private slots:
    // A null capture must give a null result both with an editor state and with a null one.
    void noCaptureGivesNothing()
    {
        EditorState state(nullptr);
        QVERIFY(ImageProcessing::renderedImage(Picture(), kBalanced, &state, {middleBox()}).isNull());
        QVERIFY(ImageProcessing::renderedImage(Picture(), kBalanced, nullptr, {middleBox()}).isNull());
    }

    // The export's limits are checked against a size worked out before
    // drawing: it is the size the export then has, and a new picture is
    // planned exactly when one is drawn.
    void plannedSizeIsTheRenderedSize_data()
    {
        QTest::addColumn<bool>("withState");
        QTest::addColumn<bool>("annotated");
        QTest::addColumn<DeviceFrameStyle>("frame");
        QTest::addColumn<bool>("backdrop");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<bool>("background");
        QTest::newRow("bare, no state") << false << false << DeviceFrameStyle::none << false << "Auto" << false;
        QTest::newRow("annotated, no state") << false << true << DeviceFrameStyle::none << false << "Auto" << false;
        QTest::newRow("bare state") << true << false << DeviceFrameStyle::none << false << "Auto" << false;
        QTest::newRow("browser frame") << true << true << DeviceFrameStyle::browser << false << "Auto" << false;
        QTest::newRow("phone frame") << true << false << DeviceFrameStyle::iPhone << false << "Auto" << false;
        QTest::newRow("laptop frame, 16:9") << true << false << DeviceFrameStyle::macBook << true << "16:9" << false;
        QTest::newRow("backdrop 9:16") << true << true << DeviceFrameStyle::none << true << "9:16" << false;
        QTest::newRow("background and frame") << true << false << DeviceFrameStyle::iPad << false << "4:3" << true;
    }

    void plannedSizeIsTheRenderedSize()
    {
        QFETCH(bool, withState);
        QFETCH(bool, annotated);
        QFETCH(DeviceFrameStyle, frame);
        QFETCH(bool, backdrop);
        QFETCH(QString, ratio);
        QFETCH(bool, background);
        // A Retina-like capture: two pixels a point, an odd size.
        QImage bitmap(1001, 627, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(kCapture);
        const Picture capture(bitmap, QSizeF(500.5, 313.5));
        const QList<AnnotationElement> boxes = annotated ? QList<AnnotationElement>{middleBox()} : QList<AnnotationElement>{};
        EditorState state(nullptr);
        state.setAnnotations(boxes);
        state.setSelectedDeviceFrame(frame);
        if (backdrop)
            state.setSelectedPreset(BackdropPreset::gradients().first());
        // Odd padding and inset values, which also shift the size through rounding.
        state.setPadding(37);
        state.setInset(9);
        state.setRatio(ratio);
        if (background) {
            QImage photo(64, 48, QImage::Format_RGB32);
            photo.fill(Qt::darkGreen);
            state.setCustomBackgroundImage(photo);
        }
        // The "no state" rows still configure state, but pass null, so plan and render must both
        // ignore it.
        const EditorState *used = withState ? &state : nullptr;
        const Picture rendered = ImageProcessing::renderedImage(capture, kBalanced, used, boxes);
        const ExportBudget::RenderPlan plan = ExportBudget::renderPlan(capture, used, boxes);
        // The plan gives its size as a QSizeF, so the rendered pixel size is converted before
        // comparing.
        QCOMPARE(plan.pixels, QSizeF(rendered.pixelSize()));
        // drawn must be true exactly when renderedImage returned a new picture rather than the
        // capture object itself.
        QCOMPARE(plan.drawn, !rendered.isSameObject(capture));
    }

    // Which annotations are burned in: the state's whenever there is a state.
    void annotationsSource_data()
    {
        QTest::addColumn<bool>("withState");
        QTest::addColumn<bool>("stateHasBox");
        QTest::addColumn<bool>("argumentHasBox");
        QTest::addColumn<bool>("expectBox");
        QTest::newRow("no state: the argument") << false << false << true << true;
        QTest::newRow("no state, no argument") << false << false << false << false;
        QTest::newRow("state's empty list wins over the argument") << true << false << true << false;
        QTest::newRow("state's list") << true << true << false << true;
    }
    void annotationsSource()
    {
        QFETCH(bool, withState);
        QFETCH(bool, stateHasBox);
        QFETCH(bool, argumentHasBox);
        QFETCH(bool, expectBox);

        const Picture capture = solid(80, 50, kCapture);
        EditorState state(nullptr);
        if (stateHasBox)
            state.setAnnotations({middleBox()});
        // A look that must not matter without a state.
        if (!withState) {
            // A frame and padding that would change the size, set only when the state is not
            // passed.
            state.setSelectedDeviceFrame(DeviceFrameStyle::browser);
            state.setPadding(40);
        }
        const QList<AnnotationElement> argument = argumentHasBox ? QList<AnnotationElement>{middleBox()}
                                                                 : QList<AnnotationElement>{};
        const Picture result =
            ImageProcessing::renderedImage(capture, kBalanced, withState ? &state : nullptr, argument);

        QCOMPARE(result.size(), capture.size());
        // The centre pixel differs from the grey capture only if the middle box was burned in.
        QCOMPARE(!sameRgb(pixelAt(result, {40, 25}), kCapture), expectBox);
        // Nothing to draw, no frame, no backdrop: the capture itself.
        QCOMPARE(result.isSameObject(capture), !expectBox);
    }

    // Inset, corner radius and shadow drop to 0 only with a background image
    // and a device frame; padding always applies.
    void flatteningNeedsBackgroundAndFrame_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<DeviceFrameStyle>("frame");
        QTest::addColumn<bool>("flattened");
        QTest::newRow("background and frame") << true << DeviceFrameStyle::browser << true;
        QTest::newRow("frame alone") << false << DeviceFrameStyle::browser << false;
        QTest::newRow("background alone") << true << DeviceFrameStyle::none << false;
        QTest::newRow("neither") << false << DeviceFrameStyle::none << false;
    }
    void flatteningNeedsBackgroundAndFrame()
    {
        QFETCH(bool, background);
        QFETCH(DeviceFrameStyle, frame);
        QFETCH(bool, flattened);

        const QColor backdrop(30, 160, 60);
        const Picture capture = solid(80, 50, kCapture);
        EditorState state(nullptr);
        state.setSelectedDeviceFrame(frame);
        if (background) {
            QImage photo(8, 8, QImage::Format_ARGB32_Premultiplied);
            photo.fill(backdrop);
            state.setCustomBackgroundImage(photo);
        } else {
            // Without a background image, a plain preset of the same colour stands in as the
            // backdrop, so only the image's presence differs between rows.
            state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Test"), backdrop));
        }
        state.setPadding(40);
        state.setInset(30);
        state.setCornerRadius(20);
        state.setShadow(50);
        // With auto-balance off, the inset is painted in defaultInsetColor, which is what the band
        // check below expects.
        state.setAutoBalance(false);

        const Picture result = ImageProcessing::renderedImage(capture, kBalanced, &state, {});
        const QSizeF framed = ImageProcessing::applyDeviceFrame(capture, frame).size();
        // The surface grows by padding plus inset on each side; unflattened, that is 40 + 30 = 70,
        // so the width is the framed width plus 140.
        const qreal margin = 40 + (flattened ? 0 : 30);
        QCOMPARE(result.size(), QSizeF(framed.width() + 2 * margin, framed.height() + 2 * margin));

        // The composition got the editor's inset, radius and shadow, or 0 for
        // all three.
        const Picture expected = ImageProcessing::compose(
            ImageProcessing::applyDeviceFrame(capture, frame), state.selectedPreset(), 40, flattened ? 0 : 30,
            flattened ? 0 : 20, flattened ? 0 : 50, state.ratio(), state.alignment(),
            ImageProcessing::defaultInsetColor(),
            background ? Picture(state.customBackgroundImage()) : Picture());
        // The export is drawn in one pass, the expectation step by step:
        // the same pixels up to the rounding of blended layers.
        QCOMPARE(result.bitmap().size(), expected.bitmap().size());
        QPoint where;
        const int difference = largestDifference(result.bitmap(), expected.bitmap(), &where);
        QVERIFY2(difference <= kBlendTolerance,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(difference).arg(where.x()).arg(where.y())));
        if (!flattened) {
            // The band just inside the surface's left edge, half-way down.
            const QColor band = pixelAt(result, {40 + 2, result.height() / 2});
            QVERIFY2(sameRgb(band, ImageProcessing::defaultInsetColor()), qPrintable(band.name()));
        }
    }

    void insetColourFollowsAutoBalance_data()
    {
        QTest::addColumn<bool>("autoBalance");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("balanced: the capture's colour") << true << kBalanced;
        // Without auto-balance, the inset takes this fixed colour instead of the balanced one
        // passed in.
        QTest::newRow("not balanced: #1A1C20") << false << colorFromHex(0x1A1C20);
    }
    void insetColourFollowsAutoBalance()
    {
        QFETCH(bool, autoBalance);
        QFETCH(QColor, expected);

        EditorState state(nullptr);
        state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Test"), Qt::white));
        state.setPadding(10);
        state.setInset(12);
        state.setAutoBalance(autoBalance);
        const Picture result = ImageProcessing::renderedImage(solid(60, 40, kCapture), kBalanced, &state, {});
        // Padding 10 and inset 12 on each side give 2 * (10 + 12) = 44 in each direction.
        QCOMPARE(result.size(), QSizeF(60 + 44, 40 + 44));
        // 6 points into the 12-point inset band on the left; the next check samples the same band
        // at the top, and the centre must still be the capture.
        QVERIFY(sameRgb(pixelAt(result, {10 + 6, result.height() / 2}), expected));
        QVERIFY(sameRgb(pixelAt(result, {result.width() / 2, 10 + 6}), expected));
        QVERIFY(sameRgb(pixelAt(result, {result.width() / 2, result.height() / 2}), kCapture));
    }
};

// No GUI application object is created; these tests draw no text.
QTEST_GUILESS_MAIN(TestRenderedImage)
#include "tst_renderedimage.moc"
