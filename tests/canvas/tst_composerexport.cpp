// The preview against the export: for every device frame, a few backdrops
// and rows of padding, inset, ratio and alignment, the composer drawn at a
// known size shows the picture that copy, pin and save write, scaled to that
// size. Pixels: both pictures are reduced by half again (a box of 2 × 2
// pixels); then every pixel of the preview that is not within two pixels of
// an edge of the export (a change of more than kEdgeContrast, where drawing
// small and drawing large then scaling down differ by design, and where the
// live canvas lays the capture on whole pixels) differs from the export by
// at most kPixelTolerance (32) of 255 in every channel; the outermost row
// and column are left out. A composition's last row and column are as
// opaque as the ones before them. Rectangles:
// the capture's, the frame's and the surface's agree with the export's
// within 1 % of the picture's width and height. Where a drawn frame meets
// the canvas's edges (padding 0), its corners and edges are compared pixel
// for pixel, outermost rows and columns included: what lies outside the
// frame's rounded corners, and the frame's edge columns and rows, are the
// export's.
// The looping video's picture, shown where the export has its poster, fills
// the canvas as the poster fills the export.
// With VELMORAX_SHOTS=<folder> each row also writes both pictures.
#include "canvas/DeviceFramePreview.h"
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "canvas/ScreenshotComposer.h"
#include "model/EditorState.h"
#include "model/ResourceLocator.h"
#include "render/ExportRenderer.h"
#include "render/ImageProcessing.h"
#include "render/RenderedImage.h"

#include "support/FakeCaptureImageSource.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(DeviceFrameStyle)
Q_DECLARE_METATYPE(Alignment)

namespace {

constexpr int kPixelTolerance = 32;
constexpr int kEdgeContrast = 40;
constexpr qreal kRectTolerance = 0.01;
constexpr int kViewWidth = 720;

enum class Backdrop { none, gradient, plain, wallpaper, video };

class InsetSource : public FakeCaptureImageSource
{
public:
    using FakeCaptureImageSource::FakeCaptureImageSource;
    QColor currentInsetColor() const override { return QColor(214, 206, 190); }
};

// A capture of large soft shapes: its inside carries no sharp edge, so what
// is compared is the composition around it, not how the live canvas and the
// export resample the capture's own pixels.
Picture capture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(40, 160, 220));
    g.setColorAt(1, QColor(240, 200, 60));
    p.fillRect(image.rect(), g);
    QRadialGradient light(QPointF(w * 0.3, h * 0.35), h * 0.3);
    light.setColorAt(0, QColor(250, 250, 250));
    light.setColorAt(1, QColor(250, 250, 250, 0));
    p.fillRect(image.rect(), light);
    QRadialGradient dark(QPointF(w * 0.65, h * 0.65), h * 0.25);
    dark.setColorAt(0, QColor(30, 30, 40));
    dark.setColorAt(1, QColor(30, 30, 40, 0));
    p.fillRect(image.rect(), dark);
    return Picture(image);
}

QImage wallpaper(const QSize &size = QSize(300, 200))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QRadialGradient g(QPointF(100, 80), 260);
    g.setColorAt(0, QColor(250, 120, 80));
    g.setColorAt(1, QColor(40, 30, 110));
    p.fillRect(image.rect(), g);
    return image;
}

// The looping video's poster: a 16:9 picture, so that one fitted into the
// canvas instead of filling it shows.
QImage poster()
{
    return wallpaper(QSize(320, 180));
}

QImage halved(const QImage &image)
{
    return image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Whether `image` changes by more than kEdgeContrast within two pixels of
// (x, y): an edge, where drawing small and scaling down differ by design.
bool nearAnEdge(const QImage &image, int x, int y)
{
    const QRgb centre = image.pixel(x, y);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height()
                && channelDifference(centre, image.pixel(nx, ny)) > kEdgeContrast)
                return true;
        }
    }
    return false;
}

