// CaptureStore: the clipboard history and the actions of the history overlay
// (restore, copy, remove) for captures, shelf entries and clipboard entries.
#include "capture/CaptureStore.h"

#include "capture/ClipboardHistory.h"
#include "capture/QuickCaptureShelf.h"
#include "platform/Pasteboard.h"

namespace {

// The shared sentence for a capture whose file no longer loads as an image, which loadImage
// reports as a null QImage.
QString unavailableText()
{
    return QStringLiteral("That screenshot is no longer available.");
}

} // namespace

// Only local files are read. Any other URL, including an empty QUrl, gives a null QImage, and
// every caller here treats that as "not available" or as "not a picture".
QImage CaptureStore::loadImage(const QUrl &url)
{
    if (!url.isLocalFile())
        return QImage();
    return ClipboardHistory::loadImage(url.toLocalFile());
}

// Without a pasteboard service nothing is monitored. The monitor is created and connected only
// once, so a second call only calls start() again and does not connect twice. Each change of its
// items passes through shownClipboardHistory before it becomes the shown list, so redacted or
// unread captures never show their file's own preview.
void CaptureStore::startClipboardHistoryMonitoring()
{
    if (!m_services.pasteboard)
        return;
    if (!m_clipboardMonitor) {
        m_clipboardMonitor = new ClipboardHistory(*m_services.pasteboard, this);
        connect(m_clipboardMonitor, &ClipboardHistory::itemsChanged, this,
                [this] { setClipboardHistory(shownClipboardHistory(m_clipboardMonitor->items())); });
    }
    m_clipboardMonitor->start();
}

// Restores a history capture. The file is read first, so a missing or non-local file reports the
// unavailable sentence and never reaches bringBack. A refusal from bringBack is shown after
// "Restore failed: ". Otherwise the mode's raw value is lower-cased and set between "Restored "
// and " capture.".
void CaptureStore::restore(const CaptureItem &item)
{
    const QImage image = loadImage(item.url);
    if (image.isNull()) {
        setStatus(unavailableText());
        return;
    }
    if (const std::optional<QString> refusal = bringBack(image, item.url)) {
        setStatus(QStringLiteral("Restore failed: ") + *refusal);
        return;
    }
    setStatus(QStringLiteral("Restored ") + rawValue(item.mode).toLower() + QStringLiteral(" capture."));
}

// The same steps as the CaptureItem restore, keyed by the shelf entry's fileURL, with a fixed
// success sentence.
void CaptureStore::restore(const QuickCapturePreviewItem &item)
{
    const QImage image = loadImage(item.fileURL);
    if (image.isNull()) {
        setStatus(unavailableText());
        return;
    }
    if (const std::optional<QString> refusal = bringBack(image, item.fileURL)) {
        setStatus(QStringLiteral("Restore failed: ") + *refusal);
        return;
    }
    setStatus(QStringLiteral("Restored recent capture."));
}

// The payload kind chooses the route. An image has no file, so it goes to bringBack with an empty
// URL. Text cannot be opened as a picture, so it is copied back to the clipboard instead. A file
// that does not load as an image is also copied back, so a non-image file is handed out as a file
// rather than reported as failed.
void CaptureStore::restore(const ClipboardHistoryItem &item)
{
    switch (item.payload.kind) {
    case ClipboardHistoryPayload::Kind::image:
        if (const std::optional<QString> refusal = bringBack(item.payload.image, QUrl())) {
            setStatus(QStringLiteral("Open failed: ") + *refusal);
            return;
        }
        setStatus(QStringLiteral("Opened clipboard image."));
        return;
    case ClipboardHistoryPayload::Kind::text:
        copyToClipboard(item);
        return;
    case ClipboardHistoryPayload::Kind::file: {
        const QImage image = loadImage(item.payload.file);
        if (image.isNull()) {
            copyToClipboard(item);
            return;
        }
        // The user's own file: shown and edited, never deleted by us
        // (CaptureFiles::isOwnCaptureFile refuses it). A capture file of
        // ours comes back as from the history, under the name the lists
        // know it by.
        if (const std::optional<QString> refusal = bringBack(image, listedCaptureURL(item.payload.file))) {
            setStatus(QStringLiteral("Open failed: ") + *refusal);
            return;
        }
        setStatus(QStringLiteral("Opened clipboard file."));
        return;
    }
    }
}

