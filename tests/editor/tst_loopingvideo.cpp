// The looping video backdrop: the order of its player calls on a scripted
// player, and a real one-second clip written by FFmpeg played by the real
// player: it loops, lets go of the file in tray mode, comes back at the
// start, and switches to a new file. The real player's pictures have the
// colours and the size of the export's poster frame, however the clip is
// encoded, and a clip of huge pictures costs bounded memory.
#include "editor/LoopingVideoBackground.h"
#include "platform/NotificationHub.h"
#include "platform/ModuleVideoPlayer.h"
#include "platform/media/FfmpegVideoFrameReader.h"
#include "platform/media/FfmpegVideoPlayback.h"

#include "support/FakeVideoPlayer.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString enter = QStringLiteral("VelmoraxDidEnterMenuBarMode");
const QString leave = QStringLiteral("VelmoraxDidLeaveMenuBarMode");

} // namespace

class TestLoopingVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void playsAtOnceAndRestartsOnALaterTurn();
    void traysModeReleasesAndComesBackAtTheStart();
    void aRestartPlannedBeforeAReleaseIsDropped();
    void newPathReplacesTheFile();
    void newPathInTrayModeWaits();
    void goingAwayReleases();
    void hiddenEditorPausesAndReleases_data();
    void hiddenEditorPausesAndReleases();

    void realClipLoopsAndIsReleasedInTrayMode();
    void playedFramesHaveThePostersColours_data();
    void playedFramesHaveThePostersColours();
    void hugePicturesStayWithinBoundedMemory_data();
    void hugePicturesStayWithinBoundedMemory();

private:
    std::unique_ptr<LoopingVideoBackground> makeLayer(const QString &path, FakeVideoPlayer **player,
                                                      QStringList *log = nullptr);
    QString makeClip(const QString &name, const QString &source,
                     const QStringList &encoding = {QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    // Runs the ffmpeg tool with these arguments; false when it failed.
    bool ffmpeg(const QStringList &arguments);
    // The fixtures of hugePicturesStayWithinBoundedMemory, made once.
    void makeHugeClips();

    NotificationHub m_hub;
    QTemporaryDir m_dir;
    QString m_ffmpeg;
};

void TestLoopingVideo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

std::unique_ptr<LoopingVideoBackground> TestLoopingVideo::makeLayer(const QString &path, FakeVideoPlayer **player,
                                                                    QStringList *log)
{
    auto fake = std::make_unique<FakeVideoPlayer>(log);
    *player = fake.get();
    return std::make_unique<LoopingVideoBackground>(path, std::move(fake), &m_hub);
}

bool TestLoopingVideo::ffmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(m_ffmpeg, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                        QStringLiteral("error"), QStringLiteral("-y")}
                                + arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        return false;
    }
    return true;
}

QString TestLoopingVideo::makeClip(const QString &name, const QString &source, const QStringList &encoding)
{
    const QString path = m_dir.filePath(name);
    ffmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source} + encoding
           + QStringList{path});
    return path;
}

void TestLoopingVideo::playsAtOnceAndRestartsOnALaterTurn()
{
    FakeVideoPlayer *player = nullptr;
    auto layer = makeLayer(QStringLiteral("/clips/a.mp4"), &player);
    QCOMPARE(player->calls, (QStringList{"source /clips/a.mp4", "play"}));
    QVERIFY(layer->hasEndObserver());

    player->calls.clear();
    player->finish();
    QVERIFY(player->calls.isEmpty()); // not inside the end notification
    QTRY_COMPARE(player->calls, (QStringList{"seekToStart", "play"}));
    player->finish();
    QTRY_COMPARE(player->calls.size(), 4);
    QCOMPARE(player->source, QStringLiteral("/clips/a.mp4"));
}

