#include "capture/SystemCaptureRequest.h"

#include "capture/CaptureScaling.h"
#include "capture/CaptureTiming.h"
#include "capture/ImageFileEncoder.h"
#include "platform/ScreenGrabber.h"
#include "platform/ScreenInfo.h"
#include "platform/StagedFile.h"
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

// The picture the screenshot program left in `staged`, given its name.
SystemCaptureRequest::Outcome loadCapture(const SystemCaptureRequest &request, StagedFile &staged)
{
    QImageReader reader(staged.path());
    const QImage image = reader.read();
    if (image.isNull()) {
        // The screenshot program ends well also when the disk took none or
        // only part of its picture: the disk's refusal is the reason then.
        QFile file(staged.path());
        if (file.open(QIODevice::ReadWrite)) {
            if (const std::optional<QString> refusal = WriteFailure::systemReason(file))
                return CaptureFailure::system(*refusal);
        }
        return CaptureFailure::of(CaptureError::noImage);
    }
    const std::optional<QString> path = staged.publish(request.baseName, QStringLiteral("png"), false);
    if (!path)
        return CaptureFailure::system(staged.errorString());
    return SystemCaptureResult{image, CaptureScaling::previewImage(image, 600), QUrl::fromLocalFile(*path), {}};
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
    // Named only once it is whole. The user waits for it: no wait for the
    // disk as well.
    const std::variant<QString, CaptureFailure> written = ImageFileEncoder::writeNew(
        grabbed.image, request.folder, request.baseName, FileAccess::ownerOnly, ImageFileEncoder::Commit::cached);
    CaptureTiming::mark("file written");
    const QImage previewImage = preview.result();
    CaptureTiming::mark("preview image scaled");
    if (const auto *failure = std::get_if<CaptureFailure>(&written))
        return SystemCaptureRequest::Outcome(*failure);
    return SystemCaptureRequest::Outcome(SystemCaptureResult{
        grabbed.image, previewImage, QUrl::fromLocalFile(std::get<QString>(written)), grabbed.underPointer});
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
    int index = screenInfo ? screenInfo->screenIndexUnderPointer() : -1;
    if (index < 0 && screenInfo)
        index = screenInfo->mainScreenIndex();
    if (index < 0 && !screens.isEmpty())
        index = 0;
    if (index >= 0 && index < screens.size()) {
        const ScreenDescription &screen = screens.at(index);
        screenName = screen.name;
        if (!screen.nativeFrame.isEmpty()) {
            screenGeometry = screen.nativeFrame;
            return;
        }
        // A screen's device origin is not its device-independent origin
        // times its scale once another screen has a different scale; the
        // product is right for a single screen.
        const qreal ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1;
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
    // The program writes a hidden work file by its path, which goes unless
    // it holds a picture.
    StagedFile staged(folder, QStringLiteral(".png"), true, StagedFile::Naming::workFile);
    if (!staged.isOpen())
        return CaptureFailure::system(staged.errorString());
    const SystemScreenshotTool::Result ran = tool->run(selectionFor(*this), screenGeometry, staged.path());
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
    return loadCapture(*this, staged);
}
