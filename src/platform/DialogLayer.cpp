#include "platform/DialogLayer.h"

#include "platform/DialogPlacement.h"
#include "platform/DisplayFlush.h"
#include "platform/TrayIconWindow.h"
#include "platform/X11WindowHints.h"
#include "platform/XcbSupport.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace {

const QStringList &aboveState()
{
    static const QStringList states = {QStringLiteral("_NET_WM_STATE_ABOVE")};
    return states;
}

// The X key codes down on the keyboard now; none without an X server.
QSet<quint32> keysDownNow()
{
    QSet<quint32> keys;
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c)
        return keys;
    xcb_query_keymap_reply_t *reply = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!reply)
        return keys;
    for (quint32 code = 0; code < 256; ++code) {
        if (reply->keys[code / 8] & (1u << (code % 8)))
            keys.insert(code);
    }
    std::free(reply);
    return keys;
}

// Whether a window of ours floats above other programs' windows now (a pin
// or a panel; all of them stay on top).
bool somethingFloats(const QWidget *except)
{
    for (const QWidget *window : TrayIconWindow::programWindows()) {
        if (window != except && window->isVisible() && !DialogLayer::isDialog(window)
            && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    }
    return false;
}

} // namespace

DialogLayer::DialogLayer(QCoreApplication *app, QObject *parent) : QObject(parent), m_app(app)
{
    if (m_app)
        m_app->installEventFilter(this);
}

DialogLayer::~DialogLayer()
{
    if (m_app)
        m_app->removeEventFilter(this);
}

bool DialogLayer::isDialog(const QObject *object)
{
    const auto *dialog = qobject_cast<const QDialog *>(object);
    return dialog && dialog->isWindow();
}

QWidget *DialogLayer::ownerForNewDialog()
{
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->isVisible() || active->isMinimized() || TrayIconWindow::holdsTrayIcon(active))
        return nullptr;
    const Qt::WindowFlags flags = active->windowFlags();
    const Qt::WindowType type = active->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return nullptr;
    // Pins and panels float over everything and come and go on their own.
    if (flags.testAnyFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint))
        return nullptr;
    return active;
}

bool DialogLayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (isDialog(watched))
            dialogShowing(static_cast<QWidget *>(watched));
        else if (!m_awaitingMap.isEmpty() && watched->isWindowType())
            windowShowing(static_cast<QWindow *>(watched));
        break;
    case QEvent::Expose:
        if (!m_awaitingMap.isEmpty() && watched->isWindowType())
            windowExposed(static_cast<QWindow *>(watched));
        break;
    case QEvent::Hide:
        if (isDialog(watched)) {
            // A window manager forgets the states of a window it withdraws.
            m_inFloatingLayer.removeAll(static_cast<QWidget *>(watched));
            m_awaitingMap.removeAll(static_cast<QWidget *>(watched));
            restoreFullScreen(static_cast<QWidget *>(watched));
            QMetaObject::invokeMethod(this, &DialogLayer::dialogHidden, Qt::QueuedConnection);
        }
        break;
    case QEvent::WindowActivate:
        // The focus came to the dialog: a key down now was pressed elsewhere.
        if (isDialog(watched))
            noteKeysDown();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return heldSinceBefore(watched, event);
    default:
        break;
    }
    return false;
}

void DialogLayer::dialogShowing(QWidget *dialog)
{
    m_fullScreenOwners.remove(dialog);
    if (QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        owner && owner->isFullScreen())
        m_fullScreenOwners.insert(dialog, owner);
    m_heldKeys.clear();
    m_pressedHere.clear();
    noteKeysDown();
    // Its frame centred on its owner's, before Qt would centre its client
    // area (a dialog given a place skips that).
    DialogPlacement::centreOverOwner(dialog);
    // Before the map, which the Show event precedes: Qt keeps the state it
    // finds when it maps the window, and the window manager places the
    // window in its layer as it takes it in.
    m_inFloatingLayer.removeAll(dialog);
    joinFloatingLayer(dialog, false);
    m_awaitingMap.removeAll(dialog);
    m_awaitingMap.removeAll(nullptr);
    m_awaitingMap.append(dialog);
}

void DialogLayer::windowShowing(QWindow *window)
{
    // Its window is about to be mapped, with the size the dialog's own
    // showing gave it (a message box fits itself to its text then): it is
    // centred for that size.
    for (const QPointer<QWidget> &dialog : std::as_const(m_awaitingMap)) {
        if (dialog && dialog->windowHandle() == window) {
            DialogPlacement::centreOverOwner(dialog);
            return;
        }
    }
}

