// CaptureStore: what a redacted capture hands out. Once automatic redaction
// has covered a capture, every hand-out of it (copy, copy and save, drag-out,
// open in the editor, from the preview, the shelf or the history) uses the
// redacted picture: the image in memory until its file is written, the file
// afterwards, and never the capture file itself.
#include "capture/CaptureStore.h"

#include "capture/CaptureScaling.h"
#include "model/EditorState.h"
#include "render/ImageProcessing.h"

#include <QFileInfo>

namespace {

QString unavailableText()
{
    return QStringLiteral("That screenshot is no longer available.");
}

} // namespace

QImage CaptureStore::quickActionImage(const QuickActionImageReferencePtr &reference)
{
    if (!reference)
        return QImage();
    if (reference->isRedacted() && reference->storage() != QuickActionImageReference::Storage::written)
        return reference->heldImage();
    return loadImage(reference->url());
}

QUrl CaptureStore::handOutDragFile(const QuickActionImageReferencePtr &reference, const QUrl &captureFile)
{
    if (!reference || !reference->isRedacted())
        return captureFile;
    switch (reference->storage()) {
    case QuickActionImageReference::Storage::written:
        if (QFileInfo(reference->url().toLocalFile()).isFile())
            return reference->url();
        setStatus(unavailableText());
        return QUrl();
    case QuickActionImageReference::Storage::failed:
        setStatus(reference->isUndrawn()
                      ? QStringLiteral("Drag failed: ") + notDrawnText()
                      : QStringLiteral("Drag failed: The redacted screenshot could not be saved as a file."));
        return QUrl();
    case QuickActionImageReference::Storage::none:
    case QuickActionImageReference::Storage::writing:
        break;
    }
    setStatus(QStringLiteral("Drag failed: The redacted screenshot is still being saved. Try again in a moment."));
    return QUrl();
}

QString CaptureStore::unavailableHandOutText(const QuickActionImageReferencePtr &reference)
{
    if (reference && reference->isUndrawn())
        return QStringLiteral("Copy failed: ") + notDrawnText();
    return unavailableText();
}

QuickActionImageReferencePtr CaptureStore::redactedHandOut(const QUrl &captureFile) const
{
    return m_redactedHandOuts.value(captureFile);
}

void CaptureStore::sealRedactedHandOut(const QUrl &captureFile, const QuickActionImageReferencePtr &reference,
                                       const Picture &redacted, const QList<AnnotationElement> &redactions)
{
    reference->seal(redacted.bitmap(), redactions);
    m_redactedHandOuts.insert(captureFile, reference);
    // The history shows what the preview shows.
    QList<CaptureItem> history = m_history;
    bool changed = false;
    for (CaptureItem &item : history) {
        if (item.url != captureFile)
            continue;
        item.thumbnail = CaptureScaling::previewPicture(redacted, 320).bitmap();
        changed = true;
    }
    if (changed)
        setHistory(history);
}

void CaptureStore::openCaptureFile(const QImage &image, const QUrl &url)
{
    const Picture capture(image, QSizeF(image.size()));
    const QuickActionImageReferencePtr sealed = redactedHandOut(url);
    if (!sealed) {
        makeCurrentCapture(capture, url);
        return;
    }
    EditorState *editorState = autoRedactEditorState ? autoRedactEditorState() : nullptr;
    if (!editorState) {
        makeCurrentCapture(ImageProcessing::render(capture, sealed->redactions()), url, image);
        return;
    }
    // The editor's annotations stay; the redactions go back on top, movable
    // as before (those the editor still holds are not doubled).
    makeCurrentCapture(capture, url);
    for (const AnnotationElement &redaction : sealed->redactions()) {
        const QList<AnnotationElement> &present = editorState->annotations();
        const bool held = std::any_of(present.cbegin(), present.cend(),
                                      [&redaction](const AnnotationElement &element) { return element.id == redaction.id; });
        if (!held)
            editorState->appendAnnotation(redaction);
    }
}

QUrl CaptureStore::quickPreviewDragFile(const QUuid &id)
{
    auto found = std::find_if(m_quickPreviewItems.cbegin(), m_quickPreviewItems.cend(),
                              [&id](const QuickCapturePreviewItem &item) { return item.id == id; });
    if (found == m_quickPreviewItems.cend())
        return QUrl();
    return dragFile(*found);
}

QUrl CaptureStore::dragFile(const CaptureItem &item)
{
    return handOutDragFile(redactedHandOut(item.url), item.url);
}

QUrl CaptureStore::dragFile(const QuickCapturePreviewItem &item)
{
    QuickActionImageReferencePtr reference = m_quickPreviewActionImages.value(item.id);
    if (const QuickActionImageReferencePtr sealed = redactedHandOut(item.fileURL))
        reference = sealed;
    return handOutDragFile(reference, item.fileURL);
}

void CaptureStore::forgetUnlistedRedactedHandOuts()
{
    for (auto it = m_redactedHandOuts.begin(); it != m_redactedHandOuts.end();) {
        const QUrl &url = it.key();
        const auto inHistory = [&url](const CaptureItem &item) { return item.url == url; };
        const auto onShelf = [&url](const QuickCapturePreviewItem &item) { return item.fileURL == url; };
        const bool listed = url == m_currentURL || std::any_of(m_history.cbegin(), m_history.cend(), inHistory)
            || std::any_of(m_quickPreviewItems.cbegin(), m_quickPreviewItems.cend(), onShelf);
        if (listed)
            ++it;
        else
            it = m_redactedHandOuts.erase(it);
    }
}