// The largest difference of any channel over the pixels away from the
// export's edges, and where.
int largestDifference(const QImage &a, const QImage &b, QPoint *where)
{
    int largest = 0;
    // The outermost pixels are where the view and the export each round the
    // canvas's edges to their own whole pixels.
    for (int y = 1; y + 1 < a.height(); ++y) {
        for (int x = 1; x + 1 < a.width(); ++x) {
            const int d = channelDifference(a.pixel(x, y), b.pixel(x, y));
            if (d > largest && !nearAnEdge(b, x, y)) {
                largest = d;
                *where = QPoint(x, y);
            }
        }
    }
    return largest;
}

// The mean opacity (0 to 1) of row `y`, or of column `x` when `y` is -1.
// (pixel() reads any format; the alpha of a premultiplied pixel is its own.)
qreal meanAlpha(const QImage &image, int x, int y)
{
    const int count = y >= 0 ? image.width() : image.height();
    qreal sum = 0;
    for (int i = 0; i < count; ++i)
        sum += qAlpha(y >= 0 ? image.pixel(i, y) : image.pixel(x, i));
    return sum / (255.0 * count);
}

// Empty when the last row and column of `image` are as opaque as the ones
// before them; else their mean opacities.
QString seeThroughEdges(const QImage &image)
{
    const int w = image.width(), h = image.height();
    const qreal lastRow = meanAlpha(image, 0, h - 1), rowBefore = meanAlpha(image, 0, h - 2);
    const qreal lastColumn = meanAlpha(image, w - 1, -1), columnBefore = meanAlpha(image, w - 2, -1);
    if (lastRow >= rowBefore - 0.5 / 255 && lastColumn >= columnBefore - 0.5 / 255)
        return {};
    return QStringLiteral("%1 x %2 pixels: mean alpha of the last row %3 (before it %4), of the last column %5 "
                          "(before it %6)")
        .arg(w)
        .arg(h)
        .arg(lastRow)
        .arg(rowBefore)
        .arg(lastColumn)
        .arg(columnBefore);
}

// The largest difference of any channel, full size, over the pixels of
// `area` (clipped to the pictures) that are not near an edge of the export
// `b`, and where.
int largestDifferenceIn(const QImage &a, const QImage &b, const QRegion &area, QPoint *where)
{
    int largest = 0;
    for (const QRect &r : area.intersected(QRegion(a.rect()))) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const int d = channelDifference(a.pixel(x, y), b.pixel(x, y));
                if (d > largest && !nearAnEdge(b, x, y)) {
                    largest = d;
                    *where = QPoint(x, y);
                }
            }
        }
    }
    return largest;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x(), 0, 'f', 1).arg(r.y(), 0, 'f', 1).arg(r.width(), 0, 'f', 1).arg(
        r.height(), 0, 'f', 1);
}

// The size of the capture in its device frame: every row frames the same
// capture, so each style is framed once (with its overlay picture, or
// drawn).
QSizeF framedSizeOf(const Picture &capture, DeviceFrameStyle frame, bool drawn)
{
    static QHash<QString, QSizeF> sizes;
    const QString key = QStringLiteral("%1 %2 %3x%4")
                            .arg(rawValue(frame))
                            .arg(drawn)
                            .arg(capture.bitmap().width())
                            .arg(capture.bitmap().height());
    if (!sizes.contains(key))
        sizes.insert(key, ImageProcessing::applyDeviceFrame(capture, frame).size());
    return sizes.value(key);
}

bool sameRect(const QRectF &a, const QRectF &b, const QSizeF &whole)
{
    const qreal tx = kRectTolerance * whole.width(), ty = kRectTolerance * whole.height();
    return std::abs(a.left() - b.left()) <= tx && std::abs(a.right() - b.right()) <= tx
        && std::abs(a.top() - b.top()) <= ty && std::abs(a.bottom() - b.bottom()) <= ty;
}

} // namespace

class ComposerExportTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void previewIsTheExport_data();
    void previewIsTheExport();
    void drawnFramesMatchToo_data();
    void drawnFramesMatchToo();

private:
    void compare(bool drawnFrames);
};