void TestLoopingVideo::traysModeReleasesAndComesBackAtTheStart()
{
    FakeVideoPlayer *player = nullptr;
    auto layer = makeLayer(QStringLiteral("/clips/a.mp4"), &player);
    player->deliver(QImage(16, 9, QImage::Format_RGB32));
    player->calls.clear();

    m_hub.post(enter);
    QVERIFY(layer->isInMenuBarMode());
    QCOMPARE(player->calls, (QStringList{"pause", "clear"}));
    QVERIFY(!player->hasMedia());
    QVERIFY(!layer->hasEndObserver());
    QVERIFY(layer->frame().isNull());

    player->calls.clear();
    player->finish(); // a late end: nothing restarts a released player
    QTest::qWait(20);
    QVERIFY(player->calls.isEmpty());

    m_hub.post(leave);
    QVERIFY(!layer->isInMenuBarMode());
    QCOMPARE(player->calls, (QStringList{"source /clips/a.mp4", "play"}));
    QVERIFY(layer->hasEndObserver());
}

void TestLoopingVideo::aRestartPlannedBeforeAReleaseIsDropped()
{
    FakeVideoPlayer *player = nullptr;
    auto layer = makeLayer(QStringLiteral("/clips/a.mp4"), &player);
    player->finish();
    m_hub.post(enter);
    player->calls.clear();
    QTest::qWait(20);
    QVERIFY(player->calls.isEmpty());
}

void TestLoopingVideo::newPathReplacesTheFile()
{
    FakeVideoPlayer *player = nullptr;
    auto layer = makeLayer(QStringLiteral("/clips/a.mp4"), &player);
    player->finish(); // the old file's pending restart must not seek the new one
    layer->setPath(QStringLiteral("/clips/b.mp4"));
    QTest::qWait(20);
    QCOMPARE(player->calls, (QStringList{"source /clips/a.mp4", "play", "source /clips/b.mp4", "play"}));

    // Only the new end observer answers: one restart per end.
    player->calls.clear();
    player->finish();
    QTRY_COMPARE(player->calls, (QStringList{"seekToStart", "play"}));
    QTest::qWait(20);
    QCOMPARE(player->calls.size(), 2);
}

void TestLoopingVideo::newPathInTrayModeWaits()
{
    FakeVideoPlayer *player = nullptr;
    auto layer = makeLayer(QStringLiteral("/clips/a.mp4"), &player);
    m_hub.post(enter);
    player->calls.clear();
    layer->setPath(QStringLiteral("/clips/b.mp4"));
    QVERIFY(player->calls.isEmpty());
    QVERIFY(!player->hasMedia());
    m_hub.post(leave);
    QCOMPARE(player->calls, (QStringList{"source /clips/b.mp4", "play"}));
}

void TestLoopingVideo::goingAwayReleases()
{
    QStringList log;
    FakeVideoPlayer *player = nullptr;
    auto layer = makeLayer(QStringLiteral("/clips/a.mp4"), &player, &log);
    log.clear();
    layer.reset();
    QCOMPARE(log, (QStringList{"pause", "clear"}));
}

void TestLoopingVideo::hiddenEditorPausesAndReleases_data()
{
    // Steps: "hide"/"show" the editor, "enter"/"leave" the tray mode; then
    // the player's calls after them and whether it holds a file.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("playing");
    const QStringList release{"pause", "clear"};
    const QStringList play{"source /clips/a.mp4", "play"};
    QTest::newRow("hidden") << QStringList{"hide"} << release << false;
    QTest::newRow("hidden, shown again") << QStringList{"hide", "show"} << release + play << true;
    QTest::newRow("hidden twice: released once") << QStringList{"hide", "hide"} << release << false;
    QTest::newRow("shown while shown: nothing") << QStringList{"show"} << QStringList{} << true;
    QTest::newRow("hidden, then to the tray, back from it: still hidden")
        << QStringList{"hide", "enter", "leave"} << release << false;
    QTest::newRow("in the tray, hidden, shown: waits for the tray's end")
        << QStringList{"enter", "hide", "show"} << release << false;
    QTest::newRow("hidden in the tray, back and shown") << QStringList{"enter", "hide", "leave", "show"}
                                                        << release + play << true;
}

