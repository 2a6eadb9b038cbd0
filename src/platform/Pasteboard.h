#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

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

    virtual bool writeImage(const QImage &image) = 0;
    virtual bool writeText(const QString &text) = 0;
    virtual bool writeUrls(const QList<QUrl> &urls) = 0;
};
