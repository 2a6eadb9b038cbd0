// The preview surface: which branch shows (framed canvas alone or the rounded
// inset surface), its proportions and fill, the drawn bezel's metrics, the
// framed size against the export's, the overlay decoded once and letting
// drags through to the canvas, and the canvas clipped to the surface or the
// screen opening. With VELMORAX_SHOTS=<folder> the suite also writes
// screenshots of both branches and of every frame to look at.
#include "canvas/DeviceFramePreview.h"
#include "canvas/EmptyScreenshotPrompt.h"
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "canvas/ScreenshotComposer.h"
#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "model/ResourceLocator.h"
#include "render/ImageProcessing.h"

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

Q_DECLARE_METATYPE(DeviceFrameStyle)

namespace {

// A capture source whose inset colour can be set.
class InsetCaptureSource : public FakeCaptureImageSource
{
public:
    using FakeCaptureImageSource::FakeCaptureImageSource;
    QColor currentInsetColor() const override { return inset; }
    void setInset(const QColor &color)
    {
        inset = color;
        emit currentInsetColorChanged();
    }
    QColor inset = QColor(0x1A, 0x1C, 0x20);
};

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
    explicit Fixture(const Picture &image = Picture(), QSize size = QSize(900, 600))
        : source(image)
    {
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QColor(60, 30, 90));
        host.setPalette(palette);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(30, 30, 30, 30);
        composer = new ScreenshotComposer(&state, &source, &host);
        layout->addWidget(composer);
        host.resize(size);
        host.show();
        QCoreApplication::processEvents();
    }

    QImage grab() { return host.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    EditorState state{nullptr};
    InsetCaptureSource source;
    QWidget host;
    ScreenshotComposer *composer = nullptr;
};

const BackdropPreset &somePreset()
{
    return BackdropPreset::gradients().first();
}

bool near(qreal a, qreal b, qreal tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance;
}

QString shotsFolder()
{
    return qEnvironmentVariable("VELMORAX_SHOTS");
}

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
    void frameMetrics_data();
    void frameMetrics();
    void drawnBezelDetails();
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
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
}

void ComposerTest::init()
{
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
}

void ComposerTest::branchesAndRatios_data()
{
    QTest::addColumn<QSize>("captureSize");
    QTest::addColumn<int>("backdrop"); // 0 none, 1 preset, 2 video, 3 background picture
    QTest::addColumn<DeviceFrameStyle>("frame");
    QTest::addColumn<double>("inset");
    QTest::addColumn<bool>("surface");
    QTest::addColumn<double>("ratio"); // 0: the exported framed capture's ratio
    const auto none = DeviceFrameStyle::none;
    QTest::newRow("no capture: 16:9 surface") << QSize() << 0 << none << 40.0 << true << 16.0 / 9.0;
    QTest::newRow("no capture, a frame: still the surface") << QSize() << 1 << DeviceFrameStyle::iPad << 40.0
                                                             << true << 16.0 / 9.0;
    QTest::newRow("bare canvas") << QSize(1600, 1000) << 0 << none << 40.0 << false << 1.6;
    QTest::newRow("preset: surface with the inset") << QSize(1600, 1000) << 1 << none << 40.0 << true
                                                    << 1680.0 / 1080.0;
    QTest::newRow("background video: surface") << QSize(1600, 1000) << 2 << none << 10.0 << true << 1620.0 / 1020.0;
    QTest::newRow("background picture: surface") << QSize(1600, 1000) << 3 << none << 0.0 << true << 1.6;
    QTest::newRow("preset and a tablet frame: framed canvas alone")
        << QSize(1600, 1000) << 1 << DeviceFrameStyle::iPad << 40.0 << false << 0.0;
    QTest::newRow("no backdrop, browser frame") << QSize(1600, 1000) << 0 << DeviceFrameStyle::browser << 40.0
                                                << false << 0.0;
    QTest::newRow("no backdrop, laptop frame") << QSize(1200, 900) << 0 << DeviceFrameStyle::macBook << 40.0
                                               << false << 0.0;
}

