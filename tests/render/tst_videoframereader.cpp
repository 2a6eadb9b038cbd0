#include "platform/media/FfmpegVideoFrameReader.h"
#include "render/ImageProcessing.h"
#include "support/FakeVideoFrameReader.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The program gives a still a few seconds; a machine busy with other builds
// can take longer to decode a 4K frame, and these tests are about the frame.
static constexpr std::chrono::seconds kDecodeWait{60};

// The first frame of real clips written by the ffmpeg command-line tool.
class VideoFrameReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void coloursFollowTheStreamsMatrix_data();
    void coloursFollowTheStreamsMatrix();
    void missingOrBrokenFilesAnswerAtOnce();
    void aStalledReadGivesUpAtTheLimit();
    void cancellingStopsTheDecode();
    void stillsAreOnePointPerPixel();

private:
    // Writes a clip with ffmpeg; `extra` go before the output name.
    QString makeClip(const QString &name, const QString &source, const QStringList &extra = {});
    // Runs ffmpeg with these arguments, writing `name` in the temporary folder.
    QString ffmpeg(const QString &name, const QStringList &args);

    QTemporaryDir m_dir;
    QString m_ffmpeg;
};

void VideoFrameReaderTest::initTestCase()
{
    m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (m_ffmpeg.isEmpty())
        QSKIP("needs the ffmpeg tool (scripts/install-deps installs it)");
    QVERIFY(m_dir.isValid());
}

QString VideoFrameReaderTest::ffmpeg(const QString &name, const QStringList &args)
{
    const QString path = m_dir.filePath(name);
    if (QFile::exists(path))
        return path;
    QProcess process;
    process.start(m_ffmpeg, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                        QStringLiteral("error"), QStringLiteral("-y")}
                      + args + QStringList{path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << process.readAllStandardError();
    return path;
}

QString VideoFrameReaderTest::makeClip(const QString &name, const QString &source, const QStringList &extra)
{
    return ffmpeg(name, QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source} + extra);
}

void VideoFrameReaderTest::frames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("maxDimension");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("rotated");
    // The picture: a red block in the top-left quarter of a blue frame.
    const QString layout = QStringLiteral(",drawbox=x=0:y=0:w=iw/2:h=ih/2:color=red:t=fill");
    const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    QTest::newRow("small clip keeps its size")
        << "small.mp4" << "color=c=blue:s=320x240:d=1:r=30" + layout << h264 << 1800 << QSize(320, 240) << false;
    QTest::newRow("4K is scaled to fit 1800")
        << "uhd.mp4" << "color=c=blue:s=3840x2160:d=0.4:r=10" + layout << h264 << 1800 << QSize(1800, 1013) << false;
    QTest::newRow("turned by its display matrix")
        << "small.mp4" << "color=c=blue:s=320x240:d=1:r=30" + layout << h264 << 1800 << QSize(240, 320) << true;
    QTest::newRow("turned and scaled")
        << "small.mp4" << "color=c=blue:s=320x240:d=1:r=30" + layout << h264 << 160 << QSize(120, 160) << true;
}

