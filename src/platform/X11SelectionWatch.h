#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

#include <cstdint>

// Follows the owner of one X selection of the program's screen (the
// compositing manager's "_NET_WM_CM_S<n>", the tray's "_NET_SYSTEM_TRAY_S<n>")
// through XFixes selection notifications on Qt's own connection (a native
// event filter), so it never polls.
//
// start() begins watching and reads the owner once; every later change is
// announced: a new owner (also one that replaces another) and an owner gone
// (its window destroyed, its client closed).
//
// Without an X server (the offscreen platform) or without XFixes, isOwned()
// stays false and nothing is watched.
class X11SelectionWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // `prefix` is the selection's name before the screen number: "_NET_WM_CM_".
    explicit X11SelectionWatch(const QByteArray &prefix, QObject *parent = nullptr);
    ~X11SelectionWatch() override;

    // Begins watching; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }
    bool isOwned() const { return m_owned; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // The selection has an owner now (a new one, maybe replacing another),
    // or has none any more.
    void ownerChanged(bool owned);

private:
    QByteArray m_prefix;
    bool m_started = false;
    bool m_owned = false;
    bool m_watching = false;
    std::uint32_t m_selection = 0;
    std::uint8_t m_xfixesEventBase = 0;
};
