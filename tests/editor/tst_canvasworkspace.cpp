// The canvas workspace: its worked numbers (zoom, fitting, layer choice) and
// a real workspace around a real composer: the canvas at the exported
// picture's proportions, padding and alignment at the export's scale, the
// status line, the zoom about the centre, the glow and the video layer's
// life.
#include "canvas/DeviceFramePreview.h"
#include "canvas/ScreenshotComposer.h"
#include "editor/CanvasWorkspace.h"
#include "editor/LoopingVideoBackground.h"
#include "editor/WorkspaceGeometry.h"
#include "render/RenderedImage.h"

#include "EditorFixture.h"
#include "support/FakeVideoPlayer.h"

#include <QLabel>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace WorkspaceGeometry;

// Registering these types lets them serve as QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(WorkspaceGeometry::BackdropLayer)
Q_DECLARE_METATYPE(Alignment)

namespace {

// An absolute tolerance of 0.005. For example, 8000/9 = 888.8889 matches the expected 888.889.
bool near(qreal a, qreal b)
{
    return std::abs(a - b) < 0.005;
}

} // namespace

class TestCanvasWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void zoomScale_data();
    void zoomScale();
    void fitting_data();
    void fitting();
    void layerChoice_data();
    void layerChoice();

    void canvasHasTheExportsProportions_data();
    void canvasHasTheExportsProportions();
    void alignmentPlacesTheSurfaceInsideThePadding_data();
    void alignmentPlacesTheSurfaceInsideThePadding();
    void statusLineComesAndGoes();
    void longStatusLineIsShownWhole_data();
    void longStatusLineIsShownWhole();
    void zoomScalesAboutTheCentreAnimated();
    void glowOnlyOnGradients();
    void videoLayerExistsWhileChosen();
    void videoFillsTheCanvasAsItsPosterFillsTheExport();
    void videoPausesWhileTheEditorIsHidden();

private:
    std::unique_ptr<CanvasWorkspace> makeWorkspace(const QSize &size);

    // A fresh fixture per test; cleanup destroys it so state and settings do not carry over.
    std::unique_ptr<EditorFixture> m_fixture;
    // Non-owning pointers to every player the factory made, in the order they were made; ownership
    // passes to whoever called the factory.
    QList<FakeVideoPlayer *> m_players;
};

void TestCanvasWorkspace::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    m_players.clear();
}

void TestCanvasWorkspace::cleanup()
{
    m_fixture.reset();
}

// Builds a workspace on the fixture's objects. Its player factory records each player it returns
// in m_players.
std::unique_ptr<CanvasWorkspace> TestCanvasWorkspace::makeWorkspace(const QSize &size)
{
    auto workspace = std::make_unique<CanvasWorkspace>(&m_fixture->state, m_fixture->store.get(),
                                                       &m_fixture->settingsStore, &m_fixture->hub, [this] {
                                                           auto player = std::make_unique<FakeVideoPlayer>();
                                                           m_players.append(player.get());
                                                           return player;
                                                       });
    workspace->resize(size);
    workspace->show(); // a hidden widget gets its resize only when shown
    return workspace;
}

// Only the listed zoom strings map to a scale: "79%" is one of them, while "75%", lower-case "fit"
// and the empty string all fall back to 1.0.
void TestCanvasWorkspace::zoomScale_data()
{
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("50%") << "50%" << 0.5;
    QTest::newRow("79%, not 75") << "79%" << 0.79;
    QTest::newRow("100%") << "100%" << 1.0;
    QTest::newRow("Fit") << "Fit" << 1.0;
    QTest::newRow("75% is unknown") << "75%" << 1.0;
    QTest::newRow("lower case fit") << "fit" << 1.0;
    QTest::newRow("empty") << "" << 1.0;
}

