// The preview surface: which parts show (the prompt, the canvas, the frame,
// the inset surface) and at which proportions, its fill, the framed size
// against the export's, the overlay decoded once and letting drags through
// to the canvas, and the canvas clipped to the surface or the screen
// opening. How closely the preview matches the export is
// tst_composerexport's. With VELMORAX_SHOTS=<folder> the suite also writes
// screenshots of both branches and of every frame to look at.
#include "canvas/DeviceFramePreview.h"
#include "canvas/EmptyScreenshotPrompt.h"
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "canvas/ScreenshotComposer.h"
#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "model/ResourceLocator.h"
#include "render/ImageProcessing.h"
#include "render/RenderedImage.h"

#include "support/FakeCaptureImageSource.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

// Builds a ScreenshotComposer inside a host window and drives it through its two stores, the
// EditorState and a fake capture source, then reads back visibility, geometry, colours and grabbed
// pixels. Expected values come from ImageProcessing, so each check ties the preview to what the
// export would produce. Fixture owns the state, the source and the host; each slot builds its own
// Fixture and lets it fall at scope end. Several slots point ResourceLocator at temporary folders,
// which is why init() resets the roots before every slot. The metatype declaration lets
// DeviceFrameStyle travel through QTest data columns.
Q_DECLARE_METATYPE(DeviceFrameStyle)

namespace {

// A capture source whose inset colour can be set.
class InsetCaptureSource : public FakeCaptureImageSource
{
public:
    using FakeCaptureImageSource::FakeCaptureImageSource;
    // Overridden so that the composer and ImageProcessing::renderedImage both see the colour the
    // test last set, rather than whatever the base fake reports.
    QColor currentInsetColor() const override { return inset; }
    // Emits the change signal after storing the colour, so anything connected to the source picks
    // up the new inset colour without being polled.
    void setInset(const QColor &color)
    {
        inset = color;
        emit currentInsetColorChanged();
    }
    QColor inset = QColor(0x1A, 0x1C, 0x20);
};

// Builds a w×h test capture. The 8-pixel pen is centred on a rectangle inset by 4, so the outline
// covers pixels 0 to 8 in from every edge and reaches the border: for 1600×1000 the rectangle is
// 1592×992 at (4,4).
Picture capture(int w, int h, QColor color = QColor(40, 160, 220))
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    // A darker frame line so screenshots show the capture's edges.
    QPainter p(&image);
    p.setPen(QPen(QColor(20, 60, 120), 8));
    p.drawRect(QRect(4, 4, w - 8, h - 8));
    return Picture(image);
}

// The composer on a dark backdrop, shown at a fixed size.
struct Fixture
{
    // A null Picture gives the no-capture branch with the prompt. The 30-pixel margins leave the
    // composer at most 840×600 inside the default 900×600 host. state and source are declared
    // before host, so they are built first and destroyed last, and stay alive while host deletes
    // its child composer.
    explicit Fixture(const Picture &image = Picture(), QSize size = QSize(900, 600))
        : source(image)
    {
        // An opaque purple window behind the composer, so grabs and screenshots show where the
        // surface ends.
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QColor(60, 30, 90));
        host.setPalette(palette);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(30, 30, 30, 30);
        composer = new ScreenshotComposer(&state, &source, &host);
        layout->addWidget(composer);
        host.resize(size);
        // Showing the host and then processing events lets the layout give the composer its final
        // size before any test reads contentRect or child geometry.
        host.show();
        QCoreApplication::processEvents();
    }

    // Converts to plain ARGB32 so pixel() returns unpremultiplied colours that compare directly
    // against QColor values.
    QImage grab() { return host.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    EditorState state{nullptr};
    InsetCaptureSource source;
    QWidget host;
    // Owned by host through Qt parenting and deleted with it.
    ScreenshotComposer *composer = nullptr;
};

// Any gradient preset is enough to count as an active backdrop; the first one is used for
// repeatability.
const BackdropPreset &somePreset()
{
    return BackdropPreset::gradients().first();
}

// Absolute tolerance, 1e-9 by default: near(1.6, 1.6 + 1e-10) holds, near(1.6, 1.6001) does not.
bool near(qreal a, qreal b, qreal tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance;
}

// Empty when the variable is unset, which turns saveShot into a no-op and makes screenshots()
// skip.
QString shotsFolder()
{
    return qEnvironmentVariable("VELMORAX_SHOTS");
}

