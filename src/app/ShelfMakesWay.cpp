/*
 * Closes the capture shelf where a program window lies when that window is opened or brought
 * forward. watch and watchEditor register windows. focusWindowChanged compares the newly focused
 * window with where the focus was before, and opened waits one event-loop turn. Both paths end in
 * makeWay, which hands the window's frame to the capture store.
 */
#include "app/ShelfMakesWay.h"

#include "app/WindowPresenter.h"
#include "capture/CaptureStore.h"
#include "platform/NotificationHub.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

ShelfMakesWay::ShelfMakesWay(CaptureStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ShelfMakesWay::focusWindowChanged);
}

void ShelfMakesWay::watch(QWidget *window)
{
    if (window && !m_windows.contains(window))
        m_windows.append(window);
}

void ShelfMakesWay::watchEditor(QWidget *editor, NotificationHub *hub)
{
    watch(editor);
    if (!hub)
        return;
    QPointer<QWidget> window(editor);
    // The presenter's leave-menu-bar notification counts as an opening; the QPointer skips an
    // editor deleted before it fires.
    hub->observe(WindowPresenter::didLeaveMenuBarMode, this, [this, window](const QVariant &) {
        if (window)
            opened(window);
    });
}

void ShelfMakesWay::opened(QWidget *window)
{
    QPointer<QWidget> shown(window);
    QTimer::singleShot(0, this, [this, shown] {
        if (shown)
            makeWay(shown);
    });
}

QWidget *ShelfMakesWay::watchedWindow(const QWindow *window) const
{
    if (!window)
        return nullptr;
    for (const QPointer<QWidget> &watched : m_windows) {
        if (watched && watched->windowHandle() == window)
            return watched;
    }
    return nullptr;
}

void ShelfMakesWay::focusWindowChanged(QWindow *focus)
{
    QWidget *window = watchedWindow(focus);
    // Example: focus moving from another program (null) to the editor makes way. Focus moving from
    // the editor's dialog (ours but unwatched) back to the editor does not, since neither flag is
    // set.
    if (window && (m_focusWasOutside || (m_focusWasWatched && m_focusWasWatched != window)))
        makeWay(window);
    m_focusWasOutside = !focus;
    m_focusWasWatched = window;
}

void ShelfMakesWay::makeWay(QWidget *window)
{
    if (!m_store || !window->isVisible() || window->isMinimized())
        return;
    m_store->makeWayForWindow(window->frameGeometry());
}
