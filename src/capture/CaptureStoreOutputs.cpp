// The store's outputs: the rendered export image, copy, pin, save in every
// format and the quick save into the Downloads folder.
#include "capture/CaptureStore.h"

#include "capture/CaptureFiles.h"
#include "capture/DownloadsAccessStore.h"
#include "capture/ExportThread.h"
#include "capture/ImageFileEncoder.h"
#include "model/EditorState.h"
#include "platform/Pasteboard.h"
#include "platform/SystemMemory.h"
#include "platform/SaveDialogs.h"
#include "platform/StillVideoWriter.h"
#include "render/ExportBudget.h"
#include "render/RenderedImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

// Draws the current picture with its inset colour, the editor settings and the annotations. A null
// Picture means the drawing could not be made, which callers report with notDrawnText.
Picture CaptureStore::renderedImage(const EditorState *editorState,
                                    const QList<AnnotationElement> &annotations) const
{
    return ImageProcessing::renderedImage(m_currentImage, m_currentInsetColor, editorState, annotations);
}

QString CaptureStore::notDrawnText()
{
    return QStringLiteral("The picture could not be drawn: not enough memory.");
}

// Plans the render, then asks ExportBudget whether it fits in the available memory. An output size
// equal to the rendered size is passed as an empty QSizeF, the same as when no percent is given,
// so only a real rescale is counted as a second size. The availableMemory service, when set, takes
// the place of the system reading.
std::optional<QString> CaptureStore::exportRefusal(const EditorState *editorState,
                                                   const QList<AnnotationElement> &annotations,
                                                   std::optional<double> percent) const
{
    const ExportBudget::RenderPlan rendered = ExportBudget::renderPlan(m_currentImage, editorState, annotations);
    const QSizeF output = percent ? ExportBudget::scaledPixelSize(rendered.pixels, *percent) : QSizeF();
    const std::optional<qint64> available =
        m_services.availableMemory ? m_services.availableMemory() : SystemMemory::availableBytes();
    return ExportBudget::refusal(rendered, output == rendered.pixels ? QSizeF() : output, available);
}

QString CaptureStore::copyFailedText()
{
    return QStringLiteral("Copy failed: The clipboard did not accept the image.");
}

// Returns false when there is no pasteboard or when it refuses the write.
bool CaptureStore::copyToClipboard(const QImage &image)
{
    return m_services.pasteboard && m_services.pasteboard->writeImage(image);
}

// The checks run in a fixed order. An empty editor is reported first. Then the reading wait runs,
// and its lambda repeats this call with the state it is handed. The memory check comes before
// drawing, so a picture too large is refused without trying to allocate it.
void CaptureStore::copyCurrentImage(const EditorState *editorState, const QList<AnnotationElement> &annotations)
{
    if (m_currentImage.isNull()) {
        setStatus(QStringLiteral("No screenshot to copy yet."));
        return;
    }
    if (waitForCurrentReading(QStringLiteral("Copy"), editorState, annotations,
                              [this](const EditorState *state, const QList<AnnotationElement> &covered) {
                                  copyCurrentImage(state, covered);
                              }))
        return;
    if (const std::optional<QString> refusal = exportRefusal(editorState, annotations, std::nullopt)) {
        setStatus(QStringLiteral("Copy failed: ") + *refusal);
        return;
    }
    const Picture rendered = renderedImage(editorState, annotations);
    if (rendered.isNull()) {
        setStatus(QStringLiteral("Copy failed: ") + notDrawnText());
        return;
    }
    setStatus(copyToClipboard(rendered.bitmap()) ? QStringLiteral("Copied screenshot to clipboard.")
                                                 : copyFailedText());
}