// While the capture is being read, waitForReading is given a lambda that repeats this same call
// with the same item and callback, and this call returns at once. A capture with a redacted
// hand-out yields that quick-action image in place of the file. A null image in either case
// reports false with the sentence that matches the reference's state.
void CaptureStore::copyToClipboard(const CaptureItem &item, std::function<void(bool copied)> copied)
{
    if (waitForReading(item.url, QStringLiteral("Copy"),
                       [this, item, copied] { copyToClipboard(item, copied); }))
        return;
    const QuickActionImageReferencePtr redacted = redactedHandOut(item.url);
    const QImage image = redacted ? quickActionImage(redacted) : loadImage(item.url);
    if (image.isNull()) {
        reportCopy(copied, false, unavailableHandOutText(redacted));
        return;
    }
    const bool taken = copyToClipboard(image);
    reportCopy(copied, taken,
               taken ? QStringLiteral("Copied ") + rawValue(item.mode).toLower() + QStringLiteral(" capture.")
                     : copyFailedText());
}

void CaptureStore::copyToClipboard(const QuickCapturePreviewItem &item, std::function<void(bool copied)> copied)
{
    // The quick-action image while the entry is on the shelf, else the
    // capture file; a redacted capture's redacted picture only.
    if (waitForReading(item.fileURL, QStringLiteral("Copy"),
                       [this, item, copied] { copyToClipboard(item, copied); }))
        return;
    // quickPreviewImage makes the choice described above. A null result is reported with
    // quickPreviewReference's state, so the sentence says why the picture is missing.
    const QImage image = quickPreviewImage(item);
    if (image.isNull()) {
        reportCopy(copied, false, unavailableHandOutText(quickPreviewReference(item)));
        return;
    }
    const bool taken = copyToClipboard(image);
    reportCopy(copied, taken, taken ? QStringLiteral("Copied recent capture.") : copyFailedText());
}

// Each branch sets taken, the success sentence and the noun used in the failure sentence. A
// missing pasteboard counts as a refusal, not a crash. Images and text go to the pasteboard as
// they are. Files go as a one-entry URL list, unless the listed capture has a redacted hand-out.
void CaptureStore::copyToClipboard(const ClipboardHistoryItem &item, std::function<void(bool copied)> copied)
{
    Pasteboard *pasteboard = m_services.pasteboard;
    bool taken = false;
    QString done;
    QString what;
    switch (item.payload.kind) {
    case ClipboardHistoryPayload::Kind::image:
        taken = pasteboard && pasteboard->writeImage(item.payload.image);
        done = QStringLiteral("Copied clipboard image.");
        what = QStringLiteral("image");
        break;
    case ClipboardHistoryPayload::Kind::text:
        // The text as it was copied, leading and trailing spaces included.
        taken = pasteboard && pasteboard->writeText(item.payload.text);
        done = QStringLiteral("Copied clipboard text.");
        what = QStringLiteral("text");
        break;
    case ClipboardHistoryPayload::Kind::file: {
        // A capture file of ours that is being read or was redacted is
        // never handed out itself: its redacted picture goes instead.
        const QUrl listed = listedCaptureURL(item.payload.file);
        // The wait is checked on the listed URL, the name the capture lists use, not the raw file
        // URL. The retry repeats this whole call with the same item.
        if (waitForReading(listed, QStringLiteral("Copy"), [this, item, copied] { copyToClipboard(item, copied); }))
            return;
        done = QStringLiteral("Copied clipboard file.");
        // A redacted picture is copied as an image and reports through its own sentences. It
        // returns before the shared report below, whose failure sentence would name a file.
        if (const QuickActionImageReferencePtr redacted = redactedHandOut(listed)) {
            const QImage image = quickActionImage(redacted);
            if (image.isNull()) {
                reportCopy(copied, false, unavailableHandOutText(redacted));
                return;
            }
            taken = copyToClipboard(image);
            reportCopy(copied, taken, taken ? done : copyFailedText());
            return;
        }
        taken = pasteboard && pasteboard->writeUrls({item.payload.file});
        what = QStringLiteral("file");
        break;
    }
    }
    // On X11 another program can refuse our write; that is told, never shown as done.
    reportCopy(copied, taken,
               taken ? done : QStringLiteral("Copy failed: The clipboard did not accept the ") + what + QLatin1Char('.'));
}