void TestLoopingVideo::hiddenEditorPausesAndReleases()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, calls);
    QFETCH(bool, playing);
    FakeVideoPlayer *player = nullptr;
    auto layer = makeLayer(QStringLiteral("/clips/a.mp4"), &player);
    player->deliver(QImage(16, 9, QImage::Format_RGB32));
    player->calls.clear();
    for (const QString &step : steps) {
        if (step == QLatin1String("hide") || step == QLatin1String("show"))
            layer->setEditorVisible(step == QLatin1String("show"));
        else
            m_hub.post(step == QLatin1String("enter") ? enter : leave);
    }
    QCOMPARE(player->calls, calls);
    QCOMPARE(player->hasMedia(), playing);
    QCOMPARE(layer->hasEndObserver(), playing);
    if (!playing)
        QVERIFY(layer->frame().isNull());
    // A late end of a released player restarts nothing.
    player->calls.clear();
    player->finish();
    QTest::qWait(20);
    QCOMPARE(player->calls.isEmpty(), !playing);
}

void TestLoopingVideo::realClipLoopsAndIsReleasedInTrayMode()
{
    if (m_ffmpeg.isEmpty())
        QSKIP("needs the ffmpeg tool (scripts/install-deps installs it)");
    const QString first = makeClip(QStringLiteral("first.mp4"),
                                   QStringLiteral("testsrc=size=160x90:rate=10:duration=1"));
    const QString second = makeClip(QStringLiteral("second.mp4"),
                                    QStringLiteral("color=c=blue:size=96x128:rate=10:duration=1"));
    QVERIFY(QFileInfo(first).size() > 0 && QFileInfo(second).size() > 0);

    auto player = std::make_unique<ModuleVideoPlayer>(std::make_unique<FfmpegVideoPlayback>());
    ModuleVideoPlayer *real = player.get();
    int ends = 0;
    int frames = 0;
    connect(real, &VideoPlayerPort::endReached, this, [&ends] { ++ends; });
    LoopingVideoBackground layer(first, std::move(player), &m_hub);
    connect(&layer, &LoopingVideoBackground::frameChanged, this, [&frames, &layer] {
        if (!layer.frame().isNull())
            ++frames;
    });

    // Two ends, and pictures after the second: it played three times.
    QTRY_VERIFY(ends >= 2);
    const int framesAfterTwoEnds = frames;
    QTRY_VERIFY_WITH_TIMEOUT(frames > framesAfterTwoEnds, 30000);
    QCOMPARE(layer.frame().size(), QSize(160, 90));

    m_hub.post(enter);
    QVERIFY(!real->hasMedia());
    QVERIFY(layer.frame().isNull());
    const int framesWhileHidden = frames;
    QTest::qWait(400);
    QCOMPARE(frames, framesWhileHidden);

    m_hub.post(leave);
    QVERIFY(real->hasMedia());
    QTRY_VERIFY_WITH_TIMEOUT(frames > framesWhileHidden, 30000);

    layer.setPath(second);
    QTRY_COMPARE_WITH_TIMEOUT(layer.frame().size(), QSize(96, 128), 30000);
}

void TestLoopingVideo::playedFramesHaveThePostersColours_data()
{
    // How the clip is encoded, and its size: four fields side by side, red,
    // cyan, blue and grey.
    QTest::addColumn<QStringList>("encoding");
    QTest::addColumn<QSize>("size");
    const QSize small(160, 90);
    QTest::newRow("untagged") << QStringList{"-pix_fmt", "yuv420p"} << small;
    // Taller than 576 rows: Qt's own conversion on the GPU (under X) takes
    // an untagged frame for BT.709.
    QTest::newRow("untagged, HD height") << QStringList{"-pix_fmt", "yuv420p"} << QSize(160, 720);
    QTest::newRow("BT.709") << QStringList{"-vf", "scale=out_color_matrix=bt709", "-colorspace", "bt709",
                                           "-color_primaries", "bt709", "-color_trc", "bt709", "-pix_fmt", "yuv420p"}
                            << small;
    QTest::newRow("BT.601 tagged") << QStringList{"-colorspace", "smpte170m", "-color_primaries", "smpte170m",
                                                  "-color_trc", "smpte170m", "-pix_fmt", "yuv420p"}
                                   << small;
    QTest::newRow("full range") << QStringList{"-pix_fmt", "yuvj420p"} << small;
    QTest::newRow("full range, BT.709")
        << QStringList{"-vf", "scale=out_color_matrix=bt709:out_range=full", "-colorspace", "bt709",
                       "-color_range", "pc", "-pix_fmt", "yuvj420p"}
        << small;
    QTest::newRow("10 bits") << QStringList{"-pix_fmt", "yuv420p10le"} << small;
}

