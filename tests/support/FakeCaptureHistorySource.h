#pragma once

#include "overlays/CaptureHistorySource.h"

#include <QHash>
#include <QStringList>

// The history overlay's store seam with lists a test sets and a log of the
// operations called ("restore capture <title>", "copy clip <title>", …).
// Removals take the entry out of its list, as the store does.
class FakeCaptureHistorySource : public CaptureHistorySource
{
public:
    QList<CaptureItem> historyList;
    QList<QuickCapturePreviewItem> quickList;
    QList<ClipboardHistoryItem> clipboardList;
    QStringList calls;
    // What a drag-out of an entry with this file carries instead of the
    // file itself (empty: the drag is refused).
    QHash<QUrl, QUrl> dragAnswers;
    // Why the entries of a file show no picture, in full and in a few words.
    QHash<QUrl, QString> placeholders;
    QHash<QUrl, QString> captions;

    void changed() { emit listsChanged(); }

    QList<CaptureItem> history() const override { return historyList; }
    QList<QuickCapturePreviewItem> quickPreviewItems() const override { return quickList; }
    QList<ClipboardHistoryItem> clipboardHistory() const override { return clipboardList; }

    void restore(const CaptureItem &item) override { calls << "restore capture " + item.title; }
    void restore(const QuickCapturePreviewItem &item) override { calls << "restore quick " + item.fileURL.fileName(); }
    void restore(const ClipboardHistoryItem &item) override { calls << "restore clip " + item.title; }
    void copyToClipboard(const CaptureItem &item) override { calls << "copy capture " + item.title; }
    void copyToClipboard(const QuickCapturePreviewItem &item) override
    {
        calls << "copy quick " + item.fileURL.fileName();
    }
    void copyToClipboard(const ClipboardHistoryItem &item) override { calls << "copy clip " + item.title; }
    QString placeholderText(const QUrl &file) const override { return placeholders.value(file); }
    QString placeholderCaption(const QUrl &file) const override { return captions.value(file); }
    QUrl dragFile(const CaptureItem &item) override { return dragAnswers.value(item.url, item.url); }
    QUrl dragFile(const QuickCapturePreviewItem &item) override
    {
        return dragAnswers.value(item.fileURL, item.fileURL);
    }
    void removeFromHistory(const CaptureItem &item) override
    {
        calls << "remove capture " + item.title;
        historyList.removeIf([&](const CaptureItem &e) { return e.id == item.id; });
        emit listsChanged();
    }
    void removeFromQuickPreviews(const QuickCapturePreviewItem &item) override
    {
        calls << "remove quick " + item.fileURL.fileName();
        quickList.removeIf([&](const QuickCapturePreviewItem &e) { return e.id == item.id; });
        emit listsChanged();
    }
    void removeFromClipboardHistory(const ClipboardHistoryItem &item) override
    {
        calls << "remove clip " + item.title;
        clipboardList.removeIf([&](const ClipboardHistoryItem &e) { return e.id == item.id; });
        emit listsChanged();
    }

    // A capture titled title saved as file, dated minutesAgo before a fixed moment.
    static CaptureItem capture(const QString &title, CaptureMode mode, const QString &file, int minutesAgo)
    {
        return CaptureItem(title, QUrl::fromLocalFile("/captures/" + file), base().addSecs(-60 * minutesAgo),
                           picture(Qt::darkCyan), mode);
    }
    static QuickCapturePreviewItem quick(const QString &file, int minutesAgo)
    {
        return QuickCapturePreviewItem(picture(Qt::darkMagenta), QUrl::fromLocalFile("/captures/" + file),
                                       base().addSecs(-60 * minutesAgo));
    }
    static ClipboardHistoryItem clip(const QString &title, int minutesAgo,
                                     const ClipboardHistoryPayload &payload = ClipboardHistoryPayload::fromText("t"))
    {
        return ClipboardHistoryItem(title, base().addSecs(-60 * minutesAgo), picture(Qt::darkYellow), payload);
    }
    static QDateTime base() { return QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC); }
    static QImage picture(Qt::GlobalColor color)
    {
        QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    }
};