// copied may be empty, and then only the status is set. When it is set, it receives taken, so the
// caller knows whether the clipboard kept the data.
void CaptureStore::reportCopy(const std::function<void(bool copied)> &copied, bool taken, const QString &sentence)
{
    // The sentence first: whoever asked reads it when told of a refusal.
    setStatus(sentence);
    if (copied)
        copied(taken);
}

// The list is edited on a copy and handed to setHistory. Every entry with the item's id is
// dropped. An id not in the list leaves the history as it was, but the status still reports a
// removal.
void CaptureStore::removeFromHistory(const CaptureItem &item)
{
    QList<CaptureItem> remaining = m_history;
    remaining.removeIf([&item](const CaptureItem &entry) { return entry.id == item.id; });
    setHistory(remaining);
    if (m_currentURL == item.url) {
        // The editor empties; its file stays on disk, and the inset colour stays.
        ++m_currentCaptureSerial;
        m_currentIsFilePicture = false;
        setCurrentImage(Picture());
        setCurrentURL(QUrl());
    }
    setStatus(QStringLiteral("Removed capture from history."));
}

// With a monitor running, its list is the source: removing the item there raises itemsChanged,
// which rebuilds the shown list through the connection made in startClipboardHistoryMonitoring.
// Without a monitor, the shown list is edited directly.
void CaptureStore::removeFromClipboardHistory(const ClipboardHistoryItem &item)
{
    if (m_clipboardMonitor) {
        m_clipboardMonitor->remove(item.id);
    } else {
        QList<ClipboardHistoryItem> remaining = m_clipboardHistory;
        remaining.removeIf([&item](const ClipboardHistoryItem &entry) { return entry.id == item.id; });
        setClipboardHistory(remaining);
    }
    setStatus(QStringLiteral("Removed clipboard item."));
}

// The entry's quick-action image is dropped along with the entry. When the last entry goes and a
// shelf controller exists, the shelf is dismissed.
void CaptureStore::removeFromQuickPreviews(const QuickCapturePreviewItem &item)
{
    m_quickPreviewActionImages.remove(item.id);
    QList<QuickCapturePreviewItem> remaining = m_quickPreviewItems;
    remaining.removeIf([&item](const QuickCapturePreviewItem &entry) { return entry.id == item.id; });
    setQuickPreviewItems(remaining);
    if (m_quickPreviewItems.isEmpty() && m_dynamicQuickShelfController)
        m_dynamicQuickShelfController->dismiss(true, nullptr);
    setStatus(QStringLiteral("Removed recent preview."));
}

// Takes the list by value and returns the edited copy. Only file entries whose listed capture has
// a hand-out reference that is being read, redacted or unchecked are changed. Their preview
// becomes the thumbnail of the history capture with that URL, or a null image if no capture has
// it. For example, a clipboard file naming a capture still being read shows that capture's history
// thumbnail instead of its own picture.
QList<ClipboardHistoryItem> CaptureStore::shownClipboardHistory(QList<ClipboardHistoryItem> items) const
{
    for (ClipboardHistoryItem &item : items) {
        if (item.payload.kind != ClipboardHistoryPayload::Kind::file)
            continue;
        const QUrl listed = listedCaptureURL(item.payload.file);
        const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(listed);
        if (!reference || (!reference->isBeingRead() && !reference->isRedacted() && !isUnchecked(reference)))
            continue;
        const auto entry = std::find_if(m_history.cbegin(), m_history.cend(),
                                        [&listed](const CaptureItem &capture) { return capture.url == listed; });
        item.preview = entry == m_history.cend() ? QImage() : entry->thumbnail;
    }
    return items;
}

// Recomputes the shown list and calls setClipboardHistory only when the size differs, or when ids
// or preview cache keys differ at the same position. An unchanged result then causes no update.
// For example, the same three ids with one preview swapped for a thumbnail change that preview's
// cacheKey, so the list is set.
void CaptureStore::refreshShownClipboardHistory()
{
    if (!m_clipboardMonitor)
        return;
    const QList<ClipboardHistoryItem> shown = shownClipboardHistory(m_clipboardMonitor->items());
    const bool same = shown.size() == m_clipboardHistory.size()
        && std::equal(shown.cbegin(), shown.cend(), m_clipboardHistory.cbegin(),
                      [](const ClipboardHistoryItem &a, const ClipboardHistoryItem &b) {
                          return a.id == b.id && a.preview.cacheKey() == b.preview.cacheKey();
                      });
    if (!same)
        setClipboardHistory(shown);
}
