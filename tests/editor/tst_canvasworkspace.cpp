// The canvas workspace: its worked numbers (zoom, ratio, automatic ratio,
// fitting, shadows, layer choice) and a real workspace around a real
// composer: the 920 limit, padding and alignment, the status line, the zoom
// about the centre, the highlight and the video layer's life.
#include "canvas/DeviceFramePreview.h"
#include "canvas/ScreenshotComposer.h"
#include "editor/CanvasWorkspace.h"
#include "editor/LoopingVideoBackground.h"
#include "editor/WorkspaceGeometry.h"

#include "EditorFixture.h"
#include "support/FakeVideoPlayer.h"

#include <QLabel>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace WorkspaceGeometry;

Q_DECLARE_METATYPE(WorkspaceGeometry::BackdropLayer)
Q_DECLARE_METATYPE(WorkspaceGeometry::SurfaceShadow)
Q_DECLARE_METATYPE(Alignment)

namespace {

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
    void canvasRatio_data();
    void canvasRatio();
    void automaticRatio_data();
    void automaticRatio();
    void fitting_data();
    void fitting();
    void shadows_data();
    void shadows();
    void layerChoice_data();
    void layerChoice();

    void surfaceIsAtMost920WideOnlyOnABackdrop();
    void alignmentPlacesTheSurfaceInsideThePadding_data();
    void alignmentPlacesTheSurfaceInsideThePadding();
    void automaticRatioUsesTheFramedSize();
    void statusLineComesAndGoes();
    void zoomScalesAboutTheCentreAnimated();
    void highlightOnlyOnGradients();
    void videoLayerExistsWhileChosen();

private:
    std::unique_ptr<CanvasWorkspace> makeWorkspace(const QSize &size);

    std::unique_ptr<EditorFixture> m_fixture;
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
    QCOMPARE(WorkspaceGeometry::zoomScale(zoom), scale);
}

void TestCanvasWorkspace::canvasRatio_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("16:9") << "16:9" << 16.0 / 9.0;
    QTest::newRow("4:3") << "4:3" << 4.0 / 3.0;
    QTest::newRow("1:1") << "1:1" << 1.0;
    QTest::newRow("9:16") << "9:16" << 0.5625;
    QTest::newRow("Auto") << "Auto" << 2.5;
    QTest::newRow("unknown 3:2") << "3:2" << 2.5;
    QTest::newRow("padded 16:9") << " 16:9" << 2.5;
}

void TestCanvasWorkspace::canvasRatio()
{
    QFETCH(QString, ratio);
    QFETCH(qreal, expected);
    QCOMPARE(canvasAspectRatio(ratio, 2.5), expected);
}

void TestCanvasWorkspace::automaticRatio_data()
{
    QTest::addColumn<bool>("hasCapture");
    QTest::addColumn<QSizeF>("framed");
    QTest::addColumn<bool>("backdrop");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("no capture") << false << QSizeF() << true << false << 16.0 / 9.0;
    QTest::newRow("gradient: padding and inset count") << true << QSizeF(1000, 500) << true << false << 1100.0 / 600.0;
    QTest::newRow("no backdrop: both ignored") << true << QSizeF(1000, 500) << false << false << 2.0;
    QTest::newRow("frame on a backdrop: inset ignored") << true << QSizeF(1200, 800) << true << true << 1280.0 / 880.0;
    QTest::newRow("framed height 0 divides by 1") << true << QSizeF(300, 0) << false << false << 300.0;
}

void TestCanvasWorkspace::automaticRatio()
{
    QFETCH(bool, hasCapture);
    QFETCH(QSizeF, framed);
    QFETCH(bool, backdrop);
    QFETCH(bool, frame);
    QFETCH(qreal, expected);
    const std::optional<QSizeF> size = hasCapture ? std::optional<QSizeF>(framed) : std::nullopt;
    QVERIFY(near(autoCanvasAspectRatio(size, 10, 40, backdrop, frame), expected));
}

void TestCanvasWorkspace::fitting_data()
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    QTest::addColumn<QSizeF>("available");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSizeF>("expected");
    QTest::newRow("16:9 in 900 x 600: full width") << QSizeF(900, 600) << 16.0 / 9.0 << QSizeF(900, 506.25);
    QTest::newRow("16:9 in 1200 x 500: full height") << QSizeF(1200, 500) << 16.0 / 9.0 << QSizeF(888.889, 500);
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

void TestCanvasWorkspace::shadows_data()
{
    QTest::addColumn<bool>("backdrop");
    QTest::addColumn<bool>("floatingFrame");
    QTest::addColumn<SurfaceShadow>("first");
    QTest::addColumn<SurfaceShadow>("second");
    QTest::newRow("gradient, no frame") << true << false << SurfaceShadow{0.48, 93.6, 0, 40.8}
                                        << SurfaceShadow{0.24, 33.6, 0, 14.4};
    QTest::newRow("frame floating on the backdrop") << true << true << SurfaceShadow{} << SurfaceShadow{};
    QTest::newRow("no backdrop") << false << false << SurfaceShadow{} << SurfaceShadow{};
}

