// The store's outputs: the rendered export image, copy, pin, save in every
// format and the quick save into the Downloads folder.
#include "capture/CaptureStore.h"

#include "capture/CaptureFiles.h"
#include "capture/DownloadsAccessStore.h"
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

Picture CaptureStore::renderedImage(const EditorState *editorState,
                                    const QList<AnnotationElement> &annotations) const
{
    return ImageProcessing::renderedImage(m_currentImage, m_currentInsetColor, editorState, annotations);
}

QString CaptureStore::notDrawnText()
{
    return QStringLiteral("The picture could not be drawn: not enough memory.");
}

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

bool CaptureStore::copyToClipboard(const QImage &image)
{
    return m_services.pasteboard && m_services.pasteboard->writeImage(image);
}

void CaptureStore::copyCurrentImage(const EditorState *editorState, const QList<AnnotationElement> &annotations)
{
    if (m_currentImage.isNull()) {
        setStatus(QStringLiteral("No screenshot to copy yet."));
        return;
    }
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

void CaptureStore::pinCurrentImage(const EditorState *editorState, const QList<AnnotationElement> &annotations)
{
    if (m_currentImage.isNull()) {
        setStatus(QStringLiteral("No screenshot to pin yet."));
        return;
    }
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
    if (m_services.pinWindows) {
        if (std::unique_ptr<PinWindow> window = m_services.pinWindows->makePinWindow(rendered)) {
            m_pinControllers.push_back(std::move(window));
            m_pinControllers.back()->present();
        }
    }
    setStatus(QStringLiteral("Pinned screenshot above other windows."));
}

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
    // An MP4 holds the rendered picture as it is; the other formats take the export size.
    const std::optional<double> percent =
        editorState && format != ExportFormat::mp4 ? std::optional<double>(editorState->exportSize()) : std::nullopt;
    if (const std::optional<QString> refusal = exportRefusal(editorState, annotations, percent)) {
        setStatus(QStringLiteral("Save failed: ") + *refusal);
        return;
    }
    const Picture rendered = renderedImage(editorState, annotations);
    if (rendered.isNull()) {
        setStatus(QStringLiteral("Save failed: ") + notDrawnText());
        return;
    }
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
    const std::optional<QString> path = saved.path;
    if (saved.path != *chosen && QFileInfo::exists(saved.path)) {
        setStatus(QStringLiteral("Save failed: ")
                  + QStringLiteral("The file \u201c%1\u201d already exists.").arg(QFileInfo(saved.path).fileName()));
        return;
    }

    QString error;
    if (format == ExportFormat::mp4) {
        if (!m_services.videoWriter) {
            error = errorDescription(CaptureError::noImage);
        } else {
            m_services.saveDialogs->setBusy(true);
            error = m_services.videoWriter->write(rendered.bitmap(), *path);
            m_services.saveDialogs->setBusy(false);
        }
    } else {
        const Picture image = editorState ? scaled(rendered, editorState->exportSize()) : rendered;
        if (editorState && image.isSameObject(rendered)
            && ExportBudget::scaledPixelSize(QSizeF(rendered.pixelSize()), editorState->exportSize())
                   != QSizeF(rendered.pixelSize())) {
            // The scaled picture could not be allocated: nothing is written at the wrong size.
            setStatus(QStringLiteral("Save failed: ") + notDrawnText());
            return;
        }
        const double quality = editorState ? editorState->exportQuality() : 92;
        // A file the user saves gets the modes the umask gives, like any other.
        if (const std::optional<CaptureFailure> failure =
                ImageFileEncoder::write(image.bitmap(), *path, saved.encoding, quality, FileAccess::usual))
            error = failure->description;
    }
    if (!error.isEmpty()) {
        setStatus(QStringLiteral("Save failed: ") + error);
        return;
    }
    setStatus(QStringLiteral("Saved ") + QFileInfo(*path).fileName() + QLatin1Char('.'));
}

QString CaptureStore::saveToDownloads(const QImage &image)
{
    if (!m_services.downloadsAccess)
        return DownloadsAccessStore::notGrantedText();
    const QString baseName = QStringLiteral("Velmorax-") + fileStamp();
    return m_services.downloadsAccess->withAuthorizedDownloadsDirectory([&](const QString &folder) -> QString {
        // A second save in the same second gets "-2"; the name appears only
        // once the file is whole.
        const std::variant<QString, CaptureFailure> written =
            ImageFileEncoder::writeNew(image, folder, baseName, FileAccess::usual);
        if (const auto *failure = std::get_if<CaptureFailure>(&written))
            return failure->description;
        return QString();
    });
}