void TestCanvasWorkspace::zoomScale()
{
    QFETCH(QString, zoom);
    QFETCH(qreal, scale);
    // QCOMPARE on floating-point values compares fuzzily.
    QCOMPARE(WorkspaceGeometry::zoomScale(zoom), scale);
}

void TestCanvasWorkspace::fitting_data()
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    QTest::addColumn<QSizeF>("available");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSizeF>("expected");
    // 900/600 = 1.5 is narrower than 16/9 ≈ 1.778, so width limits: height = 900 × 9/16 = 506.25.
    QTest::newRow("16:9 in 900 x 600: full width") << QSizeF(900, 600) << 16.0 / 9.0 << QSizeF(900, 506.25);
    // 1200/500 = 2.4 is wider than 16/9, so height limits: width = 500 × 16/9 ≈ 888.889.
    QTest::newRow("16:9 in 1200 x 500: full height") << QSizeF(1200, 500) << 16.0 / 9.0 << QSizeF(888.889, 500);
    // A NaN, zero or negative ratio or side gives a 0 × 0 size instead of a NaN or negative size.
    QTest::newRow("NaN ratio") << QSizeF(900, 600) << nan << QSizeF(0, 0);
    QTest::newRow("zero ratio") << QSizeF(900, 600) << 0.0 << QSizeF(0, 0);
    QTest::newRow("NaN width") << QSizeF(nan, 600) << 1.0 << QSizeF(0, 0);
    QTest::newRow("zero height") << QSizeF(900, 0) << 1.0 << QSizeF(0, 0);
    QTest::newRow("negative width") << QSizeF(-5, 600) << 1.0 << QSizeF(0, 0);
}

void TestCanvasWorkspace::fitting()
{
    QFETCH(QSizeF, available);
    QFETCH(qreal, ratio);
    QFETCH(QSizeF, expected);
    const QSizeF fitted = fittedCanvasSize(available, ratio);
    QVERIFY2(near(fitted.width(), expected.width()) && near(fitted.height(), expected.height()),
             qPrintable(QStringLiteral("%1 x %2").arg(fitted.width()).arg(fitted.height())));
}

// The columns are: looping switched on, a video path set, a photo present, and whether the preset
// is None.
void TestCanvasWorkspace::layerChoice_data()
{
    QTest::addColumn<bool>("looping");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("presetNone");
    QTest::addColumn<BackdropLayer>("layer");
    // The choice falls through in order: video needs both looping and a path; otherwise a photo
    // wins; otherwise the gradient fill, unless the preset is None.
    QTest::newRow("looping video wins over all") << true << true << true << false << BackdropLayer::video;
    QTest::newRow("looping off: the poster photo") << false << true << true << false << BackdropLayer::photo;
    QTest::newRow("looping without a path: photo") << true << false << true << false << BackdropLayer::photo;
    QTest::newRow("looping without path or photo: gradient") << true << false << false << false << BackdropLayer::fill;
    QTest::newRow("photo over gradient") << false << false << true << false << BackdropLayer::photo;
    QTest::newRow("nothing") << false << false << false << true << BackdropLayer::none;
    // A video path alone, with looping off and no poster, under preset None, shows nothing.
    QTest::newRow("video path, looping off, no poster yet") << false << true << false << true << BackdropLayer::none;
}

void TestCanvasWorkspace::layerChoice()
{
    QFETCH(bool, looping);
    QFETCH(bool, video);
    QFETCH(bool, image);
    QFETCH(bool, presetNone);
    QFETCH(BackdropLayer, layer);
    QCOMPARE(backdropLayer(looping, video, image, presetNone), layer);
}