void TestLoopingVideo::playedFramesHaveThePostersColours()
{
    QFETCH(QStringList, encoding);
    QFETCH(QSize, size);
    if (m_ffmpeg.isEmpty())
        QSKIP("needs the ffmpeg tool (scripts/install-deps installs it)");
    const QList<QRgb> fields{0xff0000, 0x00c0c0, 0x2040e0, 0x808080};
    QStringList sources, labels;
    for (int i = 0; i < fields.size(); ++i) {
        sources << QStringLiteral("color=c=0x%1:s=%2x%3:r=10:d=1[f%4]")
                       .arg(fields[i] & 0xffffff, 6, 16, QLatin1Char('0'))
                       .arg(size.width() / fields.size())
                       .arg(size.height())
                       .arg(i);
        labels << QStringLiteral("[f%1]").arg(i);
    }
    const QString path = makeClip(QStringLiteral("fields-%1.mp4").arg(QTest::currentDataTag()).replace(' ', '-'),
                                  sources.join(';') + ';' + labels.join(QString())
                                      + QStringLiteral("hstack=inputs=%1").arg(fields.size()),
                                  encoding);
    QVERIFY(QFileInfo(path).size() > 0);

    const std::atomic_bool cancelled{false};
    const QImage poster = FfmpegVideoFrameReader::decodeFirstFrame(path, 1800, cancelled).image;
    QCOMPARE(poster.size(), size);

    FfmpegVideoPlayback playback;
    QImage played;
    playback.setListeners([&played](const QImage &frame) {
        if (!frame.isNull())
            played = frame;
    }, [] {});
    playback.setSource(path);
    playback.play();
    QTRY_VERIFY(!played.isNull());
    playback.clear();
    QCOMPARE(played.size(), poster.size());

    const auto near = [](QRgb a, QRgb b, int tolerance) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
            && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    const auto text = [](QRgb c) { return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); };
    for (int i = 0; i < fields.size(); ++i) {
        const int width = size.width() / int(fields.size());
        const QPoint at(width * i + width / 2, size.height() / 2);
        const QRgb exported = poster.pixel(at);
        const QRgb shown = played.pixel(at);
        // The poster has the clip's colours, and the played frame the poster's.
        QVERIFY2(near(exported, fields[i], 6),
                 qPrintable(QStringLiteral("poster %1 for %2").arg(text(exported), text(fields[i]))));
        QVERIFY2(near(shown, exported, 3),
                 qPrintable(QStringLiteral("played %1, poster %2").arg(text(shown), text(exported))));
    }
}

