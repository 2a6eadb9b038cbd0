#include "capture/SystemCaptureRequest.h"

#include "capture/CaptureScaling.h"
#include "capture/CaptureTiming.h"
#include "capture/ImageFileEncoder.h"
#include "platform/ScreenGrabber.h"
#include "platform/ScreenInfo.h"
#include "platform/SystemScreenshotTool.h"
#include "platform/WriteFailure.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QImageReader>
#include <QUrl>

#include <cmath>
#include <optional>

namespace {

SystemCaptureRequest::Outcome loadCapture(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        // The screenshot program ends well also when the disk took none or
        // only part of its picture: the disk's refusal is the reason then,
        // and the partial file goes.
        QFile file(path);
        if (file.open(QIODevice::ReadWrite)) {
            if (const std::optional<QString> refusal = WriteFailure::systemReason(file)) {
                file.close();
                QFile::remove(path);
                return CaptureFailure::system(*refusal);
            }
        }
        return CaptureFailure::of(CaptureError::noImage);
    }
    return SystemCaptureResult{image, CaptureScaling::previewImage(image, 600), QUrl::fromLocalFile(path)};
}

// The still of the screen through the grabber, written as the capture file.
// Nothing when the grabber has no picture (the screenshot program then takes
// the same screen); a failure when the file cannot be written, which the
// screenshot program would meet as well (a full disk).
std::optional<SystemCaptureRequest::Outcome> grabScreen(const SystemCaptureRequest &request, ScreenGrabber *grabber)
{
    if (!grabber)
        return std::nullopt;
    const ScreenGrabber::Result grabbed = grabber->grab(request.screenName, true);
    if (grabbed.image.isNull())
        return std::nullopt;
    CaptureTiming::mark("screen grabbed");
    // The preview is scaled on another thread while the file is written.
    QFuture<QImage> preview = QtConcurrent::run([image = grabbed.image] { return CaptureScaling::previewImage(image, 600); });
    // Written whole beside the reserved file and renamed over it: a failed
    // write leaves the reservation empty and no partial picture. The user
    // waits for it: no wait for the disk as well.
    const std::optional<CaptureFailure> failure = ImageFileEncoder::write(
        grabbed.image, request.path, ExportFormat::png, 92, FileAccess::ownerOnly, ImageFileEncoder::Commit::cached);
    CaptureTiming::mark("file written");
    const QImage previewImage = preview.result();
    CaptureTiming::mark("preview image scaled");
    if (failure)
        return SystemCaptureRequest::Outcome(*failure);
    return SystemCaptureRequest::Outcome(
        SystemCaptureResult{grabbed.image, previewImage, QUrl::fromLocalFile(request.path)});
}

SystemScreenshotTool::Selection selectionFor(const SystemCaptureRequest &request)
{
    if (request.wholeScreen)
        return SystemScreenshotTool::Selection::screen;
    switch (request.mode) {
    case CaptureMode::area:
        return SystemScreenshotTool::Selection::area;
    case CaptureMode::app:
    case CaptureMode::window:
        return SystemScreenshotTool::Selection::window;
    default:
        return SystemScreenshotTool::Selection::other;
    }
}

} // namespace

void SystemCaptureRequest::aimAtPointerScreen(const ScreenInfo *screenInfo)
{
    const QList<ScreenDescription> screens = screenInfo ? screenInfo->screens() : QList<ScreenDescription>();
    int index = screenInfo ? screenInfo->screenIndexAt(screenInfo->pointer()) : -1;
    if (index < 0 && screenInfo)
        index = screenInfo->mainScreenIndex();
    if (index < 0 && !screens.isEmpty())
        index = 0;
    if (index >= 0 && index < screens.size()) {
        const ScreenDescription &screen = screens.at(index);
        const qreal ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1;
        screenName = screen.name;
        screenGeometry = QRect(int(std::lround(screen.frame.x() * ratio)), int(std::lround(screen.frame.y() * ratio)),
                               int(std::lround(screen.frame.width() * ratio)),
                               int(std::lround(screen.frame.height() * ratio)));
    }
}

SystemCaptureRequest::Outcome SystemCaptureRequest::perform(ScreenGrabber *grabber, SystemScreenshotTool *tool) const
{
    if (wholeScreen) {
        if (std::optional<Outcome> still = grabScreen(*this, grabber))
            return *still;
    }
    if (!tool)
        return CaptureFailure::system(QStringLiteral("No screenshot program is available."));
    const SystemScreenshotTool::Result ran = tool->run(selectionFor(*this), screenGeometry, path);
    switch (ran.outcome) {
    case SystemScreenshotTool::Result::Outcome::failedToStart:
        return CaptureFailure::system(ran.errorString);
    case SystemScreenshotTool::Result::Outcome::crashed:
        return CaptureFailure::of(CaptureError::cancelled);
    case SystemScreenshotTool::Result::Outcome::exited:
        break;
    }
    if (ran.exitCode != 0)
        return CaptureFailure::of(CaptureError::cancelled);
    return loadCapture(path);
}
