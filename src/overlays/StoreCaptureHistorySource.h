/*
 * Declares the store-backed history source, with one override for each read, action and drag of
 * the CaptureHistorySource interface. The per-item calls come in overloads for captures, quick
 * previews and clipboard entries. It holds the store only through a guarded pointer.
 */
#pragma once

#include "overlays/CaptureHistorySource.h"

#include <QPointer>

// The capture-history overlay's view of the real capture store. The store
// must outlive it (a store already gone reads as empty and does nothing).
class StoreCaptureHistorySource : public CaptureHistorySource
{
    Q_OBJECT

public:
    // store may be null; the constructor then connects nothing and the object reads as empty. The
    // store is not owned.
    explicit StoreCaptureHistorySource(CaptureStore *store, QObject *parent = nullptr);

    QList<CaptureItem> history() const override;
    QList<QuickCapturePreviewItem> quickPreviewItems() const override;
    QList<ClipboardHistoryItem> clipboardHistory() const override;

    void restore(const CaptureItem &item) override;
    void restore(const QuickCapturePreviewItem &item) override;
    void restore(const ClipboardHistoryItem &item) override;
    void copyToClipboard(const CaptureItem &item) override;
    void copyToClipboard(const QuickCapturePreviewItem &item) override;
    void copyToClipboard(const ClipboardHistoryItem &item) override;
    void copyReporting(const CaptureItem &item, std::function<void(bool copied)> copied) override;
    void copyReporting(const QuickCapturePreviewItem &item, std::function<void(bool copied)> copied) override;
    void copyReporting(const ClipboardHistoryItem &item, std::function<void(bool copied)> copied) override;
    QString status() const override;
    void removeFromHistory(const CaptureItem &item) override;
    void removeFromQuickPreviews(const QuickCapturePreviewItem &item) override;
    void removeFromClipboardHistory(const ClipboardHistoryItem &item) override;
    QUrl dragFile(const CaptureItem &item) override;
    QUrl dragFile(const QuickCapturePreviewItem &item) override;
    QUrl dragFile(const ClipboardHistoryItem &item) override;
    QString placeholderText(const QUrl &file) const override;
    QString placeholderCaption(const QUrl &file) const override;

private:
    // QPointer clears itself when the store is destroyed, and each null check in the
    // implementation relies on that. It neither owns the store nor keeps it alive.
    QPointer<CaptureStore> m_store;
};
