#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QObject>

#include <memory>

// Reads what other programs put on the X11 clipboard, on a thread and an X
// connection of its own, so that no owner can hold up the main thread: not
// one that never answers, nor one that offers hundreds of megabytes.
//
// It follows the CLIPBOARD selection's owner through XFixes selection
// notifications; nothing polls, and while the clipboard does not change its
// thread sleeps in poll() without a timeout. For each new owner it asks for
// the offer's TARGETS, then converts what the history keeps: an image (PNG
// first, else another type Qt decodes), or else the URI list and the text.
// An offer marked "x-kde-passwordManagerHint" comes back with only that mark,
// before anything else is read.
//
// Every wait for the owner ends after waitLimitMs without a sign of an answer
// (an owner still writing its answer into the property is answering), and a
// whole read after readLimitMs; a new owner ends the read under way. A
// transfer over the limits is refused from the size it announces (the
// property's length, or an INCR transfer's lower bound) and otherwise stopped
// as soon as it passes them; an image whose header announces more pixels than
// allowed is never decoded. A refused INCR transfer is left unstarted: its
// property is not deleted, the requestor window goes, and the owner sends
// nothing more.
//
// An owner window made by `own` (the program's own X connection: Qt's) is not
// asked: its content is in this process, and ownOffer() says so instead.
//
// Results arrive queued on the thread that made the reader (the main thread).
// The reader's thread is named "vx-clipboard".
class X11ClipboardReader : public QObject
{
    Q_OBJECT

public:
    // The resource ids of one X client: ids with id & ~mask == base.
    struct Client
    {
        quint32 base = 0;
        quint32 mask = 0;
        bool owns(quint32 window) const { return mask != 0 && (window & ~mask) == base; }
    };

    // Generous: a new owner ends a wait at once, and an owner that answers
    // with one large property shows no sign of it until the X server has
    // taken all of it, which a busy machine can make take seconds.
    static constexpr int waitLimitMs = 10000;
    static constexpr int readLimitMs = 30000;

    // displayName: the X display to open (empty: $DISPLAY). The connection
    // is opened on the reader's thread, when follow() first starts it.
    explicit X11ClipboardReader(Client own, QByteArray displayName = {}, QObject *parent = nullptr);
    // Stops the thread: a read under way is dropped.
    ~X11ClipboardReader() override;

    // Starts following (the first call starts the thread) and reads the
    // current offer again with these limits.
    void follow(const PasteboardLimits &limits);

    // The resource ids of the X client behind `connection` (an xcb_connection_t).
    static Client clientOf(void *connection);

signals:
    // Another program's offer.
    void offered(const PasteboardContent &content);
    // The clipboard's owner is a window of the program's own connection.
    void ownOffer();

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};
