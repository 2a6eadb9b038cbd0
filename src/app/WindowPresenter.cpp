#include "app/WindowPresenter.h"

#include "app/WindowFit.h"
#include "app/WindowPlacement.h"

#include "capture/PanelOpeningGate.h"
#include "overlays/FloatingPinWindow.h"

#include "platform/AppActivation.h"
#include "platform/MemoryPolicy.h"
#include "platform/NotificationHub.h"
#include "platform/ScreenInfo.h"
#include "platform/TiledWindowCovers.h"
#include "platform/TrayIconWindow.h"

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace {

constexpr qreal minimumWidth = 920;
constexpr qreal minimumHeight = 620;

bool canTakeKeyboard(const QWidget *window)
{
    return !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)
        && !window->testAttribute(Qt::WA_ShowWithoutActivating);
}

// The rule of showEditor() for the frame of a window it brings forward.
QRect editorInside(const QRect &frame, const QRect &area)
{
    return WindowPresenter::keepWindowVisible(QRectF(frame), QRectF(area)).toRect();
}

// The program's own ordinary windows, which the window manager manages as
// it does any program's: the editor, Settings and the dialogs. The floating
// panels and pins (tool windows) and popups are none of them.
bool ordinaryWindow(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return (type == Qt::Window || type == Qt::Dialog)
        && !window->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

// A window that was just asked to map gets its backing store now, while the
// window manager maps it, and a worker brings in the store's pages: the
// first paint then writes into memory that is already there. A store that
// already has this size is kept as it is.
void readyBackingStore(QWidget *window)
{
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    store->resize(window->size());
    // Shared-memory stores (X11, Wayland) paint into a QImage; others are
    // left alone.
    if (const auto *image = dynamic_cast<const QImage *>(store->paintDevice()))
        MemoryPolicy::populateInBackground(image->constBits(), std::size_t(image->sizeInBytes()));
}

} // namespace

WindowPresenter::WindowPresenter(AppActivation *activation, NotificationHub *hub, QObject *parent)
    : QObject(parent), m_activation(activation), m_hub(hub)
{
}

void WindowPresenter::addWindow(QWidget *window)
{
    if (!window || m_windows.contains(window))
        return;
    m_windows.append(window);
    // It is followed as it hides and shows (see eventFilter()).
    qApp->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] { m_places.remove(window); });
}

bool WindowPresenter::presented(const QWidget *window) const
{
    for (const QPointer<QWidget> &each : m_windows) {
        if (each == window)
            return true;
    }
    return false;
}

void WindowPresenter::noteHidden(QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    QScreen *screen = handle ? handle->screen() : nullptr;
    // A minimised window comes back from the taskbar, a tiled one where the
    // window manager puts it.
    if (!screen || window->isMinimized() || TiledWindowCovers::managerTiles(window))
        return;
    // A maximised or full-screen window keeps its state: only its monitor
    // is noted.
    const bool ownGeometry = !window->isMaximized() && !window->isFullScreen();
    const QRect geometry = ownGeometry ? window->geometry().translated(-screen->geometry().topLeft()) : QRect();
    // Its borders as the window manager drew them there (at this scale): a
    // guess in their place would move it back elsewhere, or push a window
    // that fills its monitor over the edge.
    m_places.insert(window, Place{screen->name(), geometry, WindowPlacement::decorationsOnHiding(window)});
}