void TestCanvasWorkspace::shadows()
{
    QFETCH(bool, backdrop);
    QFETCH(bool, floatingFrame);
    QFETCH(SurfaceShadow, first);
    QFETCH(SurfaceShadow, second);
    const SurfaceShadow a = firstSurfaceShadow(120, backdrop, floatingFrame);
    const SurfaceShadow b = secondSurfaceShadow(120, backdrop, floatingFrame);
    for (const auto &[got, want] : {std::pair{a, first}, std::pair{b, second}}) {
        QVERIFY(near(got.opacity, want.opacity));
        QVERIFY(near(got.radius, want.radius));
        QVERIFY(near(got.x, want.x));
        QVERIFY(near(got.y, want.y));
    }
}

void TestCanvasWorkspace::layerChoice_data()
{
    QTest::addColumn<bool>("looping");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("presetNone");
    QTest::addColumn<BackdropLayer>("layer");
    QTest::newRow("looping video wins over all") << true << true << true << false << BackdropLayer::video;
    QTest::newRow("looping off: the poster photo") << false << true << true << false << BackdropLayer::photo;
    QTest::newRow("looping without a path: photo") << true << false << true << false << BackdropLayer::photo;
    QTest::newRow("looping without path or photo: gradient") << true << false << false << false << BackdropLayer::fill;
    QTest::newRow("photo over gradient") << false << false << true << false << BackdropLayer::photo;
    QTest::newRow("nothing") << false << false << false << true << BackdropLayer::none;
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

void TestCanvasWorkspace::surfaceIsAtMost920WideOnlyOnABackdrop()
{
    m_fixture->capture();
    m_fixture->state.setRatio(QStringLiteral("16:9"));
    auto workspace = makeWorkspace(QSize(2400, 1300));
    QVERIFY(workspace->canvasRect().width() > 1500);
    QVERIFY(workspace->surfaceRect().width() > 920);
    QCOMPARE(workspace->composer()->geometry(), workspace->surfaceRect().toAlignedRect());

    m_fixture->state.setSelectedPreset(BackdropPreset::gradients().first());
    QVERIFY(workspace->hasActiveBackground());
    QVERIFY(near(workspace->surfaceRect().width(), 920));
    QVERIFY(near(workspace->surfaceRect().center().x(), workspace->canvasRect().center().x()));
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
    m_fixture->state.setSelectedPreset(BackdropPreset::gradients().at(2));
    m_fixture->state.setRatio(QStringLiteral("1:1"));
    m_fixture->state.setPadding(20);
    m_fixture->state.setAlignment(alignment);
    auto workspace = makeWorkspace(QSize(900, 900));
    const QRectF padded = workspace->canvasRect().adjusted(20, 20, -20, -20);
    const QRectF surface = workspace->surfaceRect();
    QVERIFY(surface.width() > surface.height()); // a wide capture in a square canvas
    if (corner == QPointF(0, 0))
        QVERIFY(near(surface.left(), padded.left()) && near(surface.top(), padded.top()));
    else
        QVERIFY(near(surface.right(), padded.right()) && near(surface.bottom(), padded.bottom()));
}

void TestCanvasWorkspace::automaticRatioUsesTheFramedSize()
{
    m_fixture->capture();
    auto workspace = makeWorkspace(QSize(1000, 700));
    const Picture image = m_fixture->store->currentImage();
    QVERIFY(near(workspace->autoCanvasAspectRatio(), image.width() / image.height()));

    m_fixture->state.setSelectedPreset(BackdropPreset::gradients().first());
    m_fixture->state.setSelectedDeviceFrame(DeviceFrameStyle::browser);
    m_fixture->state.setPadding(30);
    m_fixture->state.setInset(12);
    const QSizeF framed = workspace->composer()->framedSize(image);
    QVERIFY(framed.height() > image.height());
    QVERIFY(near(workspace->autoCanvasAspectRatio(), (framed.width() + 60) / (framed.height() + 60)));
    const QRectF canvas = workspace->canvasRect();
    QVERIFY(near(canvas.width() / canvas.height(), (framed.width() + 60) / (framed.height() + 60)));
}

void TestCanvasWorkspace::statusLineComesAndGoes()
{
    auto workspace = makeWorkspace(QSize(1000, 700));
    QVERIFY(workspace->statusLine());
    QCOMPARE(workspace->statusLine()->text(), QStringLiteral("Ready"));
    QCOMPARE(workspace->statusLine()->textFormat(), Qt::PlainText);
    const qreal withLine = workspace->canvasArea().height();

    m_fixture->store->setStatus(QString());
    QVERIFY(!workspace->statusLine());
    QCOMPARE(workspace->canvasArea(), QRectF(34, 34, 1000 - 68, 700 - 68));
    QVERIFY(workspace->canvasArea().height() > withLine + 16);

    m_fixture->store->setStatus(QStringLiteral("<b>Saved a&b.png.</b>"));
    QCOMPARE(workspace->statusLine()->text(), QStringLiteral("<b>Saved a&b.png.</b>"));
}

void TestCanvasWorkspace::zoomScalesAboutTheCentreAnimated()
{
    auto workspace = makeWorkspace(QSize(1000, 700));
    const QRectF canvas = workspace->canvasRect();
    const QRect composer = workspace->composer()->geometry();
    QCOMPARE(workspace->displayedCanvasRect(), canvas);

    m_fixture->settingsStore.setValue(zoomKey(), QStringLiteral("50%"));
    QCOMPARE(workspace->displayedZoom(), 1.0); // no jump: it moves there over 0.18 s
    QVERIFY(workspace->isZoomAnimating());
    QTRY_COMPARE(workspace->displayedZoom(), 0.5);
    QCOMPARE(workspace->canvasRect(), canvas); // the layout stays
    const QRectF shown = workspace->displayedCanvasRect();
    QVERIFY(near(shown.width(), canvas.width() / 2) && near(shown.height(), canvas.height() / 2));
    QVERIFY(near(shown.center().x(), canvas.center().x()) && near(shown.center().y(), canvas.center().y()));
    QVERIFY(qAbs(workspace->composer()->width() - composer.width() / 2) <= 1);

    m_fixture->settingsStore.setValue(zoomKey(), QStringLiteral("79%"));
    QTRY_COMPARE(workspace->displayedZoom(), 0.79);
    m_fixture->settingsStore.setValue(zoomKey(), QStringLiteral("100%"));
    QTRY_COMPARE(workspace->displayedZoom(), 1.0);
    QCOMPARE(workspace->composer()->geometry(), composer);
}

void TestCanvasWorkspace::highlightOnlyOnGradients()
{
    const QColor base(40, 60, 90);
    m_fixture->store->setStatus(QString());
    m_fixture->state.setPadding(60); // the corner shows the backdrop, not the surface
    auto workspace = makeWorkspace(QSize(800, 600));
    const auto cornerPixel = [&] {
        const QImage shot = workspace->grab().toImage();
        const QRectF canvas = workspace->canvasRect();
        return shot.pixelColor(int(canvas.right()) - 3, int(canvas.bottom()) - 3);
    };
    m_fixture->state.setSelectedPreset(BackdropPreset(QStringLiteral("Flat"), {base}, true));
    const QColor plain = cornerPixel();
    QVERIFY(qAbs(plain.red() - base.red()) <= 1 && qAbs(plain.blue() - base.blue()) <= 1);
    m_fixture->state.setSelectedPreset(BackdropPreset(QStringLiteral("Same colour twice"), {base, base}, false));
    const QColor lit = cornerPixel();
    // White 0.24 added in the corner's 40-point core.
    QVERIFY2(lit.red() >= base.red() + 55 && lit.blue() >= base.blue() + 55, qPrintable(lit.name()));
}

void TestCanvasWorkspace::videoLayerExistsWhileChosen()
{
    auto workspace = makeWorkspace(QSize(800, 600));
    QVERIFY(!workspace->videoLayer());
    m_fixture->state.setCustomBackgroundVideoPath(QStringLiteral("/videos/a.mp4"));
    QVERIFY(!workspace->videoLayer()); // looping off
    m_fixture->state.setLoopingBackgrounds(true);
    QVERIFY(workspace->videoLayer());
    QCOMPARE(workspace->backdropLayer(), BackdropLayer::video);
    QCOMPARE(m_players.size(), 1);
    QCOMPARE(m_players.first()->calls, (QStringList{"source /videos/a.mp4", "play"}));

    // A new path: the same layer plays the new file.
    m_fixture->state.setCustomBackgroundVideoPath(QStringLiteral("/videos/b.mp4"));
    QCOMPARE(m_players.size(), 1);
    QCOMPARE(m_players.first()->calls.mid(2), (QStringList{"source /videos/b.mp4", "play"}));

    // A frame repaints; frames are painted inside the canvas.
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(Qt::red);
    m_players.first()->deliver(frame);
    QCOMPARE(workspace->videoLayer()->frame().size(), QSize(64, 36));

    m_fixture->state.setCustomBackgroundVideoPath(std::nullopt);
    QVERIFY(!workspace->videoLayer());
}

QTEST_MAIN(TestCanvasWorkspace)
#include "tst_canvasworkspace.moc"
