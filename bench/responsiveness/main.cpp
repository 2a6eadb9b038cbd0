// Responsiveness benchmark: how long the main thread stands still while
// another program (xclip) pastes a large copy as PNG right after it was
// made, as a clipboard manager does. On a private Xvfb; the picture is the
// 2880 x 1800 desktop fixture (or a made-up one of that size without it).
// Two sides doing the same work, warm, one right after the other in turns:
// - ours: QtPasteboard::writeImage, which starts the PNG on another thread
//   at the copy;
// - Qt: a QMimeData holding the same image, which Qt encodes as PNG on the
//   main thread when the paste asks for it.
// The watch is a 5 ms timer on the main thread noting the longest gap
// between two of its turns, from the copy to xclip's end. Medians of 9
// rounds each; the figure is printed last.
#include "BenchSupport.h"
#include "BenchXvfb.h"
#include "platform/QtPasteboard.h"
#include "support/MainThreadWait.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 9;

QImage picture()
{
    const QString fixture = bench::fixturePath(QStringLiteral(VELMORAX_SOURCE_DIR));
    QImage image = fixture.isEmpty() ? QImage() : QImage(fixture);
    if (!image.isNull())
        return image.convertToFormat(QImage::Format_RGB32);
    image = QImage(2880, 1800, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y * 3) & 0xff, (x ^ y) & 0xff, ((x / 5) * (y / 7)) & 0xff);
    }
    return image;
}

// Copies with `copy`, then has xclip paste the PNG at once; the main
// thread's longest stall in milliseconds, or -1 when the paste failed.
double stallOfPaste(const std::function<void()> &copy)
{
    testsupport::MainThreadWait wait;
    copy();
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
    qint64 bytes = 0;
    QObject::connect(&xclip, &QProcess::readyReadStandardOutput, &xclip,
                     [&] { bytes += xclip.readAllStandardOutput().size(); });
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 60000) || xclip.exitCode() != 0
        || bytes == 0)
        return -1;
    return double(wait.longestMs());
}

} // namespace

int main(int argc, char **argv)
{
    QProcess server;
    const QString display = bench::startXvfb(&server, QStringLiteral("1280x800x24"));
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QImage image = picture();
    QClipboard *clipboard = QGuiApplication::clipboard();
    QtPasteboard pasteboard(clipboard);
    const auto ours = [&] { pasteboard.writeImage(image); };
    const auto qt = [&] {
        auto *data = new QMimeData;
        data->setImageData(image);
        clipboard->setMimeData(data, QClipboard::Clipboard);
    };
    // Warm: one untimed round each.
    if (stallOfPaste(ours) < 0 || stallOfPaste(qt) < 0) {
        std::fprintf(stderr, "the paste failed (is xclip installed?)\n");
        return 1;
    }
    std::vector<double> oursMs;
    std::vector<double> qtMs;
    for (int round = 0; round < kRounds; ++round) {
        const bool oursFirst = round % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            const bool isOurs = (side == 0) == oursFirst;
            const double ms = stallOfPaste(isOurs ? std::function<void()>(ours) : std::function<void()>(qt));
            if (ms < 0) {
                std::fprintf(stderr, "the paste failed\n");
                return 1;
            }
            (isOurs ? oursMs : qtMs).push_back(ms);
        }
    }
    server.terminate();
    server.waitForFinished(5000);
    std::printf("picture %dx%d; xclip pastes it as PNG right after the copy; %d rounds each, taking turns\n",
                image.width(), image.height(), kRounds);
    std::printf("paste right after the copy: the main thread stood still for %.0f ms at most (median), Qt encoding "
                "at the request %.0f ms\n",
                bench::median(oursMs), bench::median(qtMs));
    return 0;
}
