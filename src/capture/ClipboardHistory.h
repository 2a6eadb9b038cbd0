#pragma once

#include "model/ClipboardHistoryItem.h"
#include "platform/Pasteboard.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QUuid>

#include <optional>

// A short history of what was copied anywhere on the system: images, texts and
// copied files, newest first, at most 40 entries, in memory only. It follows
// the clipboard: the pasteboard hands over each new offer once, as it comes
// (nothing polls). Main thread only; an entry that needs a picture reduced (a
// copied image wider than its preview, or a copied image file, which is read
// first) is made on a pool thread, and the offers that come after it wait for
// it, so entries keep the order of the copies.
//
// Its memory stays bounded: a text over maximumTextBytes (as UTF-8) or an
// image over maximumImageBytes (as decoded pixels) makes no entry (the
// pasteboard refuses such an offer of another program without reading it
// whole), and the oldest entries go while all of them together hold more than
// maximumTotalBytes.
class ClipboardHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int maximumItems = 40;
    static constexpr int previewWidth = 320;
    static constexpr qint64 maximumTextBytes = 16ll << 20;
    static constexpr qint64 maximumImageBytes = 64ll << 20;
    static constexpr qint64 maximumTotalBytes = 256ll << 20;

    explicit ClipboardHistory(Pasteboard &pasteboard, QObject *parent = nullptr);

    const QList<ClipboardHistoryItem> &items() const { return m_items; }

    // Takes what the clipboard holds now, then every new offer. Calling it
    // again reads the clipboard again; offers still arrive once each.
    void start();
    // One offer: at most one new entry, none when it matches the newest.
    // Made at once, or once its picture has been read and reduced.
    void take(const PasteboardContent &content);
    // The limits of an entry, as the pasteboard applies them to a read.
    static PasteboardLimits limits();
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
    void takeWaiting();
    void add(const std::optional<ClipboardHistoryItem> &item);

    Pasteboard &m_pasteboard;
    QList<ClipboardHistoryItem> m_items;
    QQueue<PasteboardContent> m_waiting;
    bool m_building = false;
};
