#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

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
};

// The read side of the system clipboard (the CLIPBOARD selection; the
// primary selection is ignored). changeCount() is cheap and moves once for
// every new offer, ours or another program's; read() asks the owner for its
// data, a round trip to another client, so callers read once per change.
class PasteboardReader
{
public:
    virtual ~PasteboardReader() = default;
    virtual quint64 changeCount() const = 0;
    virtual PasteboardContent read() const = 0;
};