void ComposerTest::branchesAndRatios()
{
    QFETCH(QSize, captureSize);
    QFETCH(int, backdrop);
    QFETCH(DeviceFrameStyle, frame);
    QFETCH(double, inset);
    QFETCH(bool, surface);
    QFETCH(double, ratio);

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

    QCOMPARE(f.composer->hasActiveBackground(), backdrop != 0);
    QCOMPARE(f.composer->showsSurface(), surface);
    if (ratio == 0) {
        const QSizeF exported = ImageProcessing::applyDeviceFrame(image, frame).size();
        ratio = exported.width() / exported.height();
    }
    QVERIFY2(near(f.composer->surfaceAspectRatio(), ratio),
             qPrintable(QStringLiteral("%1 vs %2").arg(f.composer->surfaceAspectRatio()).arg(ratio)));
    // Fitted and centred at that ratio.
    const QRectF shown = f.composer->contentRect();
    QVERIFY(near(shown.width() / shown.height(), ratio, 1e-6));
    QVERIFY(near(shown.center().x(), f.composer->width() / 2.0, 1e-6));
    QVERIFY(near(shown.center().y(), f.composer->height() / 2.0, 1e-6));

    QCOMPARE(f.composer->prompt()->isVisible(), image.isNull());
    QCOMPARE(f.composer->canvas()->isVisible(), !image.isNull());
    const bool framed = !image.isNull() && frame != DeviceFrameStyle::none;
    QCOMPARE(f.composer->framePreview() != nullptr, framed);
    if (framed) {
        QCOMPARE(f.composer->canvas()->parentWidget(), static_cast<QWidget *>(f.composer->framePreview()));
    } else if (!image.isNull()) {
        // The canvas (or the prompt) sits inside the surface by the inset.
        const QRect expected = surface ? shown.adjusted(inset, inset, -inset, -inset).toAlignedRect()
                                       : shown.toAlignedRect();
        QCOMPARE(f.composer->canvas()->geometry(), expected);
        QCOMPARE(f.composer->canvas()->clipPath().isEmpty(), !surface);
    }
}

void ComposerTest::insetFill()
{
    Fixture empty;
    QCOMPARE(empty.composer->insetFill(), colorFromHex(0x1A1C20, 0.94));

    Fixture f(capture(1600, 1000));
    f.state.setSelectedPreset(somePreset());
    f.state.setCornerRadius(24);
    f.state.setInset(40);
    f.source.setInset(QColor(200, 120, 30));
    f.state.setAutoBalance(true);
    QCOMPARE(f.composer->insetFill(), QColor(200, 120, 30));
    // Painted: a pixel inside the inset band shows the fill.
    const QPoint band = (f.composer->contentRect().topLeft() + QPointF(40 + 20, 20)).toPoint()
        + f.composer->pos();
    QCOMPARE(QColor(f.grab().pixel(band)), QColor(200, 120, 30));
    f.state.setAutoBalance(false);
    QCOMPARE(f.composer->insetFill(), colorFromHex(0x1A1C20));
    QCOMPARE(QColor(f.grab().pixel(band)), colorFromHex(0x1A1C20));
}

void ComposerTest::frameMetrics_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<DeviceFrameStyle>("style");
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("screenRadius");
    const QSizeF big(800, 500), small(200, 150);
    QTest::newRow("800x500 laptop") << big << DeviceFrameStyle::macBook << 22.5 << 34.0 << 45.0 << 27.5 << 18.05;
    QTest::newRow("800x500 browser") << big << DeviceFrameStyle::browser << 22.5 << 34.0 << 34.0 << 27.5 << 18.05;
    QTest::newRow("800x500 phone") << big << DeviceFrameStyle::iPhone << 22.5 << 34.0 << 34.0 << 65.0 << 55.55;
    QTest::newRow("800x500 tablet") << big << DeviceFrameStyle::iPad << 22.5 << 34.0 << 34.0 << 45.0 << 35.55;
    QTest::newRow("800x500 none") << big << DeviceFrameStyle::none << 22.5 << 34.0 << 34.0 << 0.0 << 8.0;
    QTest::newRow("200x150 laptop") << small << DeviceFrameStyle::macBook << 12.0 << 18.0 << 26.0 << 8.25 << 8.0;
    QTest::newRow("200x150 browser") << small << DeviceFrameStyle::browser << 12.0 << 18.0 << 18.0 << 8.25 << 8.0;
    QTest::newRow("200x150 phone") << small << DeviceFrameStyle::iPhone << 12.0 << 18.0 << 18.0 << 19.5 << 14.46;
    QTest::newRow("200x150 tablet") << small << DeviceFrameStyle::iPad << 12.0 << 18.0 << 18.0 << 13.5 << 8.46;
}

void ComposerTest::frameMetrics()
{
    QFETCH(QSizeF, size);
    QFETCH(DeviceFrameStyle, style);
    QFETCH(double, side);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(double, radius);
    QFETCH(double, screenRadius);
    const FrameMetrics m = DeviceFramePreview::metrics(style, size);
    QVERIFY(near(m.side, side, 1e-9));
    QVERIFY(near(m.top, top, 1e-9));
    QVERIFY(near(m.bottom, bottom, 1e-9));
    QVERIFY(near(m.radius, radius, 1e-9));
    QVERIFY2(near(m.screenRadius, screenRadius, 1e-9), qPrintable(QString::number(m.screenRadius)));
}

