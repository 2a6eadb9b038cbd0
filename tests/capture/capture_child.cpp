// Takes captures one after another until it is killed, on a stand-in
// screen whose picture takes a while to write, so that a test can kill it at
// any point of a capture. Its first line on standard output, "started",
// comes as the first capture begins; each capture that is done prints
// "captured <path>".
//
//   capture_child <cache folder> fullscreen   the screen grabbed, the file
//                                             written by the program itself
//   capture_child <cache folder> area         the file written by a stand-in
//                                             screenshot program, by its path
//   capture_child <cache folder> start        what a later start does with the
//                                             capture folders, then ends
#include "capture/CaptureStore.h"
#include "platform/Scheduler.h"
#include "support/FakeScreenGrabber.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeScreenshotTool.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

namespace {

// A screen whose pixels do not compress: its PNG is large and slow to write.
QImage noisyScreen()
{
    QImage image(1280, 800, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 64;
    const QString cacheRoot = QString::fromLocal8Bit(argv[1]);
    const QString how = QString::fromLocal8Bit(argv[2]);

    QtScheduler scheduler;
    FakeScreenInfo screens;
    screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 0, 0, QStringLiteral("FAKE-1"))};
    screens.pointerLocation = QPointF(100, 100);
    FakeScreenGrabber grabber;
    FakeScreenshotTool tool;
    CaptureStore::Services services;
    services.screenGrabber = &grabber;
    services.screenshotTool = &tool;
    services.scheduler = &scheduler;
    services.screenInfo = &screens;
    services.cacheRoot = cacheRoot;
    services.hideWindows = [] {};
    CaptureStore store(services);

    if (how == QLatin1String("start")) {
        store.removeLeftoverFiles().waitForFinished();
        return 0;
    }
    const CaptureMode mode = how == QLatin1String("area") ? CaptureMode::area : CaptureMode::fullscreen;
    (mode == CaptureMode::area ? tool.image : grabber.image) = noisyScreen();

    QObject::connect(&store, &CaptureStore::statusChanged, &store, [&store, mode] {
        const QString status = store.status();
        if (status.startsWith(QLatin1String("Captured "))) {
            say(QStringLiteral("captured ") + store.currentURL().toLocalFile());
            QTimer::singleShot(0, &store, [&store, mode] { store.capture(mode); });
        } else if (status.contains(QLatin1String("failed"))) {
            say(status);
            QCoreApplication::exit(2);
        }
    });
    QTimer::singleShot(0, &store, [&store, mode] {
        say(QStringLiteral("started"));
        store.capture(mode);
    });
    return app.exec();
}