void TestCanvasWorkspace::canvasHasTheExportsProportions_data()
{
    QTest::addColumn<bool>("backdrop");
    QTest::addColumn<DeviceFrameStyle>("frame");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<double>("padding");
    // With no backdrop there is no separate surface, so surfaceRect is empty (checked at the end).
    QTest::newRow("bare capture") << false << DeviceFrameStyle::none << "16:9" << 80.0;
    QTest::newRow("backdrop, auto") << true << DeviceFrameStyle::none << "Auto" << 80.0;
    QTest::newRow("backdrop, 1:1, browser") << true << DeviceFrameStyle::browser << "1:1" << 100.0;
    QTest::newRow("backdrop, auto, laptop") << true << DeviceFrameStyle::macBook << "Auto" << 30.0;
    QTest::newRow("no backdrop, phone") << false << DeviceFrameStyle::iPhone << "Auto" << 30.0;
}

void TestCanvasWorkspace::canvasHasTheExportsProportions()
{
    QFETCH(bool, backdrop);
    QFETCH(DeviceFrameStyle, frame);
    QFETCH(QString, ratio);
    QFETCH(double, padding);
    // A picture must be captured first, so the export has something to measure.
    m_fixture->capture();
    m_fixture->state.setRatio(ratio);
    m_fixture->state.setPadding(padding);
    m_fixture->state.setInset(12);
    m_fixture->state.setSelectedDeviceFrame(frame);
    if (backdrop)
        m_fixture->state.setSelectedPreset(BackdropPreset::gradients().first());
    auto workspace = makeWorkspace(QSize(2400, 1300));
    // renderedImage with empty options gives the exported picture, whose proportions the canvas
    // must share.
    const Picture exported = m_fixture->store->renderedImage(&m_fixture->state, {});
    const QRectF canvas = workspace->canvasRect();
    // Compares width-to-height ratios, within near's tolerance.
    QVERIFY(near(canvas.width() / canvas.height(), exported.width() / exported.height()));
    QCOMPARE(workspace->canvasAspectRatio(), workspace->composer()->canvasAspectRatio());
    // Fitted into the area, centred; the composer covers it.
    QVERIFY(near(canvas.width(), workspace->canvasArea().width()) || near(canvas.height(), workspace->canvasArea().height()));
    // Only the horizontal centre is checked here.
    QVERIFY(near(canvas.center().x(), workspace->canvasArea().center().x()));
    // The composer covers the canvas rounded outward to whole pixels by toAlignedRect.
    QCOMPARE(workspace->composer()->geometry(), canvas.toAlignedRect());
    // The surface as large as the export makes it (no upper limit of its own).
    QCOMPARE(workspace->surfaceRect().isEmpty(), !backdrop);
}

void TestCanvasWorkspace::alignmentPlacesTheSurfaceInsideThePadding_data()
{
    QTest::addColumn<Alignment>("alignment");
    QTest::addColumn<QPointF>("corner"); // which corner of the padded canvas the surface touches
    QTest::newRow("top-leading") << Alignment::topLeading << QPointF(0, 0);
    QTest::newRow("bottom-trailing") << Alignment::bottomTrailing << QPointF(1, 1);
}

void TestCanvasWorkspace::alignmentPlacesTheSurfaceInsideThePadding()
{
    QFETCH(Alignment, alignment);
    QFETCH(QPointF, corner);
    m_fixture->capture();
    // A gradient backdrop, so padding and alignment take effect.
    m_fixture->state.setSelectedPreset(BackdropPreset::gradients().at(2));
    m_fixture->state.setRatio(QStringLiteral("1:1"));
    m_fixture->state.setPadding(20);
    m_fixture->state.setAlignment(alignment);
    auto workspace = makeWorkspace(QSize(900, 900));
    // The padding at the export's scale.
    const Picture exported = m_fixture->store->renderedImage(&m_fixture->state, {});
    // Padding is given in export pixels and converted to workspace points: a canvas 800 wide
    // showing an export 1600 wide gives p = 20 × 800 / 1600 = 10.
    const qreal p = 20 * workspace->canvasRect().width() / exported.width();
    // The canvas shrunk by p on every side; the aligned surface must touch the chosen corner of
    // this rectangle.
    const QRectF padded = workspace->canvasRect().adjusted(p, p, -p, -p);
    const QRectF surface = workspace->surfaceRect();
    QVERIFY(surface.width() > surface.height()); // a wide capture in a square canvas
    if (corner == QPointF(0, 0))
        QVERIFY(near(surface.left(), padded.left()) && near(surface.top(), padded.top()));
    else
        QVERIFY(near(surface.right(), padded.right()) && near(surface.bottom(), padded.bottom()));
}