void ComposerTest::drawnBezelDetails()
{
    // The phone's pill 128 × 9 centred at (400, 18.7) and the browser's dot
    // row centred at (38, 17), at 800 × 500, seen in the pixels.
    QWidget content;
    for (DeviceFrameStyle style : {DeviceFrameStyle::iPhone, DeviceFrameStyle::browser}) {
        ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(QDir::tempPath() + "/none", "/none"));
        DeviceFrameOverlays overlays;
        DeviceFramePreview preview(style, nullptr, &overlays);
        preview.resize(800, 500);
        QVERIFY(!preview.showsArtwork());
        const QImage image = preview.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
        if (style == DeviceFrameStyle::iPhone) {
            QVERIFY(dark(400, 19) && dark(337, 19) && dark(463, 19));
            QVERIFY(!dark(400, 12) && !dark(400, 25) && !dark(330, 19) && !dark(470, 19));
        } else {
            // Dots of 12.67 at x 18.3, 38, 57.7 (centres), y 17.
            const QRgb red = image.pixel(18, 17), yellow = image.pixel(38, 17), green = image.pixel(58, 17);
            QVERIFY(qRed(red) > 200 && qGreen(red) < 140);
            QVERIFY(qRed(yellow) > 200 && qGreen(yellow) > 170 && qBlue(yellow) < 120);
            QVERIFY(qGreen(green) > 150 && qRed(green) < 150);
            QVERIFY(qGray(image.pixel(28, 17)) > 200); // the gap
        }
        // The screen opening: the bezels, then the content's place.
        const FrameMetrics m = DeviceFramePreview::metrics(style, QSizeF(800, 500));
        QCOMPARE(preview.screenRect(), QRectF(m.side, m.top, 800 - 2 * m.side, 500 - m.top - m.bottom));
    }
}

void ComposerTest::framedSizeIsTheExportedSize_data()
{
    QTest::addColumn<DeviceFrameStyle>("style");
    QTest::addColumn<QSize>("size");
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

void ComposerTest::missingOverlayGivesTheDrawnBezel()
{
    QFETCH(DeviceFrameStyle, style);
    const Picture image = capture(1600, 1000);
    {
        // With the picture: the photographic frame.
        Fixture f(image);
        f.state.setSelectedDeviceFrame(style);
        QVERIFY(f.composer->framePreview()->showsArtwork());
        QVERIFY(f.composer->framePreview()->overlayView()->isVisible());
    }
    QTemporaryDir empty;
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(empty.path(), empty.path()));
    Fixture f(image);
    f.state.setSelectedDeviceFrame(style);
    DeviceFramePreview *preview = f.composer->framePreview();
    QVERIFY(preview);
    QVERIFY(!preview->showsArtwork());
    QVERIFY(!preview->overlayView()->isVisible());
    // The drawn bezel of that style (the laptop's deeper bottom included),
    // at the proportions of the export's drawn frame.
    const FrameMetrics m = DeviceFramePreview::metrics(style, QSizeF(preview->size()));
    QCOMPARE(preview->screenRect(),
             QRectF(m.side, m.top, preview->width() - 2 * m.side, preview->height() - m.top - m.bottom));
    QVERIFY(near(preview->screenRadius(), m.screenRadius));
    const QSizeF exported = ImageProcessing::applyDeviceFrame(image, style).size();
    QVERIFY(near(f.composer->surfaceAspectRatio(), exported.width() / exported.height()));
    QCOMPARE(exported, ImageProcessing::drawnFrameGeometry(style, image.size()).frameSize);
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
    QVERIFY(overwrite.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    overwrite.close();
    f.state.setInset(3);
    QCOMPARE(f.composer->overlays().decodeCount(), 2);
    QVERIFY(!f.composer->framePreview()->showsArtwork());
    f.state.setInset(4);
    QCOMPARE(f.composer->overlays().decodeCount(), 2);
}

void ComposerTest::dragsOverTheOverlayReachTheCanvas()
{
    Fixture f(capture(1600, 1000));
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::macBook);
    f.state.setSelectedTool(AnnotationTool::rectangle);
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    DeviceFramePreview *preview = f.composer->framePreview();
    QVERIFY(preview->showsArtwork());
    // A drag across the middle of the screen opening, where the overlay
    // picture lies over the canvas.
    const QRectF screen = preview->screenRect();
    const QPoint from = preview->mapTo(&f.host, (screen.center() - QPointF(60, 40)).toPoint());
    const QPoint to = preview->mapTo(&f.host, (screen.center() + QPointF(60, 40)).toPoint());
    QWidget *overlay = preview->overlayView();
    QVERIFY(overlay->geometry().contains(preview->mapFrom(&f.host, from)));
    QWindow *window = f.host.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    QCOMPARE(f.state.annotations().size(), 1);
    QCOMPARE(f.state.annotations().first().tool, AnnotationTool::rectangle);
}