void ComposerExportTest::init()
{
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
}

static void addRows(bool allBackdrops)
{
    QTest::addColumn<DeviceFrameStyle>("frame");
    QTest::addColumn<int>("backdrop");
    QTest::addColumn<double>("padding");
    QTest::addColumn<double>("inset");
    QTest::addColumn<double>("radius");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<Alignment>("alignment");
    QTest::addColumn<bool>("loose");
    struct LookRow
    {
        const char *name;
        double padding, inset, radius;
        const char *ratio;
        Alignment alignment;
        bool loose = false;
    };
    const LookRow looks[] = {
        {"padding 100, 1:1", 100, 24, 28, "1:1", Alignment::center},
        {"padding 40, inset 0, 16:9, top leading", 40, 0, 28, "16:9", Alignment::topLeading},
        {"padding 160, inset 60, auto, bottom trailing", 160, 60, 28, "Auto", Alignment::bottomTrailing},
        {"padding 0, 9:16, trailing", 0, 30, 28, "9:16", Alignment::trailing},
        // The frame's corners and edges are the canvas's.
        {"padding 0, inset 0, square, auto", 0, 0, 0, "Auto", Alignment::center, true},
    };
    const std::pair<Backdrop, const char *> backdrops[] = {
        {Backdrop::gradient, "gradient"}, {Backdrop::plain, "plain"}, {Backdrop::wallpaper, "wallpaper"},
        {Backdrop::none, "none"}, {Backdrop::video, "video"}};
    for (DeviceFrameStyle frame : allCases<DeviceFrameStyle>()) {
        // The browser's frame is drawn in both tables: its rows on the plain
        // backdrop are the first table's.
        if (!allBackdrops && (frame == DeviceFrameStyle::none || frame == DeviceFrameStyle::browser))
            continue;
        for (const auto &[backdrop, backdropName] : backdrops) {
            if (!allBackdrops && backdrop != Backdrop::plain)
                continue;
            for (const LookRow &look : looks) {
                // The frame's edges on the canvas's edges: the drawn frames
                // (the browser's, and every style's when none is a picture).
                if (look.loose && allBackdrops && frame != DeviceFrameStyle::browser)
                    continue;
                // The 16:9 video on canvases of other shapes.
                if (backdrop == Backdrop::video && QByteArray(look.ratio) != "1:1" && QByteArray(look.ratio) != "9:16")
                    continue;
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(rawValue(frame), QLatin1String(backdropName),
                                                                          QLatin1String(look.name))))
                    << frame << int(backdrop) << look.padding << look.inset << look.radius
                    << QString::fromLatin1(look.ratio)
                    << look.alignment << look.loose;
            }
        }
    }
}

void ComposerExportTest::previewIsTheExport_data()
{
    addRows(true);
}

void ComposerExportTest::previewIsTheExport()
{
    compare(false);
}

void ComposerExportTest::drawnFramesMatchToo_data()
{
    addRows(false);
}

void ComposerExportTest::drawnFramesMatchToo()
{
    // Without the overlay pictures every device style is drawn.
    QTemporaryDir empty;
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(empty.path(), empty.path()));
    compare(true);
}

