// CaptureStore: the quick previews, the store's side of the panels: the
// stacked corner previews, the top-centre shelf and its items, the actions
// both offer (copy, copy and save, edit, delete), and hiding them around a
// system capture.
#include "capture/CaptureStore.h"

#include "capture/CaptureFiles.h"
#include "capture/CapturePanelFactory.h"
#include "capture/CaptureTiming.h"
#include "capture/QuickCaptureOverlay.h"
#include "capture/QuickCaptureShelf.h"
#include "platform/EditorPresenter.h"
#include "platform/ScreenInfo.h"

#include <QFile>
#include <QHash>

void CaptureStore::hideQuickOverlaysForCapture(std::function<void()> completion)
{
    for (const QPointer<QuickCaptureOverlay> &overlay : std::as_const(m_quickOverlayControllers)) {
        if (overlay)
            overlay->hideForCapture();
    }
    dismissDynamicQuickShelfForReplacement(true, std::move(completion));
}

void CaptureStore::revealQuickOverlays()
{
    if (!m_quickPreviewItems.isEmpty() && m_dynamicQuickShelfController && !m_dynamicQuickShelfClosing)
        m_dynamicQuickShelfController->show();
    // Newest first: after a capture that is the one the user waits for, and
    // each earlier preview takes a few milliseconds to come back. Their
    // stacking follows their levels, not the order they are shown in.
    const QList<int> places = quickOverlayPlaces();
    for (qsizetype i = m_quickOverlayControllers.size() - 1; i >= 0; --i) {
        if (QuickCaptureOverlay *overlay = m_quickOverlayControllers.at(i))
            overlay->show(places.at(i));
    }
}

QList<int> CaptureStore::quickOverlayPlaces() const
{
    QList<int> places;
    QHash<int, int> taken; // previews per screen so far
    for (const QPointer<QuickCaptureOverlay> &overlay : m_quickOverlayControllers)
        places.append(overlay ? taken[overlay->stackScreen()]++ : 0);
    return places;
}


bool CaptureStore::pointerScreenHasNotch() const
{
    const ScreenInfo *info = m_services.screenInfo;
    if (!info)
        return false;
    const QList<ScreenDescription> screens = info->screens();
    int index = info->screenIndexUnderPointer();
    if (index < 0)
        index = info->mainScreenIndex();
    if (index < 0 && !screens.isEmpty())
        index = 0;
    return index >= 0 && index < screens.size() && screens.at(index).safeAreaTop > 0;
}

void CaptureStore::showQuickOverlay(const QImage &image, const QUrl &fileURL,
                                    const QuickActionImageReferencePtr &actionImage)
{
    m_openingGate.open(this, [this, image, fileURL, actionImage] { showQuickOverlayNow(image, fileURL, actionImage); });
}

void CaptureStore::showQuickOverlayNow(const QImage &image, const QUrl &fileURL,
                                       const QuickActionImageReferencePtr &actionImage)
{
    if (pointerScreenHasNotch()) {
        showDynamicQuickShelf(image, fileURL, actionImage);
        return;
    }
    if (!m_services.panels)
        return;
    // The oldest previews leave the list before they are closed, so a close
    // that takes its time (a notch-style preview stays 0.28 s) cannot keep
    // this loop turning.
    while (m_quickOverlayControllers.size() >= maximumQuickOverlays) {
        QPointer<QuickCaptureOverlay> oldest = m_quickOverlayControllers.takeFirst();
        if (oldest)
            oldest->close();
        restackQuickOverlays();
    }
    auto slot = std::make_shared<QPointer<QuickCaptureOverlay>>();
    QPointer<CaptureStore> self(this);
    QuickCaptureOverlay::Callbacks callbacks;
    // A floating preview copies its quick-action image only, never the
    // capture file in its place.
    callbacks.onCopy = [self, actionImage] {
        if (self)
            self->copyQuickActionImage(quickActionImage(actionImage), false, unavailableHandOutText(actionImage));
    };
    callbacks.onCopyAndSave = [self, actionImage] {
        if (self)
            self->copyQuickActionImage(quickActionImage(actionImage), true, unavailableHandOutText(actionImage));
    };
    callbacks.onEdit = [self] {
        if (self && self->m_services.editorPresenter)
            self->m_services.editorPresenter->showEditor();
    };
    callbacks.dragFile = [self, actionImage, fileURL] {
        return self ? self->handOutDragFile(actionImage, fileURL) : QUrl();
    };
    // The capture this preview shows, never currentURL: the editor may hold
    // a user's file opened from the clipboard history by now.
    callbacks.onDelete = [self, fileURL] {
        if (self)
            self->deleteCapture(fileURL);
    };
    callbacks.onClose = [self, slot] {
        if (!self)
            return;
        self->m_quickOverlayFiles.remove(*slot);
        self->m_quickOverlayControllers.removeAll(*slot);
        self->restackQuickOverlays();
        if (QuickCaptureOverlay *overlay = *slot)
            overlay->deleteLater();
    };
    CaptureTiming::mark("quick preview asked for");
    QuickCaptureOverlay *overlay = m_services.panels->createQuickCaptureOverlay(image, fileURL, callbacks);
    if (!overlay)
        return;
    CaptureTiming::mark("quick preview made");
    *slot = overlay;
    overlay->setParent(this);
    m_quickOverlayControllers.append(overlay);
    m_quickOverlayFiles.insert(overlay, fileURL);
    revealQuickOverlays();
}