QScreen *WindowPresenter::returnToPlace(QWidget *window)
{
    const auto place = m_places.constFind(window);
    if (place == m_places.cend())
        return nullptr;
    QScreen *screen = nullptr;
    for (QScreen *each : QGuiApplication::screens()) {
        if (each->name() == place->screen)
            screen = each;
    }
    if (!screen)
        return nullptr;
    // Its pixels are worked out on that monitor, at that monitor's scale, as
    // it maps: the window system reads the screen of the window for that,
    // not where its geometry lies.
    if (QWindow *handle = window->windowHandle(); handle && handle->screen() != screen)
        handle->setScreen(screen);
    if (place->geometry.isValid()) {
        const QRect geometry = place->geometry.translated(screen->geometry().topLeft());
        if (geometry != window->geometry())
            window->setGeometry(geometry);
        // Mapped with its place asked for: a window that Qt maps without one
        // is placed anew by the window manager (openbox puts it on another
        // monitor, or in a corner). Giving the platform window its own
        // geometry marks the position as the program's.
        if (QWindow *handle = window->windowHandle())
            handle->setGeometry(handle->geometry());
    }
    return screen;
}

void WindowPresenter::hideEditorToMenuBar()
{
    hideWindows(false);
}

void WindowPresenter::closeEditorToMenuBar()
{
    hideWindows(true);
}

void WindowPresenter::hideWindows(bool keepPins)
{
    for (QWidget *window : TrayIconWindow::programWindows()) {
        if (window->windowTitle() == quickCaptureTitle || !window->isVisible())
            continue;
        if (window->windowTitle() == FloatingPinWindow::windowTitleText) {
            if (keepPins)
                continue;
            // A pin can be closed only while shown: it comes back with the
            // editor rather than stay hidden for the rest of the run.
            if (!m_hiddenPins.contains(window))
                m_hiddenPins.append(window);
        }
        window->hide();
    }
    m_activation->setPolicy(AppActivation::Policy::accessory);
    m_hub->post(didEnterMenuBarMode);
}

void WindowPresenter::prepareForBackgroundUse()
{
    hideEditorToMenuBar();
    m_activation->hide();
}

void WindowPresenter::showEditor()
{
    if (!m_openingGate) {
        bringEditorForward();
        return;
    }
    m_openingGate->open(this, [this] { bringEditorForward(); });
}

void WindowPresenter::bringEditorForward()
{
    m_activation->setPolicy(AppActivation::Policy::regular);
    m_activation->unhide();
    m_activation->activate();
    m_hub->post(didLeaveMenuBarMode);

    // The pins come back where they were, before the editor takes the
    // keyboard.
    const QList<QPointer<QWidget>> pins = std::exchange(m_hiddenPins, {});
    for (const QPointer<QWidget> &pin : pins) {
        if (pin)
            pin->show();
    }

    QWidget *chosen = nullptr;
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window && window->windowTitle() != quickCaptureTitle && canTakeKeyboard(window)) {
            chosen = window;
            break;
        }
    }
    if (!chosen)
        return;
    if (chosen->isMinimized())
        chosen->showNormal();
    // A tiling window manager gives the window its column: it is shown where
    // and as large as that is, and lays itself out there.
    const bool tiled = TiledWindowCovers::managerTiles(chosen);
    const bool mapping = !chosen->isVisible();
    // A window going back to the place it was left at keeps it while the
    // window manager maps it.
    const bool returning = mapping && m_places.value(chosen).geometry.isValid();
    if (!tiled)
        placeVisibly(chosen);
    const std::optional<QRect> asked = returning ? std::optional<QRect>(chosen->geometry()) : std::nullopt;
    chosen->show();
    chosen->raise();
    chosen->activateWindow();
    if (mapping)
        readyBackingStore(chosen);
    // The window manager decorates and places it from here on; what it does
    // is checked against the same rule.
    if (!tiled)
        WindowPlacement::keepInsideWhileMapping(chosen, editorInside, 2000, asked);
}

void WindowPresenter::followScreens(const ScreenInfo &screens)
{
    screens.watchChanges(this, [this] { keepWindowsOnScreens(); });
    // Each ordinary window, as it shows, asks for no more than its screen
    // shows and follows its own moves between screens.
    m_followingScreens = true;
    qApp->installEventFilter(this);
    for (QWidget *window : TrayIconWindow::programWindows()) {
        if (window->isVisible() && ordinaryWindow(window))
            WindowFit::of(window)->fitMinimum();
    }
}

