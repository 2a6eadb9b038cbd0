#pragma once

#include "model/ClipboardHistoryItem.h"
#include "platform/Pasteboard.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class Scheduler;

// A short history of what was copied anywhere on the system: images, texts and
// copied files, newest first, at most 40 entries, in memory only. The
// clipboard's change count is compared every 750 ms and its content read once
// per change. Main thread only.
//
// Its memory stays bounded: a text over maximumTextBytes (as UTF-8) or an
// image over maximumImageBytes (as decoded pixels) makes no entry, and the
// oldest entries go while all of them together hold more than
// maximumTotalBytes.
class ClipboardHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int maximumItems = 40;
    static constexpr int pollIntervalMs = 750;
    static constexpr int previewWidth = 320;
    static constexpr qint64 maximumTextBytes = 16ll << 20;
    static constexpr qint64 maximumImageBytes = 64ll << 20;
    static constexpr qint64 maximumTotalBytes = 256ll << 20;

    ClipboardHistory(Pasteboard &pasteboard, Scheduler &scheduler, QObject *parent = nullptr);

    const QList<ClipboardHistoryItem> &items() const { return m_items; }

    // Reads what the clipboard holds now (whatever its count), then polls
    // every 750 ms. Calling it again replaces the running poll.
    void start();
    // One poll: unless forced, nothing happens while the count is unchanged.
    void poll(bool force = false);
    // Removes every entry with this id.
    void remove(const QUuid &id);

    // The entry an offer makes, or nothing: an image; else the first URL when
    // it names a local regular file; else a text that is not blank. Offers
    // marked by a password manager make nothing, and neither does an image
    // or a text over its limit.
    static std::optional<ClipboardHistoryItem> itemFrom(const PasteboardContent &content);
    // The memory an entry holds: its payload and its preview, in bytes.
    static qint64 bytesHeld(const ClipboardHistoryItem &item);
    // Same kind and the same content: images by their previews' pixels, texts
    // as copied, files by their URLs.
    static bool matches(const ClipboardHistoryItem &a, const ClipboardHistoryItem &b);
    // The 320 × 240 card that stands for a text or a non-image file.
    static QImage textPreview(const QString &title, const QString &subtitle);
    // The image of a file, or a null image when it is missing, not a regular
    // file or not an image.
    static QImage loadImage(const QString &path);
    // An image not wider than `width`: itself when it is not wider, else
    // scaled down with its aspect kept (sides rounded half away from zero, at least 1).
    static QImage reduced(const QImage &image, int width);

signals:
    // Before and after every change of items().
    void willChange();
    void itemsChanged();

private:
    void scheduleTick();

    Pasteboard &m_pasteboard;
    Scheduler &m_scheduler;
    QList<ClipboardHistoryItem> m_items;
    int m_lastChangeCount = 0;
    quint64 m_tick = 0;
    bool m_ticking = false;
};