void CaptureStore::restackQuickOverlays(bool animated)
{
    const QList<int> places = quickOverlayPlaces();
    for (int i = 0; i < m_quickOverlayControllers.size(); ++i) {
        if (QuickCaptureOverlay *overlay = m_quickOverlayControllers.at(i))
            overlay->moveToStackPosition(places.at(i), animated);
    }
}

void CaptureStore::showDynamicQuickShelf(const QImage &image, const QUrl &fileURL,
                                         const QuickActionImageReferencePtr &actionImage)
{
    const QuickCapturePreviewItem item(image, fileURL, now());
    m_quickPreviewActionImages.insert(item.id, actionImage);
    QList<QuickCapturePreviewItem> items = m_quickPreviewItems;
    items.prepend(item);
    while (items.size() > maximumQuickShelfItems)
        m_quickPreviewActionImages.remove(items.takeLast().id);
    setQuickPreviewItems(items);
    // Where the history hangs (or is about to) the shelf stays closed: the
    // history lists the capture, and the next capture shows the shelf.
    if (quickShelfHeldBack && quickShelfHeldBack())
        return;
    // A shelf that is closing finishes alone; this capture opens a new one
    // (showing the closing one again would be undone by its pending close).
    if ((!m_dynamicQuickShelfController || m_dynamicQuickShelfClosing) && m_services.panels) {
        QPointer<CaptureStore> self(this);
        auto slot = std::make_shared<QPointer<QuickCaptureShelf>>();
        QuickCaptureShelf::Callbacks callbacks;
        callbacks.onCopy = [self](const QUuid &id) {
            if (self)
                self->copyQuickPreviewItem(id);
        };
        callbacks.onCopyAndSave = [self](const QUuid &id) {
            if (self)
                self->copyAndSaveQuickPreviewItem(id);
        };
        callbacks.onEdit = [self](const QUuid &id) {
            if (self)
                self->openQuickPreviewItem(id);
        };
        callbacks.onDelete = [self](const QUuid &id) {
            if (self)
                self->deleteQuickPreviewItem(id);
        };
        callbacks.onDragOut = [self](const QUuid &id) {
            if (self)
                self->removeQuickPreviewItemFromShelf(id);
        };
        callbacks.dragFile = [self](const QUuid &id) { return self ? self->quickPreviewDragFile(id) : QUrl(); };
        callbacks.onClose = [self, slot] {
            if (!self)
                return;
            QuickCaptureShelf *closed = *slot;
            if (closed)
                closed->deleteLater();
            // A shelf that was replaced while it closed leaves the new one's
            // items alone.
            if (!closed || self->m_dynamicQuickShelfController != closed)
                return;
            self->m_dynamicQuickShelfController = nullptr;
            self->m_dynamicQuickShelfClosing = false;
            // What a close that keeps the items puts back: the list as it is
            // now, with a capture that joined it while the shelf closed.
            self->m_closedShelfItems = self->m_quickPreviewItems;
            self->m_closedShelfActionImages = self->m_quickPreviewActionImages;
            self->setQuickPreviewItems({});
            self->m_quickPreviewActionImages.clear();
        };
        QuickCaptureShelf *shelf = m_services.panels->createQuickCaptureShelf(this, callbacks);
        if (shelf) {
            *slot = shelf;
            shelf->setParent(this);
            m_dynamicQuickShelfController = shelf;
            m_dynamicQuickShelfClosing = false;
        }
    }
    if (m_dynamicQuickShelfController && !m_dynamicQuickShelfClosing)
        m_dynamicQuickShelfController->show();
}