void TestCanvasWorkspace::statusLineComesAndGoes()
{
    auto workspace = makeWorkspace(QSize(1000, 700));
    QVERIFY(workspace->statusLine());
    // The status starts as "Ready" and is plain text, so markup is shown as written (see the last
    // check).
    QCOMPARE(workspace->statusLine()->text(), QStringLiteral("Ready"));
    QCOMPARE(workspace->statusLine()->textFormat(), Qt::PlainText);
    const qreal withLine = workspace->canvasArea().height();

    // An empty status removes the label altogether: statusLine returns null.
    m_fixture->store->setStatus(QString());
    QVERIFY(!workspace->statusLine());
    // Without a status line the area is the pane inset by 34 on every side: 1000 × 700 becomes
    // (34, 34, 932, 632).
    QCOMPARE(workspace->canvasArea(), QRectF(34, 34, 1000 - 68, 700 - 68));
    // The line took more than 16 points of height from the canvas area.
    QVERIFY(workspace->canvasArea().height() > withLine + 16);

    // Tags and '&' stay literal in plain-text format.
    m_fixture->store->setStatus(QStringLiteral("<b>Saved a&b.png.</b>"));
    QCOMPARE(workspace->statusLine()->text(), QStringLiteral("<b>Saved a&b.png.</b>"));
}

void TestCanvasWorkspace::longStatusLineIsShownWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wraps");
    // A tiling window manager gives the editor a column; the canvas pane is
    // what is left of it beside the sidebar.
    QTest::newRow("default window: one line") << 1000 << false;
    // A pane 420 wide forces the long message onto more than one line.
    QTest::newRow("tiled column: wrapped") << 420 << true;
}

