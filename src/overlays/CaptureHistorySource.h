#pragma once

#include "model/CaptureItem.h"
#include "model/ClipboardHistoryItem.h"
#include "model/QuickCapturePreviewItem.h"

#include <QList>
#include <QObject>

#include <functional>

class CaptureStore;

// What the capture-history overlay reads and does through the capture store:
// the three lists (newest first) and the restore, copy and remove of each
// kind of entry. Each operation reports its outcome in the store's status
// line. listsChanged() fires after any of the three lists changed.
class CaptureHistorySource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<CaptureItem> history() const = 0;
    virtual QList<QuickCapturePreviewItem> quickPreviewItems() const = 0;
    virtual QList<ClipboardHistoryItem> clipboardHistory() const = 0;

    virtual void restore(const CaptureItem &item) = 0;
    virtual void restore(const QuickCapturePreviewItem &item) = 0;
    virtual void restore(const ClipboardHistoryItem &item) = 0;
    virtual void copyToClipboard(const CaptureItem &item) = 0;
    virtual void copyToClipboard(const QuickCapturePreviewItem &item) = 0;
    virtual void copyToClipboard(const ClipboardHistoryItem &item) = 0;
    // The copy above that tells `copied` (once, maybe later: a capture that
    // is still being read for sensitive text waits) whether the clipboard
    // took the entry; status() then says why not. By default: at once.
    virtual void copyReporting(const CaptureItem &item, std::function<void(bool copied)> copied)
    {
        copyToClipboard(item);
        copied(true);
    }
    virtual void copyReporting(const QuickCapturePreviewItem &item, std::function<void(bool copied)> copied)
    {
        copyToClipboard(item);
        copied(true);
    }
    virtual void copyReporting(const ClipboardHistoryItem &item, std::function<void(bool copied)> copied)
    {
        copyToClipboard(item);
        copied(true);
    }
    // The store's status line: the outcome of the last operation.
    virtual QString status() const { return QString(); }
    virtual void removeFromHistory(const CaptureItem &item) = 0;
    virtual void removeFromQuickPreviews(const QuickCapturePreviewItem &item) = 0;
    virtual void removeFromClipboardHistory(const ClipboardHistoryItem &item) = 0;
    // The file a drag-out of the entry carries; empty refuses the drag (and
    // the source says why). By default the entry's own file.
    virtual QUrl dragFile(const CaptureItem &item) { return item.url; }
    virtual QUrl dragFile(const QuickCapturePreviewItem &item) { return item.fileURL; }
    // A file entry's file; empty for an entry that is no file.
    virtual QUrl dragFile(const ClipboardHistoryItem &item)
    {
        return item.payload.kind == ClipboardHistoryPayload::Kind::file ? item.payload.file : QUrl();
    }

    // Why the entries of `file` show no picture (it is being, or could not
    // be, checked for sensitive text, and what to do then); empty when they
    // have one.
    virtual QString placeholderText(const QUrl &file) const
    {
        Q_UNUSED(file)
        return QString();
    }
    // The same in a few words, for a carousel card. By default the whole text.
    virtual QString placeholderCaption(const QUrl &file) const { return placeholderText(file); }

signals:
    void listsChanged();
    void statusChanged();
    // A copy or drag made here waits for the check for sensitive text or
    // was refused (`text` says so), or such a wait ended (`text`: how).
    void handOutHeld(const QString &text);
};
