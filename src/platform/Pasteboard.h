#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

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

// The system clipboard (the X11 CLIPBOARD selection, not the primary
// selection). The change count moves whenever the clipboard's content changes,
// by this program or by another one, so a poll can tell cheaply whether
// anything needs reading.
//
// Every write replaces the whole content and says whether the clipboard took
// it. On X11 a write can be refused: another client that took ownership with a
// newer timestamp keeps it, and the data never reaches anyone.
class Pasteboard
{
public:
    virtual ~Pasteboard() = default;

    virtual int changeCount() const = 0;

    // What the clipboard holds now. On X11 this asks the owning program for
    // its data, a round trip to another client: read once per change. An
    // offer marked by a password manager comes back with only that mark.
    virtual PasteboardContent read() const = 0;

    virtual bool writeImage(const QImage &image) = 0;
    virtual bool writeText(const QString &text) = 0;
    virtual bool writeUrls(const QList<QUrl> &urls) = 0;
};
