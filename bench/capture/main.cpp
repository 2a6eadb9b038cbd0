// Capture benchmark, on a private Xvfb of 2880 x 1800 whose root window shows
// the desktop fixture. Our side: the worker step of a full-screen capture as
// the capture store runs it after its 120 ms pause (that pause is not timed):
// grab the monitor under the pointer, named as the store names it (so its
// rectangle is looked up through RandR, as in the program), with the pointer
// drawn in, write the PNG file whole, scale the 600-pixel preview. Two peers:
// - resident: a grab in this same warm process doing only xcb_get_image of
//   the root window and the PNG encode into a file with the same encoder
//   settings, the least a capture can do here (goal: ours at most 1.3 times it);
// - scrot: the screenshot program's whole run with the pointer into a PNG
//   (a new process each time, so it pays its start-up).
// After one untimed run of each: 11 pairs of ours and the resident grab, the
// two taking turns at going first, then 7 runs of scrot on their own (a
// process that has just ended, its picture freed and its X client torn down,
// slows whatever runs next by about 10 ms: interleaved, that was always one
// side). Medians; the figure is the median of the 11 pairs' ratios, each
// pair's two runs taken one right after the other (a slow spell of the
// machine then weighs on both sides of a pair, not on one side's median).
#include "BenchSupport.h"
#include "BenchXvfb.h"
#include "capture/SystemCaptureRequest.h"
#include "platform/PngWriter.h"
#include "platform/X11Monitors.h"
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
#include <xcb/xcb.h>

namespace {

constexpr int kPairs = 11;
constexpr int kRuns = 7;



double timeMs(const std::function<bool()> &work, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = work() && *ok;
    return double(timer.nsecsElapsed()) / 1e6;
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
    // -noreset keeps the root picture when our painting connection closes.
    const QString display = bench::startXvfb(&server, QStringLiteral("2880x1800x24"), {QStringLiteral("-noreset")});
    if (display.isEmpty()) {
        std::fprintf(stderr, "bench_capture: Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    QString error;
    if (!testsupport::showOnRootWindow(QImage(fixture), &error)) {
        std::fprintf(stderr, "bench_capture: %s\n", qPrintable(error));
        return 1;
    }
    const QPoint pointer(1400, 900);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(pointer.x()),
                                                  QString::number(pointer.y())});

    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("velmorax.png"));
    const QString theirs = dir.filePath(QStringLiteral("scrot.png"));
    XcbScreenGrabber grabber;
    bool ok = true;

    SystemCaptureRequest request;
    request.mode = CaptureMode::fullscreen;
    request.folder = dir.path();
    request.baseName = QStringLiteral("velmorax");
    request.wholeScreen = true;
    auto workerStep = [&] {
        // The last run's file goes, as a rename over it would take it away:
        // each run writes velmorax.png anew.
        QFile::remove(ours);
        const SystemCaptureRequest::Outcome outcome = request.perform(&grabber, nullptr);
        const auto *result = std::get_if<SystemCaptureResult>(&outcome);
        return result && !result->previewImage.isNull();
    };

    // The resident peer: its own connection, kept open like ours.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_capture: cannot connect to the X server\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    for (const X11Monitors::Monitor &monitor : X11Monitors::list(connection, screen->root)) {
        if (monitor.rect.contains(pointer))
            request.screenName = monitor.name;
    }
    if (request.screenName.isEmpty()) {
        std::fprintf(stderr, "bench_capture: no RandR monitor under the pointer\n");
        return 1;
    }
    const QString peerPath = dir.filePath(QStringLiteral("resident.png"));
    auto resident = [&] {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, ~0u),
            nullptr);
        if (!reply)
            return false;
        const QImage image(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                           qsizetype(screen->width_in_pixels) * 4, QImage::Format_RGB32);
        QFile file(peerPath);
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && PngWriter::write(image, &file, nullptr) && file.flush();
        file.close();
        std::free(reply);
        return written;
    };
    auto scrot = [&] {
        return QProcess::execute(QStringLiteral("scrot"), {QStringLiteral("-o"), QStringLiteral("-p"), theirs}) == 0;
    };

    // One untimed run of each warms caches and the file system.
    workerStep();
    resident();
    scrot();
    std::vector<double> oursMs, residentMs, scrotMs;
    for (int i = 0; i < kPairs; ++i) {
        if (i % 2 == 0) {
            oursMs.push_back(timeMs(workerStep, &ok));
            residentMs.push_back(timeMs(resident, &ok));
        } else {
            residentMs.push_back(timeMs(resident, &ok));
            oursMs.push_back(timeMs(workerStep, &ok));
        }
    }
    for (int i = 0; i < kRuns; ++i)
        scrotMs.push_back(timeMs(scrot, &ok));
    if (!ok) {
        std::fprintf(stderr, "bench_capture: a capture failed\n");
        return 1;
    }

    // The parts of our step, for the record.
    std::vector<double> grab, png, preview;
    QImage last;
    for (int i = 0; i < kRuns; ++i) {
        grab.push_back(timeMs([&] { last = grabber.grab(request.screenName, true).image; return !last.isNull(); }, &ok));
        png.push_back(timeMs([&] {
            QFile file(ours);
            return file.open(QIODevice::WriteOnly) && PngWriter::write(last, &file, nullptr);
        }, &ok));
        preview.push_back(timeMs([&] {
            return !last.scaled(600, 375, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).isNull();
        }, &ok));
    }
    xcb_disconnect(connection);
    const double oursMedian = bench::median(oursMs);
    const double residentMedian = bench::median(residentMs);
    const double scrotMedian = bench::median(scrotMs);
    std::printf("screen 2880x1800, pointer drawn; the 120 ms pause before the shot is not timed\n");
    std::printf("our parts: grab %.1f ms, PNG %.1f ms (%lld bytes; scrot's %lld bytes), 600-px preview %.1f ms\n",
                bench::median(grab), bench::median(png), static_cast<long long>(QFileInfo(ours).size()),
                static_cast<long long>(QFileInfo(theirs).size()), bench::median(preview));
    std::printf("scrot (whole process): %.1f ms; ours = %.2fx scrot\n", scrotMedian, oursMedian / scrotMedian);
    std::printf("resident grab (xcb_get_image + PNG): %.1f ms\n", residentMedian);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < oursMs.size(); ++i)
        ratios.push_back(oursMs[i] / residentMs[i]);
    std::printf("capture: %.1f ms = %.2fx the resident grab (goal <= 1.3x)\n", oursMedian, bench::median(ratios));
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
