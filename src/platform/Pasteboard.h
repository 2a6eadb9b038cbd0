#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// What the clipboard offers at one moment.
struct PasteboardContent
{
    // Null when no image is offered.
    QImage image;
    QList<QUrl> urls;
    // Empty when no text is offered.
    QString text;
    // The owner marked the offer as a secret (password managers set the
    // "x-kde-passwordManagerHint" type): it must not be kept anywhere.
    bool passwordManagerHint = false;
    // The offer was larger than the reader's limits and was not read:
    // nothing else is set.
    bool overLimit = false;
};

// How much of another program's offer a reader takes in. An offer over a
// limit is refused before its data is read whenever its size is known up
// front, and otherwise as soon as the data passes the limit.
struct PasteboardLimits
{
    // A text or a URI list, in bytes as transferred (UTF-8).
    qint64 textBytes = 16ll << 20;
    // An image's pixels once decoded, at 4 bytes a pixel.
    qint64 imageBytes = 64ll << 20;
};

// The system clipboard (the X11 CLIPBOARD selection, not the primary
// selection).
//
// Reading follows the clipboard: follow() hands over what it holds, then
// every later offer, ours or another program's, once per change, always on
// the main thread. On X11 another program's offer is a round trip to that
// program, which may answer late, never, or with hundreds of megabytes: the
// real pasteboard reads it away from the main thread and delivers it later.
//
// Every write replaces the whole content and says whether the clipboard took
// it. On X11 a write can be refused: another client that took ownership with a
// newer timestamp keeps it, and the data never reaches anyone.
class Pasteboard
{
public:
    using Receiver = std::function<void(const PasteboardContent &)>;

    virtual ~Pasteboard() = default;

    // Starts following the clipboard: `receiver` gets the current offer (when
    // there is one), then each new offer, until `guard` is destroyed. A later
    // call replaces the receiver and reads the current offer again. An offer
    // marked by a password manager comes back with only that mark, one over
    // `limits` with only overLimit set.
    virtual void follow(QObject *guard, const PasteboardLimits &limits, Receiver receiver) = 0;

    virtual bool writeImage(const QImage &image) = 0;
    virtual bool writeText(const QString &text) = 0;
    virtual bool writeUrls(const QList<QUrl> &urls) = 0;
};