void TestCanvasWorkspace::longStatusLineIsShownWhole()
{
    QFETCH(int, width);
    QFETCH(bool, wraps);
    auto workspace = makeWorkspace(QSize(width, 700));
    const QString reason = QStringLiteral("Velmorax cannot replace /home/ann/build/bin because it is not a "
                                          "Velmorax install folder.");
    m_fixture->store->setStatus(reason);
    QLabel *line = workspace->statusLine();
    QVERIFY(line);
    QCOMPARE(line->text(), reason);
    // The whole label lies inside the workspace.
    QVERIFY(workspace->rect().contains(line->geometry()));

    // Every word is inside the line's rectangle, laid out as the label lays it out.
    const QRect needed = line->fontMetrics().boundingRect(QRect(0, 0, line->width(), 10000),
                                                          Qt::AlignHCenter | Qt::TextWordWrap, reason);
    // The label must be at least as large as the word-wrapped text laid out at its own width.
    QVERIFY2(needed.width() <= line->width() && needed.height() <= line->height(),
             qPrintable(QStringLiteral("needs %1 x %2, has %3 x %4")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(line->width())
                            .arg(line->height())));
    // More than one and a half line heights means the text wrapped.
    QCOMPARE(needed.height() > line->fontMetrics().height() * 3 / 2, wraps);
    // The canvas area stays clear of it.
    QVERIFY(workspace->canvasArea().bottom() <= line->geometry().top());

    // Its text keeps the pane's side margins, the canvas area's 34 points,
    // as it is drawn: the light pixels in its rows on the dark fill.
    const QImage shot = workspace->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The starting values are beyond any pixel, so the first light pixel sets both; if right is
    // still -1 afterwards, nothing was drawn.
    int left = shot.width();
    int right = -1;
    // Scans only the label's rows, across the full pane width.
    for (int y = line->geometry().top(); y <= line->geometry().bottom(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Any pixel with gray above 70 counts as text against the dark fill.
            if (qGray(shot.pixel(x, y)) > 70) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY2(right >= 0, "no text drawn");
    // Both margins, from the pane edges to the outermost text pixels, must be at least
    // canvasAreaInset.
    QVERIFY2(left >= canvasAreaInset && shot.width() - 1 - right >= canvasAreaInset,
             qPrintable(QStringLiteral("the text runs from x %1 to %2 in a pane %3 wide")
                            .arg(left)
                            .arg(right)
                            .arg(shot.width())));
}

void TestCanvasWorkspace::zoomScalesAboutTheCentreAnimated()
{
    auto workspace = makeWorkspace(QSize(1000, 700));
    const QRectF canvas = workspace->canvasRect();
    const QRect composer = workspace->composer()->geometry();
    // At 100 % the rectangle shown equals the layout rectangle.
    QCOMPARE(workspace->displayedCanvasRect(), canvas);

    // The zoom is read from the settings store, so writing the key alone is enough to start the
    // change.
    m_fixture->settingsStore.setValue(zoomKey(), QStringLiteral("50%"));
    QCOMPARE(workspace->displayedZoom(), 1.0); // no jump: it moves there over 0.18 s
    QVERIFY(workspace->isZoomAnimating());
    // QTRY_COMPARE keeps the event loop running until the animation arrives or the wait times out.
    QTRY_COMPARE(workspace->displayedZoom(), 0.5);
    // Zooming changes only the rectangle shown, never the layout.
    QCOMPARE(workspace->canvasRect(), canvas); // the layout stays
    const QRectF shown = workspace->displayedCanvasRect();
    // At 50 % the rectangle shown is half as wide and half as high, with the same centre.
    QVERIFY(near(shown.width(), canvas.width() / 2) && near(shown.height(), canvas.height() / 2));
    QVERIFY(near(shown.center().x(), canvas.center().x()) && near(shown.center().y(), canvas.center().y()));
    // The composer widget shrinks with it, allowing one pixel for rounding.
    QVERIFY(qAbs(workspace->composer()->width() - composer.width() / 2) <= 1);

    m_fixture->settingsStore.setValue(zoomKey(), QStringLiteral("79%"));
    QTRY_COMPARE(workspace->displayedZoom(), 0.79);
    m_fixture->settingsStore.setValue(zoomKey(), QStringLiteral("100%"));
    QTRY_COMPARE(workspace->displayedZoom(), 1.0);
    // Returning to 100 % gives back exactly the original composer geometry.
    QCOMPARE(workspace->composer()->geometry(), composer);
}

void TestCanvasWorkspace::glowOnlyOnGradients()
{
    // The export's glow: white 0.22 around 84 % of the width and height,
    // only on gradients (a "gradient" of one colour twice shows it alone).
    const QColor base(40, 60, 90);
    m_fixture->capture();
    // An empty status removes the line, so the canvas gets the whole area.
    m_fixture->store->setStatus(QString());
    m_fixture->state.setPadding(200); // the glow's place shows the backdrop, not the surface
    m_fixture->state.setRatio(QStringLiteral("1:1"));
    m_fixture->state.setAlignment(Alignment::topLeading);
    auto workspace = makeWorkspace(QSize(800, 800));
    // Samples the backdrop at 84 % across and 90 % down the canvas. With padding 200 and
    // top-leading alignment, the surface does not reach that point.
    const auto glowPixel = [&] {
        const QImage shot = workspace->grab().toImage();
        const QRectF canvas = workspace->canvasRect();
        const QPointF at = canvas.topLeft() + QPointF(0.84 * canvas.width(), 0.90 * canvas.height());
        return shot.pixelColor(at.toPoint());
    };
    // A single-colour preset: the pixel must stay within 1 of the base colour, so no glow is
    // drawn.
    m_fixture->state.setSelectedPreset(BackdropPreset(QStringLiteral("Flat"), {base}, true));
    const QColor plain = glowPixel();
    QVERIFY2(qAbs(plain.red() - base.red()) <= 1 && qAbs(plain.blue() - base.blue()) <= 1, qPrintable(plain.name()));
    // Two equal colours make a gradient with no visible change, so any brightening at the sample
    // point comes from the glow.
    m_fixture->state.setSelectedPreset(BackdropPreset(QStringLiteral("Same colour twice"), {base, base}, false));
    const QColor lit = glowPixel();
    // White at 0.22 over the base would raise red from 40 to about 87 and blue from 90 to about
    // 126 at full strength; the thresholds ask for at least 70 and 115.
    QVERIFY2(lit.red() >= base.red() + 30 && lit.blue() >= base.blue() + 25, qPrintable(lit.name()));
}

void TestCanvasWorkspace::videoLayerExistsWhileChosen()
{
    auto workspace = makeWorkspace(QSize(800, 600));
    // With no video path there is no layer.
    QVERIFY(!workspace->videoLayer());
    m_fixture->state.setCustomBackgroundVideoPath(QStringLiteral("/videos/a.mp4"));
    QVERIFY(!workspace->videoLayer()); // looping off
    m_fixture->state.setLoopingBackgrounds(true);
    QVERIFY(workspace->videoLayer());
    QCOMPARE(workspace->backdropLayer(), BackdropLayer::video);
    // The layer's creation made exactly one player.
    QCOMPARE(m_players.size(), 1);
    // The player logs each call as a string: the source with its path, then play.
    QCOMPARE(m_players.first()->calls, (QStringList{"source /videos/a.mp4", "play"}));

    // A new path: the same layer plays the new file.
    m_fixture->state.setCustomBackgroundVideoPath(QStringLiteral("/videos/b.mp4"));
    // A new path reuses the same player; mid(2) skips the first source and play.
    QCOMPARE(m_players.size(), 1);
    QCOMPARE(m_players.first()->calls.mid(2), (QStringList{"source /videos/b.mp4", "play"}));

    // A frame repaints; frames are painted inside the canvas.
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // deliver hands a frame to the layer, which keeps the latest one.
    m_players.first()->deliver(frame);
    QCOMPARE(workspace->videoLayer()->frame().size(), QSize(64, 36));

    // Clearing the path removes the layer.
    m_fixture->state.setCustomBackgroundVideoPath(std::nullopt);
    QVERIFY(!workspace->videoLayer());
}

void TestCanvasWorkspace::videoFillsTheCanvasAsItsPosterFillsTheExport()
{
    // A 16:9 video on a square canvas: the export fills the canvas with the
    // video's poster (cut at the sides), so the canvas does with the video's
    // picture, above and below a wide capture too; no bands.
    QImage poster(160, 90, QImage::Format_RGB32);
    poster.fill(QColor(210, 60, 50));
    // The top half is red and the bottom half blue, so a wrong crop or any bands would show up in
    // the sampled colours.
    QPainter(&poster).fillRect(QRect(0, 45, 160, 45), QColor(40, 90, 200));
    m_fixture->capture();
    m_fixture->store->setStatus(QString());
    m_fixture->state.setRatio(QStringLiteral("1:1"));
    m_fixture->state.setPadding(60);
    m_fixture->state.setCustomBackgroundImage(poster);
    m_fixture->state.setCustomBackgroundVideoPath(QStringLiteral("/videos/loop.mp4"));
    m_fixture->state.setLoopingBackgrounds(true);
    auto workspace = makeWorkspace(QSize(800, 800));
    QVERIFY(workspace->videoLayer());
    // The same picture is delivered as the video frame, so the canvas and the export draw from
    // identical pixels.
    m_players.first()->deliver(poster);

    const QImage shot = workspace->grab().toImage();
    const QImage exported = m_fixture->store->renderedImage(&m_fixture->state, {}).bitmap();
    const QRectF canvas = workspace->canvasRect();
    QVERIFY(near(canvas.width(), canvas.height()));
    // Six points 3 % in from the edges, above and below the wide capture, where only the backdrop
    // shows.
    for (const QPointF &at : {QPointF(0.5, 0.03), QPointF(0.03, 0.03), QPointF(0.97, 0.03), QPointF(0.5, 0.97),
                              QPointF(0.03, 0.97), QPointF(0.97, 0.97)}) {
        const QColor shown = shot.pixelColor((canvas.topLeft() + QPointF(at.x() * canvas.width(),
                                                                          at.y() * canvas.height()))
                                                 .toPoint());
        // The same fractions of the exported picture, in its own pixels.
        const QColor expected =
            exported.pixelColor(QPoint(int(at.x() * exported.width()), int(at.y() * exported.height())));
        // A tolerance of 8 per channel allows for the two images being scaled differently.
        QVERIFY2(qAbs(shown.red() - expected.red()) <= 8 && qAbs(shown.green() - expected.green()) <= 8
                     && qAbs(shown.blue() - expected.blue()) <= 8,
                 qPrintable(QStringLiteral("at %1,%2 of the canvas: %3 shown, %4 exported")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(shown.name(), expected.name())));
    }
}

void TestCanvasWorkspace::videoPausesWhileTheEditorIsHidden()
{
    // The workspace inside a window, as in the editor.
    QWidget window;
    // The window is the workspace's parent, so hiding the window hides the workspace too.
    auto workspace = std::make_unique<CanvasWorkspace>(&m_fixture->state, m_fixture->store.get(),
                                                       &m_fixture->settingsStore, &m_fixture->hub, [this] {
                                                           auto player = std::make_unique<FakeVideoPlayer>();
                                                           m_players.append(player.get());
                                                           return player;
                                                       }, &window);
    window.resize(800, 600);
    window.show();
    // Looping is switched on before the path this time; the layer appears either way.
    m_fixture->state.setLoopingBackgrounds(true);
    m_fixture->state.setCustomBackgroundVideoPath(QStringLiteral("/videos/a.mp4"));
    QVERIFY(workspace->videoLayer());
    FakeVideoPlayer *player = m_players.first();
    QVERIFY(player->hasMedia());
    // Clears the log so the checks below see only what hiding and showing cause.
    player->calls.clear();

    // Hiding pauses the player and then clears its media.
    window.hide();
    QCOMPARE(player->calls, (QStringList{"pause", "clear"}));
    QVERIFY(!player->hasMedia());
    window.show();
    // Showing again sets the same source and plays; mid(2) skips the pause and clear.
    QCOMPARE(player->calls.mid(2), (QStringList{"source /videos/a.mp4", "play"}));
    QVERIFY(player->hasMedia());

    // A layer made while the editor is hidden holds no file until it shows.
    window.hide();
    // Clearing and resetting the path removes the layer and makes a new one, so a second player
    // appears.
    m_fixture->state.setCustomBackgroundVideoPath(std::nullopt);
    m_fixture->state.setCustomBackgroundVideoPath(QStringLiteral("/videos/b.mp4"));
    QCOMPARE(m_players.size(), 2);
    // The new layer was made while hidden, so it has not loaded its file yet.
    QVERIFY(!m_players.last()->hasMedia());
    window.show();
    QVERIFY(m_players.last()->hasMedia());
    // It loads the newest path once shown.
    QCOMPARE(m_players.last()->source, QStringLiteral("/videos/b.mp4"));
}

// Widgets need a full application object, unlike the GUI-less tests.
QTEST_MAIN(TestCanvasWorkspace)
#include "tst_canvasworkspace.moc"