bool WindowPresenter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow())
        return QObject::eventFilter(watched, event);
    // Shown or hidden by the program, not by the window manager (iconified
    // and back).
    const bool ours = !event->spontaneous() && presented(window);
    if (type == QEvent::Hide) {
        if (ours)
            noteHidden(window);
        return QObject::eventFilter(watched, event);
    }
    // Before it maps: showings other than showEditor() (the editor brought
    // back after a capture) return it to its place too.
    if (ours && window->windowHandle() && !window->windowHandle()->isVisible())
        returnToPlace(window);
    if (m_followingScreens && ordinaryWindow(window))
        WindowFit::of(window);
    return QObject::eventFilter(watched, event);
}

void WindowPresenter::keepWindowsOnScreens()
{
    for (QWidget *window : TrayIconWindow::programWindows()) {
        if (!window->isVisible() || !window->windowHandle() || !ordinaryWindow(window) || window->isMinimized()
            || window->isMaximized() || window->isFullScreen() || TiledWindowCovers::managerTiles(window))
            continue;
        // Now, and for a while: the window manager can move a window that
        // stood on a monitor that went away (only partly back on, as
        // openbox does) after the screens have changed for the program.
        const bool presented = m_windows.contains(window);
        WindowFit::of(window)->fitMinimum();
        WindowPlacement::keepInsideWhileMapping(window, presented ? WindowPlacement::InsideRule(editorInside)
                                                                  : WindowPlacement::InsideRule(WindowPlacement::movedInside));
    }
}

void WindowPresenter::placeVisibly(QWidget *window)
{
    // A window on screen stays on its own; one that was hidden goes back to
    // the monitor it was left on; one that opens for the first time (or
    // whose monitor is gone) goes to the opening screen (WindowPlacement).
    QScreen *screen = window->isVisible() ? window->screen() : returnToPlace(window);
    // Its borders are the ones it had there.
    const bool returned = screen && !window->isVisible();
    if (!screen)
        screen = WindowPlacement::openingScreen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const std::optional<QRectF> visible = screen ? std::optional<QRectF>(QRectF(WindowPlacement::fittingArea(screen)))
                                                 : std::nullopt;
    // The decorated frame is what must fit. It is placed through the client
    // geometry: a frame position given to a hidden window was applied without
    // its decorations by the window manager once the window had been moved
    // there by the user (title bar above the screen).
    // The minimum it asks for yields to what this screen shows.
    WindowFit::of(window)->fitMinimum(screen);
    const QMargins decorations = returned ? m_places.value(window).decorations : WindowPlacement::decorations(window);
    const QRect frame = window->geometry().marginsAdded(decorations);
    QRect target = keepWindowVisible(QRectF(frame), visible).toRect();
    // Before it first maps, its borders are not known yet: keep room for
    // them.
    if (visible && !window->isVisible() && !returned)
        target = WindowPlacement::clearOfBorders(target, visible->toRect());
    if (target != frame) {
        const QRect client = target.marginsRemoved(decorations);
        window->setGeometry(QRect(client.topLeft(), client.size().expandedTo(QSize(1, 1))));
    }
}

QRectF WindowPresenter::keepWindowVisible(const QRectF &frame, const std::optional<QRectF> &visibleArea)
{
    if (!visibleArea)
        return frame;
    const QRectF area = *visibleArea;
    QRectF r = frame;
    const qreal width = std::min(std::max(r.width(), minimumWidth), area.width());
    const qreal height = std::min(std::max(r.height(), minimumHeight), area.height());
    // A new size keeps the frame's origin, which for these rules is its
    // bottom-left corner: the left and bottom edges stay where they were.
    if (width != r.width() || height != r.height()) {
        const qreal bottom = r.bottom();
        r.setSize(QSizeF(width, height));
        r.moveBottom(bottom);
    }
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    return r;
}