void ComposerExportTest::compare(bool drawnFrames)
{
    QFETCH(DeviceFrameStyle, frame);
    QFETCH(int, backdrop);
    QFETCH(double, padding);
    QFETCH(double, inset);
    QFETCH(double, radius);
    QFETCH(QString, ratio);
    QFETCH(Alignment, alignment);
    QFETCH(bool, loose);

    const Picture image = capture(1200, 760);
    InsetSource source(image);
    EditorState state(nullptr);
    state.setSelectedDeviceFrame(frame);
    state.setPadding(padding);
    state.setInset(inset);
    state.setCornerRadius(radius);
    state.setShadow(60);
    state.setRatio(ratio);
    state.setAlignment(alignment);
    state.setAutoBalance(true);
    switch (Backdrop(backdrop)) {
    case Backdrop::gradient:
        state.setSelectedPreset(BackdropPreset::gradients().first());
        break;
    case Backdrop::plain:
        state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Slate"), QColor(70, 90, 120)));
        break;
    case Backdrop::wallpaper:
        state.setCustomBackgroundImage(wallpaper());
        break;
    case Backdrop::video:
        // Looping: the export has the video's poster as its background
        // picture, the editor the video's pictures, the first of them now.
        state.setCustomBackgroundImage(poster());
        state.setCustomBackgroundVideoPath(QStringLiteral("/videos/loop.mp4"));
        state.setLoopingBackgrounds(true);
        break;
    case Backdrop::none:
        break;
    }

    // The export, at the capture's full size.
    const Picture exported = ImageProcessing::renderedImage(image, source.currentInsetColor(), &state, {});
    QVERIFY(!exported.isNull());
    const QSizeF whole = exported.size();
    const bool composed = !(state.selectedPreset() == BackdropPreset::none()) || !state.customBackgroundImage().isNull();

    // The backdrop covers every pixel of a composition, whatever fraction of
    // a pixel the canvas's size in points leaves over: in the export, in the
    // export made step by step (its fallback), and in the editor's view below.
    if (composed) {
        const QString edges = seeThroughEdges(exported.bitmap());
        QVERIFY2(edges.isEmpty(), qPrintable(QStringLiteral("export: ") + edges));
        const QImage &background = state.customBackgroundImage();
        const Picture stepped =
            ExportRenderer::renderInSteps(image, {}, CompositionLayout::Look::of(state), source.currentInsetColor(),
                                          background.isNull() ? Picture() : Picture(background));
        const QString steppedEdges = seeThroughEdges(stepped.bitmap());
        QVERIFY2(steppedEdges.isEmpty(), qPrintable(QStringLiteral("export in steps: ") + steppedEdges));
    }

    // The preview, sized to the export's proportions at a known width.
    ScreenshotComposer composer(&state, &source);
    if (Backdrop(backdrop) == Backdrop::video)
        composer.setBackdropPicture([] { return Picture(poster()); });
    QCOMPARE(composer.framePreview() != nullptr, frame != DeviceFrameStyle::none);
    if (composer.framePreview())
        QCOMPARE(composer.framePreview()->showsArtwork(), !drawnFrames && artwork(frame).has_value());
    // With `loose`, as the editor's workspace may place it: the widget holds
    // the whole pixels around a composition whose top and bottom edges fall
    // well inside pixels.
    const qreal height = kViewWidth * whole.height() / whole.width();
    const QSize view(kViewWidth, int(loose ? std::ceil(height + 1) : std::lround(height)));
    composer.resize(view);
    composer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composer));
    // Drawn on the workspace's fill, as in the editor; the export's
    // transparent parts are laid on the same fill below.
    const QColor fill(22, 23, 25);
    QImage shown(view, QImage::Format_ARGB32);
    shown.fill(fill);
    composer.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    if (composed) {
        QImage bare(view, QImage::Format_ARGB32_Premultiplied);
        bare.fill(Qt::transparent);
        composer.render(&bare, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString edges = seeThroughEdges(bare);
        QVERIFY2(edges.isEmpty(), qPrintable(QStringLiteral("view: ") + edges));
    }
    const QImage expected = exported.bitmap().scaled(view, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const QString shots = qEnvironmentVariable("VELMORAX_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        shown.save(QDir(shots).filePath(name + "-preview.png"));
        expected.save(QDir(shots).filePath(name + "-export.png"));
    }

    QImage b(view, QImage::Format_ARGB32);
    b.fill(fill);
    QPainter(&b).drawImage(0, 0, expected);
    QPoint where;
    const int difference = largestDifference(halved(shown), halved(b), &where);
    QVERIFY2(difference <= kPixelTolerance,
             qPrintable(QStringLiteral("a channel differs by %1 at %2,%3 (of the halved pictures)")
                            .arg(difference)
                            .arg(where.x())
                            .arg(where.y())));

    // Rectangles, in view points: the export's from its own geometry.
    const qreal s = view.width() / whole.width();
    const auto scaled = [s](const QRectF &r) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); };
    const QSizeF framedSize = framedSizeOf(image, frame, drawnFrames);
    const bool flattened = !state.customBackgroundImage().isNull() && frame != DeviceFrameStyle::none;
    const ImageProcessing::ComposeGeometry g = ImageProcessing::composeGeometry(
        framedSize, padding, flattened ? 0 : inset, ratio, alignment);
    const QRectF framedRect = composed ? g.imageRect : QRectF(QPointF(0, 0), framedSize);

    // Where a drawn frame meets the canvas's edges: its corners (squares as
    // large as its rounded corners) and the two outermost columns and rows
    // along its edges, full size. (An overlay picture is see-through at its
    // edges; its detail is compared halved, above.)
    if (frame != DeviceFrameStyle::none && padding == 0 && !composer.framePreview()->showsArtwork()) {
        const QRect edges = scaled(framedRect).toAlignedRect().intersected(QRect(QPoint(0, 0), view));
        const int c = int(std::ceil(ImageProcessing::drawnFrameGeometry(frame, image.size()).frameRadius * s)) + 3;
        QRegion area;
        for (const QPoint &corner : {edges.topLeft(), edges.topRight() - QPoint(c - 1, 0),
                                     edges.bottomLeft() - QPoint(0, c - 1), edges.bottomRight() - QPoint(c - 1, c - 1)})
            area += QRect(corner, QSize(c, c));
        area += QRect(edges.left(), edges.top(), 2, edges.height());
        area += QRect(edges.right() - 1, edges.top(), 2, edges.height());
        area += QRect(edges.left(), edges.top(), edges.width(), 2);
        area += QRect(edges.left(), edges.bottom() - 1, edges.width(), 2);
        const int around = largestDifferenceIn(shown, b, area, &where);
        QVERIFY2(around <= kPixelTolerance,
                 qPrintable(QStringLiteral("around the frame's corners and edges a channel differs by %1 at %2,%3 "
                                           "(%4 in the view, %5 in the export)")
                                .arg(around)
                                .arg(where.x())
                                .arg(where.y())
                                .arg(QColor::fromRgba(shown.pixel(where)).name(QColor::HexArgb),
                                     QColor::fromRgba(b.pixel(where)).name(QColor::HexArgb))));
    }
    QRectF captureInFrame(QPointF(0, 0), image.size());
    if (frame != DeviceFrameStyle::none) {
        if (!drawnFrames && artwork(frame))
            captureInFrame = ImageProcessing::artworkGeometry(*artwork(frame), image.size()).imageRect;
        else
            captureInFrame = ImageProcessing::drawnFrameGeometry(frame, image.size()).screenRect;
    }
    const QRectF captureRect = scaled(captureInFrame.translated(framedRect.topLeft()));
    const QSizeF viewSize(view);

    const ScreenshotAnnotationCanvas *canvas = composer.canvas();
    const QRectF shownCapture = canvas->imageRect().translated(QPointF(canvas->mapTo(&composer, QPoint(0, 0))));
    QVERIFY2(sameRect(shownCapture, captureRect, viewSize),
             qPrintable(describe(shownCapture) + " vs " + describe(captureRect)));
    if (frame != DeviceFrameStyle::none) {
        const QRectF shownFrame = composer.framePreview()->geometry();
        QVERIFY2(sameRect(shownFrame, scaled(framedRect), viewSize),
                 qPrintable(describe(shownFrame) + " vs " + describe(scaled(framedRect))));
    }
    QCOMPARE(composer.showsSurface(), composed);
    if (composed) {
        const QRectF shownCard = composer.toView(composer.composition().surfaceRect);
        QVERIFY2(sameRect(shownCard, scaled(g.surfaceRect), viewSize),
                 qPrintable(describe(shownCard) + " vs " + describe(scaled(g.surfaceRect))));
    }
}

QTEST_MAIN(ComposerExportTest)
#include "tst_composerexport.moc"
