// The still MP4, read back with FFmpeg: its size, frame count and length,
// the padding of odd sides, the picture over black, and failures that leave
// nothing behind.
#include "platform/media/FfmpegStillVideoWriter.h"
#include "platform/media/FfmpegVideoFrameReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace {

struct VideoFacts
{
    bool opened = false;
    QString codec;
    QString pixelFormat;
    QSize size;
    int packets = 0;
    double seconds = 0;
};

VideoFacts readBack(const QString &path)
{
    VideoFacts facts;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return facts;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
        facts.opened = true;
        const AVCodecParameters *parameters = format->streams[0]->codecpar;
        facts.codec = QString::fromLatin1(avcodec_get_name(parameters->codec_id));
        facts.pixelFormat = QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(parameters->format)));
        facts.size = QSize(parameters->width, parameters->height);
        facts.seconds = double(format->duration) / AV_TIME_BASE;
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            ++facts.packets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return facts;
}

// Left part orange, the last column blue, the last row green, the top-left
// corner fully transparent.
QImage testPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(240, 140, 20));
    for (int y = 0; y < h; ++y)
        image.setPixelColor(w - 1, y, QColor(20, 40, 230));
    for (int x = 0; x < w; ++x)
        image.setPixelColor(x, h - 1, QColor(30, 200, 40));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixelColor(x, y, QColor(255, 255, 255, 0));
    return image;
}

bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestStillVideo : public QObject
{
    Q_OBJECT

private slots:
    void writesThreeSecondsOfThePicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("video");
        QTest::newRow("even sides") << QSize(640, 360) << QSize(640, 360);
        QTest::newRow("odd sides padded") << QSize(1001, 601) << QSize(1002, 602);
        QTest::newRow("odd width only") << QSize(99, 64) << QSize(100, 64);
    }
    void writesThreeSecondsOfThePicture()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, video);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("still.mp4"));

        FfmpegStillVideoWriter writer;
        QCOMPARE(writer.write(testPicture(picture.width(), picture.height()), path), QString());

        const VideoFacts facts = readBack(path);
        QVERIFY(facts.opened);
        QCOMPARE(facts.codec, QStringLiteral("h264"));
        QCOMPARE(facts.pixelFormat, QStringLiteral("yuv420p"));
        QCOMPARE(facts.size, video);
        QCOMPARE(facts.packets, 90);
        QVERIFY2(std::abs(facts.seconds - 3.0) < 0.0005, qPrintable(QString::number(facts.seconds, 'f', 6)));
        // Only the finished file is left.
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("still.mp4")});

        std::atomic_bool cancelled = false;
        const QImage frame = FfmpegVideoFrameReader::decodeFirstFrame(path, 4000, cancelled).image;
        QCOMPARE(frame.size(), video);
        QVERIFY(near(frame.pixelColor(video.width() / 2, video.height() / 2), QColor(240, 140, 20)));
        // Transparent pixels come out black.
        QVERIFY(near(frame.pixelColor(8, 8), Qt::black));
        // The padding repeats the edge: the extra column is the last
        // column's blue, the extra row the last row's green. (A single
        // coloured column or row of an even side shares its chroma with its
        // neighbour, so only padded sides are checked.)
        if (video.width() != picture.width()) {
            QVERIFY(near(frame.pixelColor(video.width() - 1, video.height() / 2), QColor(20, 40, 230), 40));
            QVERIFY(near(frame.pixelColor(video.width() - 2, video.height() / 2), QColor(20, 40, 230), 40));
        }
        if (video.height() != picture.height()) {
            QVERIFY(near(frame.pixelColor(video.width() / 2, video.height() - 1), QColor(30, 200, 40), 40));
            QVERIFY(near(frame.pixelColor(video.width() / 2, video.height() - 2), QColor(30, 200, 40), 40));
        }
    }

    // A failure at any step leaves no file of ours, and an earlier file at
    // the target keeps its content.
    void failuresLeaveNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.mp4"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier file");
        }

        FfmpegStillVideoWriter::Settings broken;
        broken.preset = QStringLiteral("no-such-preset");
        const QString error = FfmpegStillVideoWriter(broken).write(testPicture(64, 64), path);
        QVERIFY(!error.isEmpty());
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("kept.mp4")});
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier file"));

        // The target is a folder: the finished video cannot take its place.
        const QString folder = dir.filePath(QStringLiteral("folder.mp4"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        QVERIFY(!FfmpegStillVideoWriter().write(testPicture(64, 64), folder).isEmpty());
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("folder.mp4"), QStringLiteral("kept.mp4")}));

        // A folder that does not exist, and no picture at all.
        QVERIFY(!FfmpegStillVideoWriter().write(testPicture(64, 64), dir.filePath(QStringLiteral("gone/x.mp4")))
                     .isEmpty());
        QVERIFY(!FfmpegStillVideoWriter().write(QImage(), dir.filePath(QStringLiteral("none.mp4"))).isEmpty());
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("folder.mp4"), QStringLiteral("kept.mp4")}));
    }
};

QTEST_GUILESS_MAIN(TestStillVideo)
#include "tst_stillvideo.moc"
