/*
 * Forwards every history-source call to the capture store it was given and relays the store's
 * change signals as its own. Lists, status, drag files and placeholder strings come straight from
 * the store, while restores, copies and removals go to it. m_store is a QPointer, so if no store
 * was given or the store has since been destroyed, every read returns an empty list, string or URL
 * and every action does nothing.
 */
#include "overlays/StoreCaptureHistorySource.h"

#include "capture/CaptureStore.h"

StoreCaptureHistorySource::StoreCaptureHistorySource(CaptureStore *store, QObject *parent)
    : CaptureHistorySource(parent), m_store(store)
{
    // With no store there is nothing to listen to, and the getters below then return empty values.
    if (!store)
        return;
    // Four separate store signals (history, quick previews, clipboard history, placeholders) all
    // map onto the one listsChanged, so a listener must reread every list on any of them.
    connect(store, &CaptureStore::historyChanged, this, &CaptureHistorySource::listsChanged);
    connect(store, &CaptureStore::quickPreviewItemsChanged, this, &CaptureHistorySource::listsChanged);
    connect(store, &CaptureStore::clipboardHistoryChanged, this, &CaptureHistorySource::listsChanged);
    // Status and hand-out notices pass through one to one.
    connect(store, &CaptureStore::statusChanged, this, &CaptureHistorySource::statusChanged);
    connect(store, &CaptureStore::placeholdersChanged, this, &CaptureHistorySource::listsChanged);
    connect(store, &CaptureStore::handOutHeld, this, &CaptureHistorySource::handOutHeld);
}

QList<CaptureItem> StoreCaptureHistorySource::history() const
{
    return m_store ? m_store->history() : QList<CaptureItem>();
}

QList<QuickCapturePreviewItem> StoreCaptureHistorySource::quickPreviewItems() const
{
    return m_store ? m_store->quickPreviewItems() : QList<QuickCapturePreviewItem>();
}

QList<ClipboardHistoryItem> StoreCaptureHistorySource::clipboardHistory() const
{
    return m_store ? m_store->clipboardHistory() : QList<ClipboardHistoryItem>();
}

// Without a store, restore, copy and remove calls are dropped silently, and the caller gets no
// sign that nothing happened.
void StoreCaptureHistorySource::restore(const CaptureItem &item)
{
    if (m_store)
        m_store->restore(item);
}

void StoreCaptureHistorySource::restore(const QuickCapturePreviewItem &item)
{
    if (m_store)
        m_store->restore(item);
}

void StoreCaptureHistorySource::restore(const ClipboardHistoryItem &item)
{
    if (m_store)
        m_store->restore(item);
}

void StoreCaptureHistorySource::copyToClipboard(const CaptureItem &item)
{
    if (m_store)
        m_store->copyToClipboard(item);
}

void StoreCaptureHistorySource::copyToClipboard(const QuickCapturePreviewItem &item)
{
    if (m_store)
        m_store->copyToClipboard(item);
}

void StoreCaptureHistorySource::copyToClipboard(const ClipboardHistoryItem &item)
{
    if (m_store)
        m_store->copyToClipboard(item);
}

// Unlike copyToClipboard, this hands the callback to the store's reporting overload. Without a
// store the callback is never invoked.
void StoreCaptureHistorySource::copyReporting(const CaptureItem &item, std::function<void(bool copied)> copied)
{
    if (m_store)
        m_store->copyToClipboard(item, std::move(copied));
}

void StoreCaptureHistorySource::copyReporting(const QuickCapturePreviewItem &item,
                                              std::function<void(bool copied)> copied)
{
    if (m_store)
        m_store->copyToClipboard(item, std::move(copied));
}

void StoreCaptureHistorySource::copyReporting(const ClipboardHistoryItem &item,
                                              std::function<void(bool copied)> copied)
{
    if (m_store)
        m_store->copyToClipboard(item, std::move(copied));
}

QString StoreCaptureHistorySource::status() const
{
    return m_store ? m_store->status() : QString();
}

void StoreCaptureHistorySource::removeFromHistory(const CaptureItem &item)
{
    if (m_store)
        m_store->removeFromHistory(item);
}

void StoreCaptureHistorySource::removeFromQuickPreviews(const QuickCapturePreviewItem &item)
{
    if (m_store)
        m_store->removeFromQuickPreviews(item);
}

void StoreCaptureHistorySource::removeFromClipboardHistory(const ClipboardHistoryItem &item)
{
    if (m_store)
        m_store->removeFromClipboardHistory(item);
}

// An empty QUrl comes back once the store is gone.
QUrl StoreCaptureHistorySource::dragFile(const CaptureItem &item)
{
    return m_store ? m_store->dragFile(item) : QUrl();
}

QUrl StoreCaptureHistorySource::dragFile(const QuickCapturePreviewItem &item)
{
    return m_store ? m_store->dragFile(item) : QUrl();
}

QUrl StoreCaptureHistorySource::dragFile(const ClipboardHistoryItem &item)
{
    return m_store ? m_store->dragFile(item) : QUrl();
}

// Placeholder strings are looked up in the store by file URL; they are empty when there is no
// store.
QString StoreCaptureHistorySource::placeholderText(const QUrl &file) const
{
    return m_store ? m_store->placeholderText(file) : QString();
}

QString StoreCaptureHistorySource::placeholderCaption(const QUrl &file) const
{
    return m_store ? m_store->placeholderCaption(file) : QString();
}