// Creates the folder on demand and writes the whole host grab as <name>.png.
void saveShot(Fixture &f, const QString &name)
{
    if (shotsFolder().isEmpty())
        return;
    QDir().mkpath(shotsFolder());
    f.grab().save(QDir(shotsFolder()).filePath(name + QStringLiteral(".png")));
}

} // namespace

class ComposerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void branchesAndRatios_data();
    void branchesAndRatios();
    void insetFill();
    void framedSizeIsTheExportedSize_data();
    void framedSizeIsTheExportedSize();
    void missingOverlayGivesTheDrawnBezel_data();
    void missingOverlayGivesTheDrawnBezel();
    void overlaysAreDecodedOncePerFile();
    void dragsOverTheOverlayReachTheCanvas();
    void canvasIsClippedToTheSurface();
    void followsTheStores();
    void screenshots();
};

void ComposerTest::initTestCase()
{
    // Points resource lookup at the test runtime folder, where the device-frame overlay pictures
    // are found.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
}

void ComposerTest::init()
{
    // Repeated before every slot because some slots point the roots at QTemporaryDir folders that
    // are deleted when the slot ends; without the reset, the next slot would look up overlays in a
    // folder that no longer exists.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
}

// Each row gives a capture size (an invalid QSize means no capture), a backdrop kind, a frame, an
// inset and whether the surface should show. In the expected values the surface appears with no
// capture at all, or with a preset or background picture; a video path alone or a frame alone
// leaves a bare canvas.
void ComposerTest::branchesAndRatios_data()
{
    QTest::addColumn<QSize>("captureSize");
    QTest::addColumn<int>("backdrop"); // 0 none, 1 preset, 2 video (not looping here), 3 background picture
    QTest::addColumn<DeviceFrameStyle>("frame");
    QTest::addColumn<double>("inset");
    QTest::addColumn<bool>("surface");
    const auto none = DeviceFrameStyle::none;
    QTest::newRow("no capture: 16:9 surface") << QSize() << 0 << none << 40.0 << true;
    QTest::newRow("no capture, a frame: still the surface") << QSize() << 1 << DeviceFrameStyle::iPad << 40.0
                                                             << true;
    QTest::newRow("bare canvas") << QSize(1600, 1000) << 0 << none << 40.0 << false;
    QTest::newRow("preset: surface with the inset") << QSize(1600, 1000) << 1 << none << 40.0 << true;
    QTest::newRow("video path alone: the export has no backdrop") << QSize(1600, 1000) << 2 << none << 10.0
                                                                  << false;
    QTest::newRow("background picture: surface") << QSize(1600, 1000) << 3 << none << 0.0 << true;
    QTest::newRow("preset and a tablet frame: the surface around the frame")
        << QSize(1600, 1000) << 1 << DeviceFrameStyle::iPad << 40.0 << true;
    QTest::newRow("no backdrop, browser frame") << QSize(1600, 1000) << 0 << DeviceFrameStyle::browser << 40.0
                                                << false;
    QTest::newRow("no backdrop, laptop frame") << QSize(1200, 900) << 0 << DeviceFrameStyle::macBook << 40.0
                                               << false;
}