// The same checks as copying. The picture is appended to the pinned list, and a controller with
// the next number is appended too, so a controller's index is its picture's index. The close
// callback holds a QPointer, so a close after the store is gone does nothing. Without a pin-window
// service the pin is recorded, but it has no window.
void CaptureStore::pinCurrentImage(const EditorState *editorState, const QList<AnnotationElement> &annotations)
{
    if (m_currentImage.isNull()) {
        setStatus(QStringLiteral("No screenshot to pin yet."));
        return;
    }
    if (waitForCurrentReading(QStringLiteral("Pin"), editorState, annotations,
                              [this](const EditorState *state, const QList<AnnotationElement> &covered) {
                                  pinCurrentImage(state, covered);
                              }))
        return;
    if (const std::optional<QString> refusal = exportRefusal(editorState, annotations, std::nullopt)) {
        setStatus(QStringLiteral("Pin failed: ") + *refusal);
        return;
    }
    const Picture rendered = renderedImage(editorState, annotations);
    if (rendered.isNull()) {
        setStatus(QStringLiteral("Pin failed: ") + notDrawnText());
        return;
    }
    QList<Picture> pinned = m_pinnedImages;
    pinned.append(rendered);
    setPinnedImages(pinned);
    // Numbers only increase and are never reused, so lookups by number stay correct after earlier
    // pins are removed.
    const quint64 number = m_nextPinNumber++;
    m_pinControllers.push_back({number, nullptr});
    if (m_services.pinWindows) {
        QPointer<CaptureStore> self(this);
        std::unique_ptr<PinWindow> window = m_services.pinWindows->makePinWindow(rendered, [self, number] {
            if (self)
                self->pinClosed(number);
        });
        if (window) {
            m_pinControllers.back().window = std::move(window);
            // Asked for while a capture's picture is being taken (it waited
            // for a reading that ended then), it shows once that is over.
            m_openingGate.open(this, [this, number] {
                // The pin is looked up again by number, because it can be closed and erased before
                // the gate runs this.
                const auto pin = std::find_if(m_pinControllers.begin(), m_pinControllers.end(),
                                              [number](const OpenPin &open) { return open.number == number; });
                if (pin != m_pinControllers.end() && pin->window)
                    pin->window->present();
            });
        }
    }
    setStatus(QStringLiteral("Pinned screenshot above other windows."));
}

// An unknown number is ignored, so a repeated close changes nothing. The controller's index also
// removes the picture, which relies on pinCurrentImage appending both lists together.
void CaptureStore::pinClosed(quint64 number)
{
    const auto pin = std::find_if(m_pinControllers.begin(), m_pinControllers.end(),
                                  [number](const OpenPin &open) { return open.number == number; });
    if (pin == m_pinControllers.end())
        return;
    QList<Picture> pinned = m_pinnedImages;
    pinned.removeAt(pin - m_pinControllers.begin());
    // The window is still closing: it goes on the next turn.
    if (pin->window) {
        m_closedPins.push_back(std::move(pin->window));
        // Only the first window closed before the cleanup runs schedules it. Later windows join
        // m_closedPins and are dropped in the same pass. The lambda moves the vector into a local,
        // so the windows are destroyed when the lambda returns, and m_closedPins is left empty for
        // the next close.
        if (m_closedPins.size() == 1)
            m_services.scheduler->nextTurn(this, [this] {
                const std::vector<std::unique_ptr<PinWindow>> closed = std::move(m_closedPins);
                m_closedPins.clear();
            });
    }
    m_pinControllers.erase(pin);
    setPinnedImages(pinned);
}

// jpeg and mp4 have fixed extensions. The other formats use their raw value, lower-cased.
QString CaptureStore::fileExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::jpeg:
        return QStringLiteral("jpg");
    case ExportFormat::mp4:
        return QStringLiteral("mp4");
    case ExportFormat::png:
    case ExportFormat::tiff:
    case ExportFormat::velmorax:
        break;
    }
    return rawValue(format).toLower();
}

// For still formats, a png, jpg/jpeg or tif/tiff suffix typed by the user decides the encoding,
// even when another still format was chosen. Otherwise the chosen format's extension is appended
// unless it is already there. For example, "shot.jpeg" with PNG chosen stays as it is and is
// encoded as JPEG, "shot" with PNG becomes "shot.png", and "clip.png" with MP4 becomes
// "clip.png.mp4".
CaptureStore::SavedFile CaptureStore::savedFile(const QString &chosenPath, ExportFormat format)
{
    const QString suffix = QFileInfo(chosenPath).suffix().toLower();
    if (format != ExportFormat::mp4) {
        if (suffix == QLatin1String("png"))
            return {chosenPath, ExportFormat::png};
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
            return {chosenPath, ExportFormat::jpeg};
        if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
            return {chosenPath, ExportFormat::tiff};
    }
    const QString extension = fileExtension(format);
    if (suffix == extension)
        return {chosenPath, format};
    return {chosenPath + QLatin1Char('.') + extension, format};
}

// A null image or a non-finite percent returns the input as it is. The factor is clamped to
// 0.25–2.0, and within 1% of 1 the input is returned unchanged. For example, 50% of an
// 800×600-point picture at scale 2 gives 400×300 points and 800×600 pixels. A failed allocation
// also returns the input, which writeSave detects.
Picture CaptureStore::scaled(const Picture &image, double percent)
{
    if (image.isNull() || !std::isfinite(percent))
        return image;
    const double factor = std::clamp(percent / 100.0, 0.25, 2.0);
    if (std::abs(factor - 1.0) <= 0.01)
        return image;
    const QSizeF size(image.width() * factor, image.height() * factor);
    // The same bitmap scale as the source, so the point size carries the factor.
    const QSize pixels(std::max(1, int(std::lround(size.width() * image.scale()))),
                       std::max(1, int(std::lround(size.height() * image.scale()))));
    QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return image;
    // A new QImage's memory is uninitialised, so it is cleared to transparent before a picture
    // that may have transparent parts is drawn in.
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), image.bitmap());
    }
    return Picture(bitmap, size);
}

