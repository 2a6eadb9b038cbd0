// CaptureStore: what a redacted capture hands out, and the road by which a
// capture becomes current again. Once redaction has covered a capture, every
// hand-out of it (copy, copy and save, drag-out, open in the editor, from the
// preview, the shelf or the history) uses the redacted picture: the image in
// memory until its file is written, the file afterwards, and never the
// capture file itself. Whenever it becomes the editor's capture again, by
// whatever road, its redactions come back with it and those of other
// pictures leave.
#include "capture/CaptureStore.h"

#include "capture/CaptureFiles.h"
#include "capture/CaptureScaling.h"
#include "capture/QuickCaptureOverlay.h"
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
    // A drag takes its file as it starts and cannot wait for the reading;
    // one whose text could not be checked is not handed out at all.
    if ((reference && reference->isBeingRead()) || isBeingRead(captureFile)) {
        setStatus(dragWhileReadingText());
        emit handOutHeld(m_status);
        return QUrl();
    }
    if (isUnchecked(reference) || isUnchecked(captureFile)) {
        setStatus(uncheckedRefusal(isUnchecked(reference) ? reference : m_redactedHandOuts.value(captureFile),
                                   QStringLiteral("Drag")));
        emit handOutHeld(m_status);
        return QUrl();
    }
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
    const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(captureFile);
    return reference && reference->isRedacted() ? reference : nullptr;
}

void CaptureStore::sealRedactedHandOut(const QUrl &captureFile, const QuickActionImageReferencePtr &reference,
                                       const Picture &redacted, const QList<AnnotationElement> &redactions)
{
    reference->seal(redacted.bitmap(), redactions);
    m_redactedHandOuts.insert(captureFile, reference);
    // Every picture of it shows what is handed out: the floating previews
    // already open, the history and the shelf.
    const QImage preview = CaptureScaling::previewPicture(redacted, 680).bitmap();
    for (const QPointer<QuickCaptureOverlay> &overlay : std::as_const(m_quickOverlayControllers)) {
        if (overlay && m_quickOverlayFiles.value(overlay) == captureFile)
            overlay->setImage(preview);
    }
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
    refreshShownClipboardHistory();
    QList<QuickCapturePreviewItem> cards = m_quickPreviewItems;
    changed = false;
    for (QuickCapturePreviewItem &item : cards) {
        if (item.fileURL != captureFile)
            continue;
        item.image = preview;
        changed = true;
    }
    if (changed)
        setQuickPreviewItems(cards);
}

void CaptureStore::noteFoundRedactions(const QUrl &url, const QList<AnnotationElement> &found,
                                       const QList<AnnotationElement> &covering)
{
    for (const AnnotationElement &redaction : found)
        m_redactionPictures.insert(redaction.id, url);
    if (url.isEmpty() || (found.isEmpty() && covering.isEmpty()))
        return;
    QList<AnnotationElement> &own = m_captureRedactions[url];
    for (const AnnotationElement &redaction : found + covering) {
        const bool known = std::any_of(own.cbegin(), own.cend(),
                                       [&redaction](const AnnotationElement &element) { return element.id == redaction.id; });
        if (!known)
            own.append(redaction);
    }
}

bool CaptureStore::putBackRedactions(const QUrl &url)
{
    EditorState *editorState = autoRedactEditorState ? autoRedactEditorState() : nullptr;
    if (!editorState)
        return false;
    const QList<AnnotationElement> held = editorState->annotations();
    // Moved or resized ones keep their place; only the missing come back.
    // They belong to the picture, so they go beneath everything drawn over
    // it, in the order they were found: Undo takes back the user's own
    // steps first and never mistakes a returning redaction for the newest.
    QList<AnnotationElement> annotations;
    for (const AnnotationElement &redaction : m_captureRedactions.value(url)) {
        const bool isHeld = std::any_of(held.cbegin(), held.cend(),
                                        [&redaction](const AnnotationElement &element) { return element.id == redaction.id; });
        if (!isHeld)
            annotations.append(redaction);
    }
    annotations.append(held);
    editorState->setAnnotations(annotations);
    return true;
}

std::optional<QString> CaptureStore::bringBack(const QImage &image, const QUrl &url)
{
    const Picture picture(image, QSizeF(image.size()));
    const QList<AnnotationElement> own = url.isEmpty() ? QList<AnnotationElement>() : m_captureRedactions.value(url);
    EditorState *editorState = autoRedactEditorState ? autoRedactEditorState() : nullptr;
    if (!editorState) {
        // Nothing can hold the redactions: they are burned into the picture,
        // and a picture that cannot be drawn is not shown bare instead.
        const Picture shown = own.isEmpty() ? picture : ImageProcessing::render(picture, own);
        if (shown.isNull())
            return notDrawnText();
        makeCurrentCapture(shown, url, image);
        return std::nullopt;
    }
    // The redactions found on other pictures go: over this one they would
    // cover the wrong places and leave its own text bare. The user's own
    // drawings stay.
    QList<AnnotationElement> annotations = editorState->annotations();
    annotations.removeIf([this, &url](const AnnotationElement &element) {
        const auto found = m_redactionPictures.constFind(element.id);
        return found != m_redactionPictures.cend() && (url.isEmpty() || found.value() != url);
    });
    const std::optional<QUuid> selected = editorState->selectedAnnotationID();
    const bool selectionStays = !selected || std::any_of(annotations.cbegin(), annotations.cend(),
                                                         [&selected](const AnnotationElement &element) {
                                                             return element.id == *selected;
                                                         });
    makeCurrentCapture(picture, url);
    editorState->setAnnotations(annotations);
    if (!selectionStays)
        editorState->setSelectedAnnotationID(std::nullopt);
    if (!url.isEmpty())
        putBackRedactions(url);
    return std::nullopt;
}

void CaptureStore::resealAfterRedact(const QUrl &url)
{
    const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(url);
    if (!reference || url != m_currentURL)
        return;
    const QList<AnnotationElement> redactions = m_captureRedactions.value(url);
    Picture rendered = renderedQuickCaptureImage ? renderedQuickCaptureImage()
                                                 : ImageProcessing::render(m_currentImage, redactions);
    if (rendered.isNull()) {
        // Its hand-outs give nothing rather than the picture without them.
        reference->sealUndrawn(redactions);
        return;
    }
    sealRedactedHandOut(url, reference, rendered, redactions);
    persistQuickActionImage(rendered, reference);
}

QUrl CaptureStore::listedCaptureURL(const QUrl &url) const
{
    if (!CaptureFiles::isOwnCaptureFile(url, CaptureFiles::captureFolder(m_services.cacheRoot)))
        return url;
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const auto sameFile = [&path](const QUrl &candidate) {
        return candidate.isLocalFile() && QFileInfo(candidate.toLocalFile()).canonicalFilePath() == path;
    };
    for (auto it = m_captureRedactions.cbegin(); it != m_captureRedactions.cend(); ++it) {
        if (sameFile(it.key()))
            return it.key();
    }
    for (const CaptureItem &item : m_history) {
        if (sameFile(item.url))
            return item.url;
    }
    return url;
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

QUrl CaptureStore::dragFile(const ClipboardHistoryItem &item)
{
    if (item.payload.kind != ClipboardHistoryPayload::Kind::file)
        return QUrl();
    const QUrl listed = listedCaptureURL(item.payload.file);
    if (!m_redactedHandOuts.contains(listed))
        return item.payload.file;
    const QUrl handedOut = handOutDragFile(redactedHandOut(listed), listed);
    // An unredacted capture goes under the name the clipboard gave it.
    return handedOut == listed ? item.payload.file : handedOut;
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