void ComposerTest::branchesAndRatios()
{
    QFETCH(QSize, captureSize);
    QFETCH(int, backdrop);
    QFETCH(DeviceFrameStyle, frame);
    QFETCH(double, inset);
    QFETCH(bool, surface);

    // An invalid size gives a null Picture, so the composer shows the prompt instead of the
    // canvas.
    const Picture image = captureSize.isValid() ? capture(captureSize.width(), captureSize.height()) : Picture();
    Fixture f(image);
    f.state.setInset(inset);
    f.state.setCornerRadius(24);
    f.state.setSelectedDeviceFrame(frame);
    if (backdrop == 1)
        f.state.setSelectedPreset(somePreset());
    if (backdrop == 2)
        f.state.setCustomBackgroundVideoPath(QStringLiteral("/tmp/loop.mp4"));
    if (backdrop == 3)
        f.state.setCustomBackgroundImage(capture(20, 20).bitmap());

    // All three backdrop kinds, the video path included, count as active, even though the video
    // rows expect no surface.
    QCOMPARE(f.composer->hasActiveBackground(), backdrop != 0);
    QCOMPARE(f.composer->showsSurface(), surface);
    // The proportions of the exported picture (16:9 without a capture).
    const Picture exported = ImageProcessing::renderedImage(image, f.source.currentInsetColor(), &f.state, {});
    // With no capture and no backdrop the expected ratio is 16/9 ≈ 1.7778. With no capture but a
    // backdrop the composer's own ratio is used, so there the 16:9 card check below carries the
    // test. With a capture it is the exported picture's width over its height.
    const qreal ratio = image.isNull() && !f.composer->hasActiveBackground()
        ? 16.0 / 9.0
        : image.isNull() ? f.composer->canvasAspectRatio() : exported.width() / exported.height();
    QVERIFY2(near(f.composer->canvasAspectRatio(), ratio, 1e-9),
             qPrintable(QStringLiteral("%1 vs %2").arg(f.composer->canvasAspectRatio()).arg(ratio)));
    if (image.isNull()) {
        const QRectF card = f.composer->toView(f.composer->composition().surfaceRect);
        QVERIFY(near(card.width() / card.height(), 16.0 / 9.0, 1e-6));
        // The prompt inside the surface by the inset.
        const qreal i = inset * f.composer->viewScale();
        QCOMPARE(f.composer->prompt()->geometry(), card.adjusted(i, i, -i, -i).toAlignedRect());
    }
    // Fitted and centred at that ratio.
    const QRectF shown = f.composer->contentRect();
    QVERIFY(near(shown.width() / shown.height(), f.composer->canvasAspectRatio(), 1e-6));
    QVERIFY(near(shown.center().x(), f.composer->width() / 2.0, 1e-6));
    QVERIFY(near(shown.center().y(), f.composer->height() / 2.0, 1e-6));

    // Exactly one of the prompt and the canvas is visible, chosen only by whether a capture
    // exists.
    QCOMPARE(f.composer->prompt()->isVisible(), image.isNull());
    QCOMPARE(f.composer->canvas()->isVisible(), !image.isNull());
    // With a capture and a frame, the canvas is reparented into the frame preview; otherwise it
    // sits directly in the composer at the export's capture rectangle, rounded outward by
    // toAlignedRect.
    const bool framed = !image.isNull() && frame != DeviceFrameStyle::none;
    QCOMPARE(f.composer->framePreview() != nullptr, framed);
    if (framed) {
        QCOMPARE(f.composer->canvas()->parentWidget(), static_cast<QWidget *>(f.composer->framePreview()));
    } else if (!image.isNull()) {
        // The canvas where the export puts the capture.
        const QRectF place = f.composer->toView(f.composer->composition().captureRect());
        QCOMPARE(f.composer->canvas()->geometry(), place.toAlignedRect());
    }
}

void ComposerTest::insetFill()
{
    Fixture empty;
    // With no capture the fill is the dark default at 0.94 opacity.
    QCOMPARE(empty.composer->insetFill(), colorFromHex(0x1A1C20, 0.94));

    Fixture f(capture(1600, 1000));
    f.state.setSelectedPreset(somePreset());
    f.state.setCornerRadius(24);
    f.state.setInset(40);
    f.source.setInset(QColor(200, 120, 30));
    // With auto-balance on, the fill is taken from the capture source's inset colour.
    f.state.setAutoBalance(true);
    QCOMPARE(f.composer->insetFill(), QColor(200, 120, 30));
    // Painted: a pixel inside the inset band shows the fill.
    const QRectF card = f.composer->toView(f.composer->composition().surfaceRect);
    // 20 export units in from the card's left edge is half of the 40-unit inset, so the point lies
    // inside the band at mid-height. Adding the composer's position converts to host coordinates,
    // because grab() covers the whole host.
    const QPoint band = (card.topLeft() + QPointF(20 * f.composer->viewScale(), card.height() / 2)).toPoint()
        + f.composer->pos();
    QCOMPARE(QColor(f.grab().pixel(band)), QColor(200, 120, 30));
    f.state.setAutoBalance(false);
    // With auto-balance off the fill is the opaque default, and the painted band changes to match.
    QCOMPARE(f.composer->insetFill(), colorFromHex(0x1A1C20));
    QCOMPARE(QColor(f.grab().pixel(band)), colorFromHex(0x1A1C20));
}