void VideoFrameReaderTest::frames()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(QStringList, extra);
    QFETCH(int, maxDimension);
    QFETCH(QSize, size);
    QFETCH(bool, rotated);
    QString path = makeClip(name, source, extra);
    QImage upright; // how FFmpeg itself shows the clip (it turns it by default)
    if (rotated) {
        // A display matrix of a quarter turn, written into the container.
        path = ffmpeg(QStringLiteral("rotated.mp4"), {QStringLiteral("-i"), path, QStringLiteral("-c"), QStringLiteral("copy"),
                                                      QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90")});
        upright = QImage(ffmpeg(QStringLiteral("rotated.png"),
                                {QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1")}));
        QCOMPARE(upright.size(), QSize(240, 320));
    }
    FfmpegVideoFrameReader reader;
    const QImage frame = reader.firstFrame(path, maxDimension, kDecodeWait);
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.size(), size);
    // The red block sits in the same quarter as FFmpeg's own upright frame
    // (unturned: the top-left).
    for (int qy = 0; qy < 2; ++qy) {
        for (int qx = 0; qx < 2; ++qx) {
            const QPoint mine(size.width() * (1 + 2 * qx) / 4, size.height() * (1 + 2 * qy) / 4);
            const bool red = qRed(frame.pixel(mine)) > 200 && qBlue(frame.pixel(mine)) < 60;
            bool expected = qx == 0 && qy == 0;
            if (rotated) {
                const QPoint theirs(240 * (1 + 2 * qx) / 4, 320 * (1 + 2 * qy) / 4);
                expected = qRed(upright.pixel(theirs)) > 200;
            }
            QVERIFY2(red == expected, qPrintable(QStringLiteral("quarter %1,%2").arg(qx).arg(qy)));
        }
    }
}

void VideoFrameReaderTest::coloursFollowTheStreamsMatrix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("extra");
    // One green filling the frame, written with each way of storing colour.
    auto written = [](const QString &matrix, const QString &range) {
        return QStringList{QStringLiteral("-vf"),
                           QStringLiteral("scale=out_color_matrix=%1:out_range=%2,format=yuv420p").arg(matrix, range),
                           QStringLiteral("-colorspace"), matrix, QStringLiteral("-color_range"), range,
                           QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("ultrafast")};
    };
    QTest::newRow("untagged (BT.601, limited)")
        << "green601.mp4"
        << QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                       QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    QTest::newRow("BT.709, limited range") << "green709.mp4" << written(QStringLiteral("bt709"), QStringLiteral("tv"));
    QTest::newRow("BT.709, full range") << "green709full.mp4" << written(QStringLiteral("bt709"), QStringLiteral("pc"));
}

void VideoFrameReaderTest::coloursFollowTheStreamsMatrix()
{
    // The still shows the colour that was recorded, whatever YUV matrix and
    // range the stream declares (HD recordings mostly use BT.709).
    QFETCH(QString, name);
    QFETCH(QStringList, extra);
    const QString path = makeClip(name, QStringLiteral("color=c=0x20B040:s=1280x720:d=0.5:r=30"), extra);
    const QImage frame = FfmpegVideoFrameReader().firstFrame(path, 1800, kDecodeWait);
    QVERIFY(!frame.isNull());
    const QRgb centre = frame.pixel(640, 360);
    QVERIFY2(std::abs(qRed(centre) - 0x20) <= 8 && std::abs(qGreen(centre) - 0xB0) <= 8
                 && std::abs(qBlue(centre) - 0x40) <= 8,
             qPrintable(QColor(centre).name()));
}

void VideoFrameReaderTest::missingOrBrokenFilesAnswerAtOnce()
{
    // Audio only: no video stream.
    const QString audio = makeClip(QStringLiteral("tone.m4a"), QStringLiteral("sine=frequency=440:duration=0.5"));
    // With a long limit, a reader that waited for it instead of answering
    // would take far longer than the bound below, even on a busy machine.
    const auto limit = std::chrono::seconds(30);
    FfmpegVideoFrameReader reader;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(reader.firstFrame(m_dir.filePath(QStringLiteral("missing.mp4")), 1800, limit).isNull());
    QFile text(m_dir.filePath(QStringLiteral("notes.mp4")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a video at all\n");
    text.close();
    QVERIFY(reader.firstFrame(text.fileName(), 1800, limit).isNull());
    // A name that looks like another FFmpeg protocol is still a file name.
    QVERIFY(reader.firstFrame(QStringLiteral("concat:") + text.fileName(), 1800, limit).isNull());
    QVERIFY(reader.firstFrame(audio, 1800, limit).isNull());
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

void VideoFrameReaderTest::aStalledReadGivesUpAtTheLimit()
{
    // A pipe whose writer never writes: the read blocks, the caller gets a
    // null image when its limit ends.
    const QString fifo = m_dir.filePath(QStringLiteral("stalled.mp4"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    QVERIFY(writer >= 0);
    FfmpegVideoFrameReader reader;
    QElapsedTimer timer;
    timer.start();
    const QImage frame = reader.firstFrame(fifo, 1800, std::chrono::milliseconds(400));
    const qint64 elapsed = timer.elapsed();
    QVERIFY(frame.isNull());
    // Not before the limit; the upper bound only tells "gave up" from "kept
    // waiting" and leaves room for a busy machine.
    QVERIFY2(elapsed >= 390 && elapsed < 15000, qPrintable(QString::number(elapsed)));
    ::close(writer); // the blocked worker reads end of file and ends
}

void VideoFrameReaderTest::cancellingStopsTheDecode()
{
    // The interrupt flag is what FFmpeg's callback reads: raised, a readable
    // clip gives nothing.
    const QString path = makeClip(QStringLiteral("small.mp4"), QStringLiteral("color=c=blue:s=320x240:d=1:r=30"));
    std::atomic_bool cancelled{false};
    QVERIFY(!FfmpegVideoFrameReader::decodeFirstFrame(path, 1800, cancelled).image.isNull());
    cancelled = true;
    QVERIFY(FfmpegVideoFrameReader::decodeFirstFrame(path, 1800, cancelled).image.isNull());
}

void VideoFrameReaderTest::stillsAreOnePointPerPixel()
{
    const QString path = makeClip(QStringLiteral("uhd.mp4"), QStringLiteral("color=c=blue:s=3840x2160:d=0.4:r=10"));
    FfmpegVideoFrameReader reader;
    const Picture still = ImageProcessing::firstVideoFrame(
        path, 1800, [&](const QString &file, int maxDimension) { return reader.firstFrame(file, maxDimension, kDecodeWait); });
    QCOMPARE(still.pixelSize(), QSize(1800, 1013));
    QCOMPARE(still.size(), QSizeF(1800, 1013));

    // A reader that stalls past its limit gives no still.
    testsupport::FakeVideoFrameReader stalled;
    stalled.image = QImage(10, 10, QImage::Format_ARGB32);
    stalled.stall = std::chrono::milliseconds(5000);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(stalled.firstFrame(path, 1800, std::chrono::milliseconds(100)).isNull());
    QVERIFY(timer.elapsed() < 4500); // well before the 5 s stall ends
}

QTEST_GUILESS_MAIN(VideoFrameReaderTest)
#include "tst_videoframereader.moc"