void DialogLayer::windowExposed(QWindow *window)
{
    // The first exposure follows the map, once the window manager has
    // taken the dialog in: its raise and the panels' restack now go to
    // their final places.
    for (qsizetype i = 0; i < m_awaitingMap.size(); ++i) {
        QWidget *dialog = m_awaitingMap.at(i);
        if (dialog && dialog->windowHandle() == window && window->isExposed()) {
            m_awaitingMap.removeAt(i);
            // Its own decorations are known now: the frame is centred with
            // them. Asked for even where Qt has it in place already: the
            // window manager may have put the frame where the window was
            // asked to go as it took the window in, and Qt not heard yet.
            DialogPlacement::centreOverOwner(dialog, DialogPlacement::Asking::always);
            raiseDialogs();
            // Without a window of ours under it, nothing keeps it in front
            // or gives it the keyboard: it asks for both itself.
            if (!window->transientParent()) {
                dialog->raise();
                dialog->activateWindow();
            }
            return;
        }
    }
}

void DialogLayer::restoreFullScreen(QWidget *dialog)
{
    const QPointer<QWidget> owner = m_fullScreenOwners.take(dialog);
    if (!owner)
        return;
    // Once the dialog is gone from the screen.
    QTimer::singleShot(0, this, [owner] {
        if (owner && owner->isVisible() && !owner->isMinimized() && !owner->isFullScreen())
            owner->setWindowState(owner->windowState() | Qt::WindowFullScreen);
    });
}

void DialogLayer::dialogHidden()
{
    for (QWidget *window : TrayIconWindow::programWindows()) {
        if (isDialog(window) && window->isVisible())
            return;
    }
    // Panels that were put below a dialog go back on top.
    if (std::exchange(m_panelsBelowDialog, false))
        emit dialogsClosed();
}

void DialogLayer::noteKeysDown()
{
    for (const quint32 code : keysDownNow()) {
        m_pressedHere.remove(code);
        if (!m_heldKeys.contains(code))
            m_heldKeys.insert(code, std::nullopt);
    }
}

bool DialogLayer::joinFloatingLayer(QWidget *dialog, bool mapped)
{
    m_inFloatingLayer.removeAll(nullptr);
    if (m_inFloatingLayer.contains(dialog))
        return true;
    if (!somethingFloats(dialog) || !dialog->windowHandle())
        return false;
    if (mapped)
        X11WindowHints::requestNetWmStates(dialog->windowHandle(), aboveState());
    else
        X11WindowHints::addNetWmStates(dialog->windowHandle(), aboveState());
    m_inFloatingLayer.append(dialog);
    return true;
}

void DialogLayer::raiseDialogs()
{
    QWidget *front = QApplication::activeModalWidget();
    QWidget *top = nullptr;
    const QWidgetList windows = TrayIconWindow::programWindows();
    for (QWidget *window : windows) {
        if (window != front && isDialog(window) && window->isVisible() && joinFloatingLayer(window, true)) {
            window->raise();
            top = window;
        }
    }
    if (front && isDialog(front) && front->isVisible() && joinFloatingLayer(front, true)) {
        front->raise();
        top = front;
    }
    if (!top)
        return;
    // Panels past the window manager (override-redirect) lie above every
    // frame it stacks: they go just below the dialog in front.
    for (QWidget *window : windows) {
        if (window->isVisible() && window->windowFlags().testFlag(Qt::BypassWindowManagerHint)
            && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
            && X11WindowHints::stackBelow(window->windowHandle(), top->windowHandle()))
            m_panelsBelowDialog = true;
    }
    flushDisplay();
}

bool DialogLayer::heldSinceBefore(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || !isDialog(static_cast<QWidget *>(watched)->window()))
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const quint32 code = key->nativeScanCode();
    // Not from the keyboard.
    if (code == 0)
        return false;
    const quint32 time = quint32(key->timestamp());
    auto held = m_heldKeys.find(code);
    if (event->type() == QEvent::KeyRelease) {
        // A release of a key the dialog never saw go down: the key was down
        // before (the server repeats a held key as a release and a press).
        if (held == m_heldKeys.end() && !m_pressedHere.contains(code))
            held = m_heldKeys.insert(code, std::nullopt);
        if (held == m_heldKeys.end())
            return false;
        // A repeat's or the last: the next press tells.
        *held = time;
        event->accept();
        return true;
    }
    if (held == m_heldKeys.end()) {
        m_pressedHere.insert(code);
        return false;
    }
    // The press of a repeat follows its release at once (Qt allows 10 ms); a
    // press later than that is the user's, after a release.
    if (held->has_value() && quint32(time - **held) > repeatGapMs) {
        m_heldKeys.erase(held);
        m_pressedHere.insert(code);
        return false;
    }
    // Nothing takes a repeat, not a shortcut either.
    event->accept();
    return true;
}
