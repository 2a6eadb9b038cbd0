// Still-video benchmark. The 2880 × 1800 desktop fixture becomes a 3-second
// MP4 (90 frames at 30 per second), once through FfmpegStillVideoWriter and
// once through the ffmpeg command line, both with the same x264 settings:
// the writer's (preset, tune, threads, B-frames, look-ahead and the
// look-ahead thread's buffer; its defaults, or VELMORAX_VIDEO_SETTINGS when
// trying others), yuv420p. Ours decodes the
// PNG once, converts it to YUV once and sends that frame 90 times; the
// command line, as a user would run it, decodes and converts the PNG again
// for every frame:
//   ffmpeg -loop 1 -framerate 30 -i <fixture> -frames:v 90 -c:v libx264
//     -preset <p> -tune <t> -threads <n> -bf <b> -rc-lookahead <l>
//     [-x264-params sync-lookahead=<s>] -pix_fmt yuv420p
// Each side runs as a child process (ours: this program with --write, which
// decodes the PNG once and writes the video), five alternated runs each;
// times are wall-clock medians from start to exit, and the peak memory is the
// largest ru_maxrss that wait4 reports for the child. Our video is read back
// and must have 90 frames, 3.000 s and 2880 × 1800.
//
// Last line: video: <ms> ms = <ratio>x ffmpeg (goal <= 0.7), peak <MB> MB (goal <= 300)
#include "BenchSupport.h"
#include "platform/media/FfmpegStillVideoWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {


struct Run
{
    bool ok = false;
    double ms = 0;
    double peakMB = 0;
};

// Runs a program to its end with its output discarded.
Run runChild(const QStringList &command)
{
    std::vector<QByteArray> storage;
    for (const QString &part : command)
        storage.push_back(QFile::encodeName(part));
    std::vector<char *> argv;
    for (QByteArray &part : storage)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0)
        return {};
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child)
        return {};
    Run run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}


struct Facts
{
    int frames = 0;
    double seconds = 0;
    int width = 0, height = 0;
};

Facts readBack(const QString &path)
{
    Facts facts;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return facts;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
        facts.width = format->streams[0]->codecpar->width;
        facts.height = format->streams[0]->codecpar->height;
        facts.seconds = double(format->duration) / AV_TIME_BASE;
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            ++facts.frames;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return facts;
}

// The writer's settings: its defaults, or VELMORAX_VIDEO_SETTINGS=
// preset,tune,lookahead,threads,bframes[,synclookahead] (for choosing the defaults).
FfmpegStillVideoWriter::Settings videoSettings()
{
    FfmpegStillVideoWriter::Settings settings;
    const QStringList trial = qEnvironmentVariable("VELMORAX_VIDEO_SETTINGS").split(QLatin1Char(','));
    if (trial.size() == 5 || trial.size() == 6) {
        settings.preset = trial.at(0);
        settings.tune = trial.at(1);
        settings.lookahead = trial.at(2).toInt();
        settings.threads = trial.at(3).toInt();
        settings.bframes = trial.at(4).toInt();
        settings.syncLookahead = trial.value(5, QStringLiteral("-1")).toInt();
    }
    return settings;
}

// The same settings on the ffmpeg command line.
QStringList commandLineSettings(const FfmpegStillVideoWriter::Settings &settings)
{
    QStringList arguments;
    if (!settings.preset.isEmpty())
        arguments << QStringLiteral("-preset") << settings.preset;
    if (!settings.tune.isEmpty())
        arguments << QStringLiteral("-tune") << settings.tune;
    arguments << QStringLiteral("-threads") << QString::number(settings.threads) << QStringLiteral("-bf")
              << QString::number(settings.bframes);
    if (settings.lookahead >= 0)
        arguments << QStringLiteral("-rc-lookahead") << QString::number(settings.lookahead);
    if (settings.syncLookahead >= 0)
        arguments << QStringLiteral("-x264-params")
                  << QStringLiteral("sync-lookahead=%1").arg(settings.syncLookahead);
    return arguments;
}

// The child side of our run: decode the fixture once, write the video.
int writeOnce(const QString &fixture, const QString &out)
{
    QImageReader reader(fixture);
    const QImage image = reader.read();
    if (image.isNull())
        return 2;
    const FfmpegStillVideoWriter::Settings settings = videoSettings();
    const QString error = FfmpegStillVideoWriter(settings).write(image, out);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("--write"))
        return writeOnce(arguments.at(2), arguments.at(3));

    const QString fixture = bench::fixturePath(QStringLiteral(VELMORAX_SOURCE_DIR));
    if (fixture.isEmpty()) {
        std::printf("video: fixture desktop-2880x1800.png not found\n");
        return 1;
    }
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::printf("video: the ffmpeg command line tool is missing\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.mp4"));
    const QString theirs = dir.filePath(QStringLiteral("ffmpeg.mp4"));

    const QStringList matched = commandLineSettings(videoSettings());
    std::printf("x264 settings on both sides: %s\n", qPrintable(matched.join(QLatin1Char(' '))));
    std::fflush(stdout);
    std::vector<double> ourMs, theirMs;
    double ourPeak = 0, theirPeak = 0;
    for (int round = 0; round < 5; ++round) {
        const QStringList command = QStringList{ffmpeg, QStringLiteral("-nostdin"), QStringLiteral("-y"),
                                                QStringLiteral("-loop"), QStringLiteral("1"),
                                                QStringLiteral("-framerate"), QStringLiteral("30"),
                                                QStringLiteral("-i"), fixture, QStringLiteral("-frames:v"),
                                                QStringLiteral("90"), QStringLiteral("-c:v"), QStringLiteral("libx264")}
            + matched + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), theirs};
        const QStringList mine{app.applicationFilePath(), QStringLiteral("--write"), fixture, ours};
        // The two take turns at going first.
        Run baseline, run;
        if (round % 2 == 0) {
            baseline = runChild(command);
            run = runChild(mine);
        } else {
            run = runChild(mine);
            baseline = runChild(command);
        }
        if (!baseline.ok || !run.ok) {
            std::printf("video: a run failed (ours %s, ffmpeg %s)\n", run.ok ? "ok" : "failed",
                        baseline.ok ? "ok" : "failed");
            return 1;
        }
        std::printf("round %d: ours %.0f ms %.0f MB, ffmpeg %.0f ms %.0f MB\n", round + 1, run.ms, run.peakMB,
                    baseline.ms, baseline.peakMB);
        std::fflush(stdout);
        ourMs.push_back(run.ms);
        theirMs.push_back(baseline.ms);
        ourPeak = std::max(ourPeak, run.peakMB);
        theirPeak = std::max(theirPeak, baseline.peakMB);
    }

    const Facts facts = readBack(ours);
    std::printf("ours: %d frames, %.3f s, %d x %d; ffmpeg peak %.0f MB, %.0f ms\n", facts.frames, facts.seconds,
                facts.width, facts.height, theirPeak, bench::median(theirMs));
    if (facts.frames != 90 || std::abs(facts.seconds - 3.0) > 0.0005 || facts.width != 2880 || facts.height != 1800) {
        std::printf("video: the written video is wrong\n");
        return 1;
    }
    const double mine = bench::median(ourMs), baseline = bench::median(theirMs);
    std::printf("video: %.0f ms = %.2fx ffmpeg (goal <= 0.7), peak %.0f MB (goal <= 300)\n", mine, mine / baseline,
                ourPeak);
    return 0;
}