void ComposerTest::canvasIsClippedToTheSurface()
{
    // A white capture on a surface with large rounded corners: the canvas
    // leaves the corners of the surface to the backdrop, antialiased.
    Fixture f(capture(1600, 1000, Qt::white));
    f.state.setSelectedPreset(somePreset());
    f.state.setInset(0);
    f.state.setCornerRadius(80);
    const QImage image = f.grab();
    const QRectF shown = f.composer->contentRect().translated(f.composer->pos());
    const QPoint corner = (shown.topLeft() + QPointF(4, 4)).toPoint();
    QCOMPARE(QColor(image.pixel(corner)), QColor(60, 30, 90));
    const QPoint inside = (shown.topLeft() + QPointF(80, 80)).toPoint();
    QCOMPARE(qGray(image.pixel(inside)), 255);
    // Along the arc some pixels are partly covered.
    int partial = 0;
    for (int i = 0; i < 80; ++i) {
        const QRgb p = image.pixel((shown.topLeft() + QPointF(i, 80 - std::sqrt(80.0 * 80 - (80 - i) * (80 - i))))
                                       .toPoint());
        if (qGray(p) > 70 && qGray(p) < 240)
            ++partial;
    }
    QVERIFY(partial > 5);

    // In a drawn bezel the canvas is cut to the screen radius.
    f.state.setSelectedPreset(BackdropPreset::none());
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::browser);
    DeviceFramePreview *preview = f.composer->framePreview();
    QVERIFY(preview);
    const QPainterPath clip = f.composer->canvas()->clipPath();
    QVERIFY(!clip.isEmpty());
    QVERIFY(!clip.contains(QPointF(1, 1)));
    QVERIFY(clip.contains(QPointF(preview->screenRadius(), preview->screenRadius())));
}

void ComposerTest::followsTheStores()
{
    Fixture f;
    QVERIFY(f.composer->prompt()->isVisible());
    QCOMPARE(f.composer->prompt()->text(), QStringLiteral("Please take a screenshot to start editing."));
    ScreenshotAnnotationCanvas *canvas = f.composer->canvas();
    f.source.setImage(capture(1600, 1000));
    QVERIFY(!f.composer->prompt()->isVisible());
    QVERIFY(!f.composer->showsSurface());
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::iPhone);
    QVERIFY(f.composer->framePreview());
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::browser);
    QCOMPARE(f.composer->framePreview()->style(), DeviceFrameStyle::browser);
    f.state.setSelectedDeviceFrame(DeviceFrameStyle::none);
    QVERIFY(!f.composer->framePreview());
    // The one canvas stays, through every frame.
    QCOMPARE(f.composer->canvas(), canvas);
    QCOMPARE(canvas->parentWidget(), static_cast<QWidget *>(f.composer));
    f.state.setCustomBackgroundVideoPath(QStringLiteral("/tmp/v.mp4"));
    QVERIFY(f.composer->showsSurface());
    f.source.setImage(Picture());
    QVERIFY(f.composer->prompt()->isVisible());
    QVERIFY(!canvas->isVisible());
}

void ComposerTest::screenshots()
{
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
        f.state.setAnnotations({AnnotationElement(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.3, 0.2), std::nullopt, 5)});
        saveShot(f, QStringLiteral("composer-bare"));
        f.state.setSelectedPreset(somePreset());
        f.state.setInset(40);
        f.state.setCornerRadius(24);
        f.state.setAutoBalance(true);
        f.source.setInset(QColor(230, 225, 215));
        saveShot(f, QStringLiteral("composer-surface"));
        for (DeviceFrameStyle style : allCases<DeviceFrameStyle>()) {
            if (style == DeviceFrameStyle::none)
                continue;
            f.state.setSelectedDeviceFrame(style);
            saveShot(f, QStringLiteral("frame-photo-") + rawValue(style));
        }
    }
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

QTEST_MAIN(ComposerTest)
#include "tst_composer.moc"
