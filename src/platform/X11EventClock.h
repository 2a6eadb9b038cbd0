#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

class QWindow;

// Keeps Qt's X11 event clock from staying ahead of the X server's.
//
// Qt takes the time of each event it handles as the present (its clock only
// moves forward) and stamps its claims on the clipboard and its drags with
// it. The time of a selection request is the requesting program's own,
// though, and the server passes it on unchecked: a file manager that asks for
// a dragged file with the wall clock's seconds (libfm does) moves Qt's clock
// days ahead of the server's milliseconds. From then on the server ignores
// every claim on the clipboard (its time lies in the future), and each copy
// fails until the program ends.
//
// The clock follows the events Qt handles and notes the latest time the
// server itself stamped. A selection request later than that may have moved
// Qt's clock ahead: once no mouse button is held (during a drag such a
// program finds the dragged data only by the time it moved Qt's clock to),
// two property notifications sent to a window of our own take Qt's clock
// round its 32-bit range, half of it at a time, back to the server's time.
// An untouched clock ignores them (Qt's clock moves only forward), so a
// request that only looked early costs nothing.
//
// Without an X server (the offscreen platform) it watches nothing.
class X11EventClock : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11EventClock(QObject *parent = nullptr);
    ~X11EventClock() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // Whether `time` lies after `reference` on the server's clock, which
    // wraps around after 2^32 milliseconds.
    static bool isLater(std::uint32_t time, std::uint32_t reference)
    {
        return static_cast<std::int32_t>(time - reference) > 0;
    }

private:
    void noteServerTime(std::uint32_t time);
    void bringBack();

    bool m_watching = false;
    // The XInput extension's major opcode (its events carry the pointer's
    // times), 0 without it.
    std::uint8_t m_inputOpcode = 0;
    // The latest time the server stamped an event with; 0 before the first.
    std::uint32_t m_serverTime = 0;
    // Checks again while a mouse button is held.
    QTimer m_wait;
    // A window that is never shown, to send the corrections to.
    std::unique_ptr<QWindow> m_window;
};
