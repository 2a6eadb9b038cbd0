#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class CaptureStore;
class NotificationHub;
class QWindow;

// Keeps the program's own windows (the editor, Settings) from being left
// under the shelf that hangs from a notched screen's top edge. When one of
// them is opened (opened()) or the user brings it forward (it takes the
// keyboard from another program, from none, or from the other of these
// windows), a shelf open where it lies closes and keeps its items, as it
// does for the capture history (CaptureStore::makeWayForWindow()); the next
// capture shows it again. The keyboard coming back to the window from one of
// its own dialogs or menus brings nothing forward, nor does a window shown
// again without the keyboard (the editor after a capture, under the preview
// of that capture). The floating corner previews stay as they are.
//
// Why the shelf closes rather than sinking under the window: it bypasses
// the window manager to hang over the desktop's top bar, so no manager
// stacks a window above it for good, and a shelf left open beneath a window
// would hold its captures out of sight and out of reach.
// Main thread only.
class ShelfMakesWay : public QObject
{
    Q_OBJECT

public:
    explicit ShelfMakesWay(CaptureStore *store, QObject *parent = nullptr);

    // A window the shelf makes way for when the user brings it forward.
    void watch(QWidget *window);
    // The editor: watched, and opened() each time a command shows it (the
    // window presenter announces every showing on the hub).
    void watchEditor(QWidget *editor, NotificationHub *hub);
    // `window` was just opened or brought to the front by a command: the
    // shelf makes way once it is placed (on the next turn).
    void opened(QWidget *window);

private:
    void focusWindowChanged(QWindow *focus);
    void makeWay(QWidget *window);
    QWidget *watchedWindow(const QWindow *window) const;

    CaptureStore *m_store;
    QList<QPointer<QWidget>> m_windows;
    // Where the keyboard was before: nowhere in the program (another
    // program, or none), one of the watched windows, or another window of
    // ours (a dialog, a menu, a panel).
    bool m_focusWasOutside = true;
    QPointer<QWidget> m_focusWasWatched;
};