void CaptureStore::copyQuickActionImage(const QImage &image, bool andSave, const QString &unavailable)
{
    if (image.isNull()) {
        setStatus(unavailable);
        return;
    }
    // A copy the clipboard refused is told and goes no further.
    if (!copyToClipboard(image)) {
        setStatus(copyFailedText());
        return;
    }
    if (!andSave) {
        setStatus(QStringLiteral("Copied screenshot to clipboard."));
        return;
    }
    saveToDownloads(image, [this](const QString &error) {
        setStatus(error.isEmpty() ? QStringLiteral("Copied and saved to Downloads.")
                                  : QStringLiteral("Quick save failed: ") + error);
    });
}

QuickActionImageReferencePtr CaptureStore::quickPreviewReference(const QuickCapturePreviewItem &item) const
{
    if (QuickActionImageReferencePtr sealed = redactedHandOut(item.fileURL))
        return sealed;
    return m_quickPreviewActionImages.value(item.id);
}

QImage CaptureStore::quickPreviewImage(const QuickCapturePreviewItem &item) const
{
    const QuickActionImageReferencePtr reference = quickPreviewReference(item);
    const QImage image = quickActionImage(reference);
    // A vanished quick-action image falls back on the capture file, unless
    // the capture is redacted: its capture file is never handed out.
    if (!image.isNull() || (reference && reference->isRedacted()))
        return image;
    return loadImage(item.fileURL);
}

void CaptureStore::copyQuickPreviewItem(const QUuid &id)
{
    copyShelfItem(id, false);
}

void CaptureStore::copyAndSaveQuickPreviewItem(const QUuid &id)
{
    copyShelfItem(id, true);
}

void CaptureStore::copyShelfItem(const QUuid &id, bool andSave)
{
    auto found = std::find_if(m_quickPreviewItems.cbegin(), m_quickPreviewItems.cend(),
                              [&id](const QuickCapturePreviewItem &item) { return item.id == id; });
    if (found == m_quickPreviewItems.cend()) {
        copyQuickActionImage(QImage(), andSave, unavailableHandOutText(nullptr));
        return;
    }
    if (waitForReading(found->fileURL, QStringLiteral("Copy"), [this, id, andSave] { copyShelfItem(id, andSave); }))
        return;
    copyQuickActionImage(quickPreviewImage(*found), andSave, unavailableHandOutText(quickPreviewReference(*found)));
}

void CaptureStore::openQuickPreviewItem(const QUuid &id)
{
    auto found = std::find_if(m_quickPreviewItems.cbegin(), m_quickPreviewItems.cend(),
                              [&id](const QuickCapturePreviewItem &item) { return item.id == id; });
    const QImage image = found == m_quickPreviewItems.cend() ? QImage() : loadImage(found->fileURL);
    if (image.isNull()) {
        setStatus(QStringLiteral("That screenshot is no longer available."));
        return;
    }
    const QUrl fileURL = found->fileURL;
    if (const std::optional<QString> refusal = bringBack(image, fileURL)) {
        setStatus(QStringLiteral("Open failed: ") + *refusal);
        return;
    }
    // Opening says nothing on success, but the status line must not go on
    // speaking of the capture before it (its redaction count, say).
    setStatus(QString());
    if (m_services.editorPresenter)
        m_services.editorPresenter->showEditor();
    removeQuickPreviewItemFromShelf(id);
}