void TestLoopingVideo::makeHugeClips()
{
    if (QFile::exists(m_dir.filePath(QStringLiteral("grows.mp4"))))
        return;
    // Solid colours and x264's fastest preset: a few hundred KB, written in
    // a few seconds even at 8192 × 8192.
    const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    const auto colour = [](const QString &size, const QString &frames) {
        return QStringList{"-f", "lavfi", "-i", QStringLiteral("color=c=0x2040e0:s=%1:r=10").arg(size), "-frames:v",
                           frames};
    };
    const auto mp4 = [this](const QString &from, const QString &to) {
        return ffmpeg({"-r", "10", "-i", m_dir.filePath(from), "-c", "copy", m_dir.filePath(to)});
    };
    QVERIFY(ffmpeg(colour("4096x2304", "10") + h264 + QStringList{m_dir.filePath("limit.mp4")}));
    QVERIFY(ffmpeg(colour("8192x8192", "2") + h264 + QStringList{m_dir.filePath("huge.h264")}));
    QVERIFY(mp4("huge.h264", "huge.mp4"));
    // A small stream that turns huge: the file's header has the small size,
    // the huge one comes with its pictures.
    QVERIFY(ffmpeg(colour("320x240", "10") + h264 + QStringList{m_dir.filePath("small.h264")}));
    QFile grows(m_dir.filePath("grows.h264"));
    QVERIFY(grows.open(QIODevice::WriteOnly));
    for (const char *part : {"small.h264", "huge.h264"}) {
        QFile file(m_dir.filePath(QLatin1String(part)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        grows.write(file.readAll());
    }
    grows.close();
    QVERIFY(mp4("grows.h264", "grows.mp4"));
}

void TestLoopingVideo::hugePicturesStayWithinBoundedMemory_data()
{
    // The file; the size of its poster and its played pictures (empty: the
    // file is refused as too large, and nothing plays); the picture size
    // that refusal names; what reading the poster, and then playing, may
    // add to the peak memory, in MB.
    //
    // A picture at the limit (9.4 megapixels) takes 14 MB in the decoder,
    // which holds the pictures later ones refer to and one per decoding
    // thread; the converted pictures are at most 1800 pixels a side, 7 MB.
    // Pictures over the limit are never decoded. Qt's player took over
    // 1.8 GB for the 8192 × 8192 file, and 270 MB for the one at the limit
    // once its frames were converted at their full size.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("refused");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("4K at the limit: shown at the poster's size")
        << "limit.mp4" << QSize(1800, 1013) << QSize() << 160;
    QTest::newRow("8192 x 8192: refused before decoding") << "huge.mp4" << QSize() << QSize(8192, 8192) << 16;
    QTest::newRow("small header, huge pictures inside: those are skipped")
        << "grows.mp4" << QSize(320, 240) << QSize() << 16;
}

void TestLoopingVideo::hugePicturesStayWithinBoundedMemory()
{
    QFETCH(QString, name);
    QFETCH(QSize, shown);
    QFETCH(QSize, refused);
    QFETCH(int, megabytes);
    if (m_ffmpeg.isEmpty())
        QSKIP("needs the ffmpeg tool (scripts/install-deps installs it)");
    makeHugeClips();
    const QString path = m_dir.filePath(name);

    // The export's poster.
    testsupport::resetPeakMemory();
    qint64 before = testsupport::peakMemory();
    const std::atomic_bool cancelled{false};
    const VideoFrameReader::Still still = FfmpegVideoFrameReader::decodeFirstFrame(path, 1800, cancelled);
    QCOMPARE(still.image.size(), shown.isEmpty() ? QSize(0, 0) : shown);
    QCOMPARE(still.tooLarge, refused);
    qint64 grown = testsupport::peakMemory() - before;
    QVERIFY2(grown < megabytes * 1024 * 1024, qPrintable(QStringLiteral("poster: %1 MB").arg(grown >> 20)));

    // The canvas's video, twice round.
    testsupport::resetPeakMemory();
    before = testsupport::peakMemory();
    FfmpegVideoPlayback playback;
    QList<QSize> sizes;
    int ends = 0;
    playback.setListeners([&sizes](const QImage &frame) {
        if (!frame.isNull())
            sizes << frame.size();
    }, [&] {
        ++ends;
        QTimer::singleShot(0, [&] {
            playback.seekToStart();
            playback.play();
        });
    });
    playback.setSource(path);
    playback.play();
    if (shown.isEmpty()) {
        QTest::qWait(1500);
        QVERIFY(sizes.isEmpty());
        QCOMPARE(ends, 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(ends >= 2, 30000);
        QVERIFY(!sizes.isEmpty());
        for (const QSize &size : std::as_const(sizes))
            QCOMPARE(size, shown);
    }
    grown = testsupport::peakMemory() - before;
    playback.clear();
    QVERIFY2(grown < megabytes * 1024 * 1024, qPrintable(QStringLiteral("playing: %1 MB").arg(grown >> 20)));
}

QTEST_MAIN(TestLoopingVideo)
#include "tst_loopingvideo.moc"