void ComposerTest::framedSizeIsTheExportedSize_data()
{
    QTest::addColumn<DeviceFrameStyle>("style");
    QTest::addColumn<QSize>("size");
    // One row per style, none included, at three sizes: landscape, tall, and a tiny 64×40 that
    // tests small sizes.
    for (DeviceFrameStyle style : allCases<DeviceFrameStyle>()) {
        for (const QSize &size : {QSize(1600, 1000), QSize(390, 844), QSize(64, 40)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(rawValue(style)).arg(size.width()).arg(
                              size.height())))
                << style << size;
        }
    }
}

void ComposerTest::framedSizeIsTheExportedSize()
{
    QFETCH(DeviceFrameStyle, style);
    QFETCH(QSize, size);
    const Picture image = capture(size.width(), size.height());
    Fixture f(image);
    f.state.setSelectedDeviceFrame(style);
    // The preview's framed size must equal the exported framed image's size to within 1e-9, not
    // just share its proportions.
    const QSizeF exported = ImageProcessing::applyDeviceFrame(image, style).size();
    const QSizeF framed = f.composer->framedSize(image);
    QVERIFY2(near(framed.width(), exported.width(), 1e-9) && near(framed.height(), exported.height(), 1e-9),
             qPrintable(QStringLiteral("%1x%2 vs %3x%4")
                            .arg(framed.width())
                            .arg(framed.height())
                            .arg(exported.width())
                            .arg(exported.height())));
}

void ComposerTest::missingOverlayGivesTheDrawnBezel_data()
{
    QTest::addColumn<DeviceFrameStyle>("style");
    QTest::newRow("laptop") << DeviceFrameStyle::macBook;
    QTest::newRow("phone") << DeviceFrameStyle::iPhone;
    QTest::newRow("tablet") << DeviceFrameStyle::iPad;
}

// The inner block holds a Fixture with the runtime roots, where the overlay pictures exist; it is
// destroyed before the roots are emptied.
void ComposerTest::missingOverlayGivesTheDrawnBezel()
{
    QFETCH(DeviceFrameStyle, style);
    const Picture image = capture(1600, 1000);
    {
        // With the picture: the photographic frame.
        Fixture f(image);
        f.state.setSelectedDeviceFrame(style);
        QVERIFY(f.composer->framePreview()->showsArtwork());
        QVERIFY(f.composer->framePreview()->frameLayout().artwork);
    }
    QTemporaryDir empty;
    // An empty temporary folder as both roots leaves no overlay file to load, so the preview must
    // fall back to the drawn bezel.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(empty.path(), empty.path()));
    Fixture f(image);
    f.state.setSelectedDeviceFrame(style);
    DeviceFramePreview *preview = f.composer->framePreview();
    QVERIFY(preview);
    QVERIFY(!preview->showsArtwork());
    // The export's drawn frame of that style, at its proportions.
    QVERIFY(!preview->frameLayout().artwork);
    const QSizeF exported = ImageProcessing::applyDeviceFrame(image, style).size();
    // The export without artwork is exactly the drawn frame geometry, so that geometry is the
    // reference for the preview.
    QCOMPARE(exported, ImageProcessing::drawnFrameGeometry(style, image.size()).frameSize);
    QVERIFY(near(f.composer->canvasAspectRatio(), exported.width() / exported.height()));
    const QRectF screen = ImageProcessing::drawnFrameGeometry(style, image.size()).screenRect;
    // s maps export units to preview pixels: a 2000-unit export shown 400 pixels wide gives s =
    // 0.2, so a screen left edge at 100 is expected near 20, within 1.5 pixels for rounding.
    const qreal s = preview->width() / exported.width();
    QVERIFY(std::abs(preview->screenRect().left() - screen.left() * s) < 1.5);
    QVERIFY(std::abs(preview->screenRect().bottom() - screen.bottom() * s) < 1.5);
}