QString CaptureStore::saveNameFilter(ExportFormat format)
{
    switch (format) {
    case ExportFormat::png:
        return QStringLiteral("PNG image (*.png)");
    case ExportFormat::jpeg:
        return QStringLiteral("JPEG image (*.jpg *.jpeg)");
    case ExportFormat::tiff:
        return QStringLiteral("TIFF image (*.tiff *.tif)");
    case ExportFormat::mp4:
        return QStringLiteral("MPEG-4 movie (*.mp4)");
    case ExportFormat::velmorax:
        return QStringLiteral("Velmorax image (*.velmorax)");
    }
    return {};
}

// MP4 offers only its own filter. Still formats offer PNG, JPEG and TIFF, and the remaining
// format's filter is added only when it is the one chosen.
QStringList CaptureStore::saveNameFilters(ExportFormat format)
{
    if (format == ExportFormat::mp4)
        return {saveNameFilter(ExportFormat::mp4)};
    QStringList filters{saveNameFilter(ExportFormat::png), saveNameFilter(ExportFormat::jpeg),
                        saveNameFilter(ExportFormat::tiff)};
    if (format == ExportFormat::velmorax)
        filters << saveNameFilter(ExportFormat::velmorax);
    return filters;
}

// Prefers the last folder saved to in this run, then the configured pictures folder or the
// system's, then the home folder. Each of the first two is used only if it exists as a directory.
QString CaptureStore::saveDialogFolder() const
{
    if (!m_lastSaveFolder.isEmpty() && QFileInfo(m_lastSaveFolder).isDir())
        return m_lastSaveFolder;
    const QString pictures = m_services.picturesFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
        : m_services.picturesFolder;
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void CaptureStore::saveCurrentImage(ExportFormat format, const EditorState *editorState,
                                    const QList<AnnotationElement> &annotations)
{
    if (m_currentImage.isNull()) {
        setStatus(QStringLiteral("No screenshot to save yet."));
        return;
    }
    // The dialog opens once the capture has been read.
    if (waitForCurrentReading(QStringLiteral("Save"), editorState, annotations,
                              [this, format](const EditorState *state, const QList<AnnotationElement> &covered) {
                                  saveCurrentImage(format, state, covered);
                              }))
        return;
    // An MP4 holds the rendered picture as it is; the other formats take the export size.
    const std::optional<double> percent =
        editorState && format != ExportFormat::mp4 ? std::optional<double>(editorState->exportSize()) : std::nullopt;
    const double quality = editorState ? editorState->exportQuality() : 92;
    // The memory check happens before the dialog, so an export that cannot fit is refused before
    // the user picks a name.
    if (const std::optional<QString> refusal = exportRefusal(editorState, annotations, percent)) {
        setStatus(QStringLiteral("Save failed: ") + *refusal);
        return;
    }
    // Without save dialogs nothing is rendered and no status is set.
    if (!m_services.saveDialogs)
        return;
    // The file holds the picture as it was when Save was pressed: the
    // editor's look is taken now and drawn on the export thread while the
    // dialog is open.
    const QFuture<Picture> rendered = m_exportThread->start(
        [input = ImageProcessing::RenderInput::of(m_currentImage, m_currentInsetColor, editorState, annotations)] {
            return ImageProcessing::renderedImage(input);
        });
    // A dialog asked for while a capture's picture is being taken (the save
    // waited for a reading that ended then) opens once that is over.
    m_openingGate.open(this, [this, rendered, format, percent, quality] {
        askWhereToSave(rendered, format, percent, quality);
    });
}

// A cancelled or empty choice ends quietly, with no status. The folder is remembered before the
// name is checked, so even a refused name moves the next dialog there.
void CaptureStore::askWhereToSave(const QFuture<Picture> &rendered, ExportFormat format,
                                  std::optional<double> percent, double quality)
{
    if (!m_services.saveDialogs)
        return;
    SaveDialogs::SaveRequest request;
    request.title = QStringLiteral("Save Velmorax");
    request.startFolder = saveDialogFolder();
    request.proposedName = QStringLiteral("Velmorax-") + fileStamp() + QLatin1Char('.') + fileExtension(format);
    request.nameFilters = saveNameFilters(format);
    request.selectedFilter = saveNameFilter(format);
    const std::optional<QString> chosen = m_services.saveDialogs->savePath(request);
    if (!chosen || chosen->isEmpty())
        return;
    // The next dialog of this run opens where this one ended.
    m_lastSaveFolder = QFileInfo(*chosen).absolutePath();
    // The content always matches the name: a still-image extension the
    // panel allows decides the encoding; any other name gets the chosen
    // format's extension.
    const SavedFile saved = savedFile(*chosen, format);
    // Only a name that savedFile extended is checked. The user never saw that name, so an existing
    // file under it is refused instead of overwritten.
    if (saved.path != *chosen && QFileInfo::exists(saved.path)) {
        setStatus(QStringLiteral("Save failed: ")
                  + QStringLiteral("The file \u201c%1\u201d already exists.").arg(QFileInfo(saved.path).fileName()));
        return;
    }
    writeSave(rendered, saved, format, percent, quality);
}

// The counter ties the busy pointer to all saves together: the first save to start turns it on,
// and the last to finish turns it off. The write lambda captures values only, not this, so it can
// run on the export thread. rendered.result() blocks until the render started when Save was
// pressed has finished.
void CaptureStore::writeSave(const QFuture<Picture> &rendered, const SavedFile &saved, ExportFormat format,
                             std::optional<double> percent, double quality)
{
    // The encoding runs on the export thread; the window stays usable and
    // shows the busy pointer until the last save under way has ended.
    if (m_savesUnderWay++ == 0 && m_services.saveDialogs)
        m_services.saveDialogs->setBusy(true);
    StillVideoWriter *videoWriter = m_services.videoWriter;
    const auto write = [rendered, saved, format, percent, quality, videoWriter]() -> QString {
        const Picture picture = rendered.result();
        if (picture.isNull())
            return QStringLiteral("Save failed: ") + notDrawnText();
        QString error;
        if (format == ExportFormat::mp4) {
            error = videoWriter ? videoWriter->write(picture.bitmap(), saved.path)
                                : errorDescription(CaptureError::noImage);
        } else {
            const Picture image = percent ? scaled(picture, *percent) : picture;
            const QSizeF pixels(picture.pixelSize());
            // A result that is still the same object while the percent would change the pixel size
            // means scaled returned its input, as it does when the new bitmap cannot be allocated.
            // For example, 50% returns the source only on that failure, since the factor is not
            // within 1% of 1.
            if (percent && image.isSameObject(picture) && ExportBudget::scaledPixelSize(pixels, *percent) != pixels) {
                // The scaled picture could not be allocated: nothing is written at the wrong size.
                return QStringLiteral("Save failed: ") + notDrawnText();
            }
            // A file the user saves gets the modes the umask gives, like any other.
            if (const std::optional<CaptureFailure> failure =
                    ImageFileEncoder::write(image.bitmap(), saved.path, saved.encoding, quality, FileAccess::usual))
                error = failure->description;
        }
        if (!error.isEmpty())
            return QStringLiteral("Save failed: ") + error;
        return QStringLiteral("Saved ") + QFileInfo(saved.path).fileName() + QLatin1Char('.');
    };
    // The finishing callback receives the write's sentence. It decrements the counter for this
    // save, and then shows the sentence as the status.
    m_exportThread->run(this, write, [this](const QString &status) {
        if (--m_savesUnderWay == 0 && m_services.saveDialogs)
            m_services.saveDialogs->setBusy(false);
        setStatus(status);
    });
}

// done receives an empty string on success. On failure it receives either the not-granted text
// when there is no access service, or the service's refusal when the folder is not granted, or the
// encoder's failure description from the export thread.
void CaptureStore::saveToDownloads(const QImage &image, std::function<void(const QString &error)> done)
{
    if (!m_services.downloadsAccess) {
        done(DownloadsAccessStore::notGrantedText());
        return;
    }
    const QString baseName = QStringLiteral("Velmorax-") + fileStamp();
    bool writing = false;
    // The folder is granted here (the dialog is the window's); the file is
    // written on the export thread.
    const QString refused = m_services.downloadsAccess->withAuthorizedDownloadsDirectory([&](const QString &folder) {
        // writing records that the folder callback ran, which means done has been moved into the
        // export job.
        writing = true;
        m_exportThread->run(
            this,
            [image, folder, baseName] {
                // A second save in the same second gets "-2"; the name
                // appears only once the file is whole.
                const std::variant<QString, CaptureFailure> written =
                    ImageFileEncoder::writeNew(image, folder, baseName, FileAccess::usual);
                const auto *failure = std::get_if<CaptureFailure>(&written);
                return failure ? failure->description : QString();
            },
            std::move(done));
        return QString();
    });
    // The refusal reaches done only when the folder callback never ran. Otherwise done was already
    // handed to the export job, and calling it here would report twice.
    if (!writing)
        done(refused);
}
