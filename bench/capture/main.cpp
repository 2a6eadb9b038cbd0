// Capture benchmark: the worker step of a full-screen capture, as the capture
// store runs it after its 120 ms pause (that pause is not timed): grab the
// screen with the pointer drawn in, write the PNG, scale the 600-pixel
// preview. It is timed against scrot taking the same screen with the pointer
// into a PNG, on a private Xvfb of 2880 x 1800 whose root window shows the
// desktop fixture. Seven runs of each, alternated; medians are compared.
#include "BenchSupport.h"
#include "platform/PngWriter.h"
#include "platform/XcbScreenGrabber.h"
#include "support/RootPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRuns = 7;



double timeMs(const std::function<bool()> &work, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = work() && *ok;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Starts Xvfb on a free display (it names the display through -displayfd)
// and sets DISPLAY. -noreset keeps the root picture when our painting
// connection closes.
bool startXvfb(QProcess *server)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const int writeEnd = fds[1];
    server->setProgram(QStringLiteral("Xvfb"));
    server->setArguments({QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("2880x1800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                          QStringLiteral("-noreset")});
    server->setChildProcessModifier([writeEnd] { dup2(writeEnd, 3); });
    server->setProcessChannelMode(QProcess::MergedChannels);
    server->start();
    close(writeEnd);
    if (!server->waitForStarted(5000)) {
        close(fds[0]);
        return false;
    }
    QByteArray number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    close(fds[0]);
    if (number.isEmpty())
        return false;
    qputenv("DISPLAY", ":" + number);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString fixture = bench::fixturePath(QStringLiteral(VELMORAX_SOURCE_DIR));
    if (fixture.isEmpty()) {
        std::fprintf(stderr, "bench_capture: fixture desktop-2880x1800.png not found beside the checkout\n");
        return 1;
    }
    QProcess server;
    if (!startXvfb(&server)) {
        std::fprintf(stderr, "bench_capture: Xvfb did not start\n");
        return 1;
    }
    QString error;
    if (!testsupport::showOnRootWindow(QImage(fixture), &error)) {
        std::fprintf(stderr, "bench_capture: %s\n", qPrintable(error));
        return 1;
    }
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1400"), QStringLiteral("900")});

    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("velmorax.png"));
    const QString theirs = dir.filePath(QStringLiteral("scrot.png"));
    XcbScreenGrabber grabber;
    bool ok = true;

    auto workerStep = [&] {
        const ScreenGrabber::Result grabbed = grabber.grab(QString(), true);
        if (grabbed.image.isNull())
            return false;
        QFile file(ours);
        if (!file.open(QIODevice::WriteOnly) || !PngWriter::write(grabbed.image, &file, nullptr))
            return false;
        file.close();
        const QImage &image = grabbed.image;
        const double scale = 600.0 / std::max(image.width(), 1);
        const QImage preview = image.width() <= 600
            ? image
            : image.scaled(std::max(1, int(std::lround(image.width() * scale))),
                           std::max(1, int(std::lround(image.height() * scale))), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
        return !preview.isNull();
    };
    auto scrot = [&] {
        return QProcess::execute(QStringLiteral("scrot"), {QStringLiteral("-o"), QStringLiteral("-p"), theirs}) == 0;
    };

    // One untimed run of each warms caches and the file system.
    workerStep();
    scrot();
    std::vector<double> oursMs, scrotMs;
    for (int i = 0; i < kRuns; ++i) {
        oursMs.push_back(timeMs(workerStep, &ok));
        scrotMs.push_back(timeMs(scrot, &ok));
    }
    if (!ok) {
        std::fprintf(stderr, "bench_capture: a capture failed\n");
        return 1;
    }

    // The parts of the worker step, for the record.
    std::vector<double> grab, png, preview;
    QImage last;
    for (int i = 0; i < kRuns; ++i) {
        grab.push_back(timeMs([&] { last = grabber.grab(QString(), true).image; return !last.isNull(); }, &ok));
        png.push_back(timeMs([&] {
            QFile file(ours);
            return file.open(QIODevice::WriteOnly) && PngWriter::write(last, &file, nullptr);
        }, &ok));
        preview.push_back(timeMs([&] {
            return !last.scaled(600, 375, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).isNull();
        }, &ok));
    }
    std::printf("screen 2880x1800, pointer drawn; the 120 ms pause before the shot is not timed\n");
    std::printf("grab %.1f ms, ", bench::median(grab));
    std::printf("PNG %.1f ms (%lld bytes; scrot's %lld bytes), 600-px preview %.1f ms\n", bench::median(png),
                static_cast<long long>(QFileInfo(ours).size()), static_cast<long long>(QFileInfo(theirs).size()),
                bench::median(preview));
    std::printf("scrot: %.1f ms\n", bench::median(scrotMs));
    const double oursMedian = bench::median(oursMs);
    std::printf("capture: %.1f ms = %.2fx scrot (goal <= 0.5)\n", oursMedian, oursMedian / bench::median(scrotMs));
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