void ComposerTest::overlaysAreDecodedOncePerFile()
{
    // A program folder of our own holding one overlay picture.
    QTemporaryDir program;
    const QString folder = program.filePath(QStringLiteral("resources/DeviceFrames"));
    QVERIFY(QDir().mkpath(folder));
    const QString name = artwork(DeviceFrameStyle::iPad)->overlayResourceName + QStringLiteral(".png");
    const QString file = QDir(folder).filePath(name);
    QVERIFY(QFile::copy(QDir(testsupport::runtimeDir()).filePath(QStringLiteral("resources/DeviceFrames/")
                                                                       + name),
                        file));
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(program.path(), program.path()));

    Fixture f(capture(1600, 1000));
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::iPad);
    QVERIFY(f.composer->framePreview()->showsArtwork());
    // Five rounds of inset, inset-colour and size changes each force a new layout or repaint; the
    // file must still have been decoded only once.
    for (int i = 0; i < 5; ++i) {
        f.state.setInset(10 + i);
        f.source.setInset(QColor(i, i, i));
        f.composer->resize(f.composer->size() - QSize(1, 1));
    }
    QCOMPARE(f.composer->overlays().decodeCount(), 1);

    // A changed file is read again; an unreadable one gives the drawn bezel.
    QFile overwrite(file);
    QVERIFY(overwrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
    overwrite.write("not a picture");
    // Moves the modification time a minute ahead so the change shows by time as well as by
    // content, even when the write lands in the same second as the copy.
    QVERIFY(overwrite.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    overwrite.close();
    // The next update reads the changed file once; since it does not decode as a picture, the
    // preview falls back to the drawn bezel.
    f.state.setInset(3);
    QCOMPARE(f.composer->overlays().decodeCount(), 2);
    QVERIFY(!f.composer->framePreview()->showsArtwork());
    // The failed file is not read again while it stays unchanged.
    f.state.setInset(4);
    QCOMPARE(f.composer->overlays().decodeCount(), 2);
}

void ComposerTest::dragsOverTheOverlayReachTheCanvas()
{
    Fixture f(capture(1600, 1000));
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::macBook);
    f.state.setSelectedTool(AnnotationTool::rectangle);
    // Synthetic mouse events go to the native window, so it must be exposed before they are
    // delivered.
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    DeviceFramePreview *preview = f.composer->framePreview();
    QVERIFY(preview->showsArtwork());
    // A drag across the middle of the screen opening, where the overlay
    // picture lies over the canvas.
    const QRectF screen = preview->screenRect();
    // A 120×80 drag centred on the screen opening, mapped from preview coordinates to host
    // coordinates.
    const QPoint from = preview->mapTo(&f.host, (screen.center() - QPointF(60, 40)).toPoint());
    const QPoint to = preview->mapTo(&f.host, (screen.center() + QPointF(60, 40)).toPoint());
    QWidget *overlay = preview->overlayView();
    // Confirms the press lands on the overlay view, so the annotation below proves the overlay
    // passed the drag through to the canvas.
    QVERIFY(overlay->geometry().contains(preview->mapFrom(&f.host, from)));
    QWindow *window = f.host.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    // The drag created exactly one annotation, with the selected rectangle tool.
    QCOMPARE(f.state.annotations().size(), 1);
    QCOMPARE(f.state.annotations().first().tool, AnnotationTool::rectangle);
}

void ComposerTest::canvasIsClippedToTheSurface()
{
    // A white capture on a black surface with large rounded corners and no
    // inset or padding: the surface's corners leave the capture cut as the
    // export cuts it, antialiased.
    Fixture f(capture(1600, 1000, Qt::white));
    f.state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Black"), Qt::black));
    f.state.setAutoBalance(false);
    f.state.setPadding(0);
    f.state.setInset(0);
    f.state.setShadow(0);
    f.state.setCornerRadius(160);
    const QImage image = f.grab();
    // The content rectangle in host coordinates, matching the grabbed image.
    const QRectF shown = f.composer->contentRect().translated(f.composer->pos());
    // The corner radius in view pixels: 160 at viewScale 0.5 gives 80.
    const qreal r = 160 * f.composer->viewScale();
    QVERIFY(!f.composer->canvas()->clipPath().isEmpty());
    // Two pixels in from the corner lies outside the rounded arc, so it shows the black surface
    // rather than the white capture.
    const QPoint corner = (shown.topLeft() + QPointF(2, 2)).toPoint();
    QVERIFY2(qGray(image.pixel(corner)) < 40, qPrintable(QColor(image.pixel(corner)).name()));
    // (r, r) is the centre of the corner arc, well inside the clip, so the pixel is fully white.
    const QPoint inside = (shown.topLeft() + QPointF(r, r)).toPoint();
    QCOMPARE(qGray(image.pixel(inside)), 255);
    // Along the arc some pixels are partly covered.
    int partial = 0;
    // For column i the arc is at y = r − sqrt(r² − (r − i)²): y = r at i = 0 and y = 0 at i = r.
    // Pixels whose grey lies strictly between 40 and 230 are partly covered, and more than three
    // of them show antialiasing.
    for (int i = 0; i < int(r); ++i) {
        const QRgb p = image.pixel((shown.topLeft() + QPointF(i, r - std::sqrt(r * r - (r - i) * (r - i))))
                                       .toPoint());
        if (qGray(p) > 40 && qGray(p) < 230)
            ++partial;
    }
    QVERIFY(partial > 3);

    // In a drawn frame the canvas is cut to the frame's screen.
    f.state.setSelectedPreset(BackdropPreset::none());
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::browser);
    DeviceFramePreview *preview = f.composer->framePreview();
    QVERIFY(preview);
    const QPainterPath clip = f.composer->canvas()->clipPath();
    QVERIFY(!clip.isEmpty());
    QVERIFY(!clip.contains(QPointF(0.5, 0.5)));
    QVERIFY(clip.contains(QRectF(f.composer->canvas()->rect()).center()));
}