void CaptureStore::removeQuickPreviewItemFromShelf(const QUuid &id)
{
    m_quickPreviewActionImages.remove(id);
    QList<QuickCapturePreviewItem> items = m_quickPreviewItems;
    if (items.removeIf([&id](const QuickCapturePreviewItem &item) { return item.id == id; }) > 0)
        setQuickPreviewItems(items);
    closeDynamicQuickShelfIfNeeded();
}

void CaptureStore::closeDynamicQuickShelfIfNeeded()
{
    if (!m_quickPreviewItems.isEmpty() || !m_dynamicQuickShelfController)
        return;
    m_dynamicQuickShelfClosing = true;
    m_dynamicQuickShelfController->dismiss(true, nullptr);
}

void CaptureStore::deleteCapture(const QUrl &fileURL)
{
    // Only a capture still on its way into the history is remembered; one
    // already housekept is simply taken out of it below.
    if (m_pendingHousekeepingURLs.contains(fileURL))
        m_deletedCaptureURLs.insert(fileURL);
    // Only a capture file we made is removed; anything else is the user's.
    if (CaptureFiles::isOwnCaptureFile(fileURL, CaptureFiles::captureFolder(m_services.cacheRoot))) {
        QFile::remove(fileURL.toLocalFile());
        m_captureRedactions.remove(fileURL);
    }
    QList<CaptureItem> history = m_history;
    if (history.removeIf([&fileURL](const CaptureItem &item) { return item.url == fileURL; }) > 0)
        setHistory(history);
    if (m_currentURL == fileURL) {
        // The newest capture left comes back the way a restored one does:
        // with its own redactions, without the deleted capture's.
        const QImage newest = m_history.isEmpty() ? QImage() : loadImage(m_history.first().url);
        if (newest.isNull() || bringBack(newest, m_history.first().url).has_value()) {
            ++m_currentCaptureSerial;
            m_currentIsFilePicture = false;
            setCurrentImage(Picture());
            setCurrentURL(QUrl());
        }
    }
    setStatus(QStringLiteral("Deleted screenshot."));
}

void CaptureStore::deleteQuickPreviewItem(const QUuid &id)
{
    auto found = std::find_if(m_quickPreviewItems.cbegin(), m_quickPreviewItems.cend(),
                              [&id](const QuickCapturePreviewItem &item) { return item.id == id; });
    if (found == m_quickPreviewItems.cend())
        return;
    const QUrl fileURL = found->fileURL;
    m_quickPreviewActionImages.remove(id);
    QList<QuickCapturePreviewItem> items = m_quickPreviewItems;
    items.removeIf([&id](const QuickCapturePreviewItem &item) { return item.id == id; });
    setQuickPreviewItems(items);
    deleteCapture(fileURL);
    closeDynamicQuickShelfIfNeeded();
}

void CaptureStore::makeWayForWindow(const QRect &frame)
{
    if (!m_dynamicQuickShelfController || m_dynamicQuickShelfClosing)
        return;
    const QRectF shelf = m_dynamicQuickShelfController->frame();
    if (shelf.isEmpty() || !shelf.intersects(QRectF(frame)))
        return;
    dismissDynamicQuickShelfForReplacement(true, {});
}

void CaptureStore::dismissDynamicQuickShelfForReplacement(bool preservingQuickItems, std::function<void()> completion)
{
    if (!m_dynamicQuickShelfController) {
        if (completion)
            completion();
        return;
    }
    QPointer<CaptureStore> self(this);
    m_dynamicQuickShelfClosing = true;
    m_closedShelfItems.clear();
    m_closedShelfActionImages.clear();
    m_dynamicQuickShelfController->dismiss(true, [self, preservingQuickItems, completion] {
        // The items go back only when no new shelf took over meanwhile (a
        // new shelf already lists them).
        if (preservingQuickItems && self && !self->m_dynamicQuickShelfController) {
            self->m_quickPreviewActionImages = self->m_closedShelfActionImages;
            self->setQuickPreviewItems(self->m_closedShelfItems);
        }
        if (self) {
            self->m_closedShelfItems.clear();
            self->m_closedShelfActionImages.clear();
        }
        if (completion)
            completion();
    });
}
