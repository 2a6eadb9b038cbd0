#pragma once

#include "platform/Pasteboard.h"

#include <QObject>
#include <QPointer>

class QClipboard;
class QMimeData;
class X11ClipboardReader;
class X11EventClock;

// The pasteboard over QClipboard's Clipboard mode (changes of the primary
// selection do not count). The clipboard's data lives in this process: when
// it ends, Qt's xcb plugin hands it to a running clipboard manager, if there
// is one.
//
// A copied image's PNG, the type programs paste, is made on another thread
// as it is copied, not on the main thread when a program asks for it.
//
// Writes go through QClipboard; on X11 an X11EventClock keeps the time Qt
// stamps its claims with from being left ahead of the server's by another
// program's request. Reading follows the clipboard: on X11 an
// X11ClipboardReader reads other programs' offers on its own thread, and an
// offer of this program (a copy of ours, or of one of its text fields) is
// taken from QClipboard, where it is in memory. Elsewhere (the offscreen
// platform) every change is announced by QClipboard and read from it.
class QtPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT

public:
    explicit QtPasteboard(QClipboard *clipboard, QObject *parent = nullptr);
    ~QtPasteboard() override;

    void follow(QObject *guard, const PasteboardLimits &limits, Receiver receiver) override;

    bool writeImage(const QImage &image) override;
    bool writeText(const QString &text) override;
    bool writeUrls(const QList<QUrl> &urls) override;

    // The type password managers add to an offer that holds a secret.
    static QString passwordManagerHintType();

private:
    // Hands data over to the clipboard and checks that we own it afterwards:
    // Qt reports a refused ownership only as a warning, but then mimeData()
    // is no longer the object we set.
    bool write(QMimeData *data);
    // Delivers the clipboard's content when it is this program's own.
    void readOwn();
    void deliver(const PasteboardContent &content);

    QClipboard *m_clipboard;
    X11ClipboardReader *m_reader = nullptr;
    X11EventClock *m_clock = nullptr;
    bool m_following = false;
    QPointer<QObject> m_guard;
    Receiver m_receiver;
};