void ComposerTest::followsTheStores()
{
    Fixture f;
    QVERIFY(f.composer->prompt()->isVisible());
    // The prompt text is compared exactly, so changing the wording breaks this check.
    QCOMPARE(f.composer->prompt()->text(), QStringLiteral("Please take a screenshot to start editing."));
    ScreenshotAnnotationCanvas *canvas = f.composer->canvas();
    // Setting an image on the source alone hides the prompt; with no backdrop there is no surface.
    f.source.setImage(capture(1600, 1000));
    QVERIFY(!f.composer->prompt()->isVisible());
    QVERIFY(!f.composer->showsSurface());
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::iPhone);
    QVERIFY(f.composer->framePreview());
    // Switching frames keeps a preview and updates its style; selecting none removes it.
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::browser);
    QCOMPARE(f.composer->framePreview()->style(), DeviceFrameStyle::browser);
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::none);
    QVERIFY(!f.composer->framePreview());
    // The one canvas stays, through every frame.
    QCOMPARE(f.composer->canvas(), canvas);
    QCOMPARE(canvas->parentWidget(), static_cast<QWidget *>(f.composer));
    f.state.setSelectedPreset(somePreset());
    QVERIFY(f.composer->showsSurface());
    // Clearing the capture brings the prompt back and hides the canvas.
    f.source.setImage(Picture());
    QVERIFY(f.composer->prompt()->isVisible());
    QVERIFY(!canvas->isVisible());
}

void ComposerTest::screenshots()
{
    // Writes nothing unless VELMORAX_SHOTS names a folder.
    if (shotsFolder().isEmpty())
        QSKIP("set VELMORAX_SHOTS to a folder to write the screenshots");
    {
        Fixture f;
        f.state.setCornerRadius(24);
        f.state.setInset(40);
        saveShot(f, QStringLiteral("composer-prompt"));
    }
    {
        Fixture f(capture(1600, 1000));
        // One rectangle annotation, so the shots also show annotations over the capture.
        f.state.setAnnotations({AnnotationElement(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.3, 0.2), std::nullopt, 5)});
        saveShot(f, QStringLiteral("composer-bare"));
        f.state.setSelectedPreset(somePreset());
        f.state.setInset(40);
        f.state.setCornerRadius(24);
        f.state.setAutoBalance(true);
        f.source.setInset(QColor(230, 225, 215));
        saveShot(f, QStringLiteral("composer-surface"));
        // Every frame except none, with overlay pictures from the runtime roots.
        for (DeviceFrameStyle style : allCases<DeviceFrameStyle>()) {
            if (style == DeviceFrameStyle::none)
                continue;
            f.state.setSelectedDeviceFrame(style);
            saveShot(f, QStringLiteral("frame-photo-") + rawValue(style));
        }
    }
    // Declared before f, so the temporary folder outlives the fixture that loads from it. With
    // empty roots, each frame shot shows the drawn bezel.
    QTemporaryDir empty;
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(empty.path(), empty.path()));
    Fixture f(capture(1600, 1000));
    for (DeviceFrameStyle style : allCases<DeviceFrameStyle>()) {
        if (style == DeviceFrameStyle::none)
            continue;
        f.state.setSelectedDeviceFrame(style);
        saveShot(f, QStringLiteral("frame-drawn-") + rawValue(style));
    }
}

// The widgets need a QApplication, which QTEST_MAIN creates when the widgets module is linked.
QTEST_MAIN(ComposerTest)
#include "tst_composer.moc"
