/*
 * Describes the screens for window placement by joining Qt's view of each screen with what the X
 * server reports: device-pixel frames per monitor and work-area struts. QtScreenInfo caches one X
 * snapshot per event-loop turn, drops it when a screen signal arrives, and folds those signals
 * through a zero-interval timer into one notify of its watchers. The static lookups by QScreen
 * build a fresh ScreensNow instead, which reads its own snapshot.
 */
#include "platform/ScreenInfo.h"

#include "platform/X11ScreenLayout.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

int ScreenInfo::screenIndexUnderPointer() const
{
    // The device-pixel pointer is matched against native frames; once any screen has one, a
    // pointer inside none of them gives -1, and logical coordinates are used only when the X query
    // or every native frame is missing.
    if (const std::optional<QPoint> device = devicePointer()) {
        const QList<ScreenDescription> all = screens();
        bool known = false;
        for (int i = 0; i < all.size(); ++i) {
            const QRect native = all.at(i).nativeFrame;
            if (native.isEmpty())
                continue;
            known = true;
            if (native.contains(*device))
                return i;
        }
        if (known)
            return -1;
    }
    return screenIndexAt(pointer());
}

QRectF ScreenInfo::fromDevicePixels(const ScreenDescription &screen, const QRect &rect)
{
    // Worked: ratio 2, native frame at (1920,0), logical frame at (960,0); device rect (2120,100,
    // 400×300) gives offset (100,50) and logical rect (1060,50, 200×150). A ratio of zero or less
    // counts as 1.
    const qreal ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1;
    const QPointF offset = QPointF(rect.topLeft() - screen.nativeFrame.topLeft()) / ratio;
    return QRectF(screen.frame.topLeft() + offset, QSizeF(rect.size()) / ratio);
}

namespace {

// One screen as Qt has it, with what the X server adds: its device-pixel
// rectangle, and its visible frame where the window manager publishes no
// work area.
ScreenDescription describe(QScreen *screen, const std::optional<X11ScreenLayout::Snapshot> &layout,
                           const QString &declaredInsets)
{
    ScreenDescription d;
    d.name = screen->name();
    d.frame = QRectF(screen->geometry());
    d.visibleFrame = QRectF(screen->availableGeometry());
    d.devicePixelRatio = screen->devicePixelRatio();
    // An empty variable gives no inset without parsing.
    d.safeAreaTop = declaredInsets.isEmpty() ? 0 : QtScreenInfo::declaredTopInset(declaredInsets, d.name);
    if (layout)
        d.nativeFrame = X11Monitors::rectOf(layout->monitors, d.name);
    if (d.nativeFrame.isEmpty()) {
        // Qt's own relation: the device origin kept, the size scaled.
        const QSizeF size = QSizeF(screen->geometry().size()) * d.devicePixelRatio;
        d.nativeFrame = QRect(screen->geometry().topLeft(), QSize(qRound(size.width()), qRound(size.height())));
    }
    // Struts are cut out of the device frame and the free part is brought back to logical
    // coordinates, replacing Qt's available geometry.
    if (layout && layout->struts)
        d.visibleFrame = ScreenInfo::fromDevicePixels(d, ScreenStrut::freeArea(d.nativeFrame, *layout->struts));
    return d;
}

QList<ScreenDescription> describeAll(const std::optional<X11ScreenLayout::Snapshot> &layout)
{
    const QString declared = qEnvironmentVariable("VELMORAX_SCREEN_TOP_INSET");
    QList<ScreenDescription> result;
    for (QScreen *screen : QGuiApplication::screens())
        result.append(describe(screen, layout, declared));
    return result;
}

// The screens and pointer of one moment, for the lookups by QScreen.
class ScreensNow : public ScreenInfo
{
public:
    // Reads the X server on construction, apart from the cache; it reports no main or primary
    // screen and keeps no watchers.
    ScreensNow() : m_screens(describeAll(X11ScreenLayout::read())) {}
    QList<ScreenDescription> screens() const override { return m_screens; }
    QPointF pointer() const override { return QPointF(QCursor::pos()); }
    std::optional<QPoint> devicePointer() const override { return X11ScreenLayout::pointer(); }
    int mainScreenIndex() const override { return -1; }
    int primaryScreenIndex() const override { return -1; }
    void watchChanges(QObject *, std::function<void()>) const override {}

private:
    QList<ScreenDescription> m_screens;
};

} // namespace

struct QtScreenInfo::Private
{
    // Context of the connections and timers: they end with the object.
    QObject context;
    // What the X server said, kept for the rest of the current turn of the
    // event loop: one placement asks for the screens several times.
    std::optional<X11ScreenLayout::Snapshot> layout;
    bool layoutRead = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> watchers;
    QTimer burst;

    const std::optional<X11ScreenLayout::Snapshot> &currentLayout()
    {
        if (!layoutRead) {
            layout = X11ScreenLayout::read();
            layoutRead = true;
            // The zero-delay timer clears the flag on a later turn, so that turn reads the server
            // again.
            QTimer::singleShot(0, &context, [this] { layoutRead = false; });
        }
        return layout;
    }

    void watch(QScreen *screen)
    {
        QObject::connect(screen, &QScreen::geometryChanged, &context, [this] { changed(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, &context, [this] { changed(); });
    }

    void changed()
    {
        layoutRead = false;
        // Restarting the zero-interval single shot folds several screen signals of one turn into
        // one notify.
        burst.start();
    }

    void notify()
    {
        layoutRead = false;
        // Watchers whose context has already gone are pruned before the round.
        watchers.removeIf([](const auto &watcher) { return watcher.first.isNull(); });
        // A watcher may add another or end its context meanwhile.
        const auto current = watchers;
        for (const auto &[context, onChange] : current) {
            if (context)
                onChange();
        }
    }
};

QtScreenInfo::QtScreenInfo() : d(std::make_unique<Private>())
{
    d->burst.setSingleShot(true);
    d->burst.setInterval(0);
    QObject::connect(&d->burst, &QTimer::timeout, &d->context, [p = d.get()] { p->notify(); });
    // Without a GUI application no screen signals are wired, so the burst timer is ready but
    // nothing starts it.
    if (!qGuiApp)
        return;
    Private *p = d.get();
    for (QScreen *screen : QGuiApplication::screens())
        p->watch(screen);
    // A screen added later is watched too, and its arrival counts as a change.
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, &p->context, [p](QScreen *screen) {
        p->watch(screen);
        p->changed();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, &p->context, [p] { p->changed(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &p->context, [p] { p->changed(); });
}

QtScreenInfo::~QtScreenInfo() = default;

QList<ScreenDescription> QtScreenInfo::screens() const
{
    return describeAll(d->currentLayout());
}

QPointF QtScreenInfo::pointer() const
{
    return QPointF(QCursor::pos());
}

std::optional<QPoint> QtScreenInfo::devicePointer() const
{
    return X11ScreenLayout::pointer();
}

int QtScreenInfo::mainScreenIndex() const
{
    const int index = QGuiApplication::screens().indexOf(keyboardScreen());
    // With no window focused or active, the primary screen stands in.
    return index >= 0 ? index : primaryScreenIndex();
}

QScreen *QtScreenInfo::keyboardScreen()
{
    if (QWindow *focus = QGuiApplication::focusWindow())
        return focus->screen();
    // Right after one of its menus closed (an item chosen in the editor's
    // menu bar), no window has the focus until the window manager gives it
    // back; the window the menu belongs to is still the active one.
    QWidget *active = QApplication::activeWindow();
    QWindow *handle = active ? active->windowHandle() : nullptr;
    return handle ? handle->screen() : nullptr;
}

int QtScreenInfo::primaryScreenIndex() const
{
    const QList<QScreen *> all = QGuiApplication::screens();
    if (all.isEmpty())
        return -1;
    const int index = all.indexOf(QGuiApplication::primaryScreen());
    // A primary screen missing from the list falls back to the first; -1 only when there are no
    // screens.
    return index >= 0 ? index : 0;
}

void QtScreenInfo::watchChanges(QObject *context, std::function<void()> onChange) const
{
    // A null context or an empty callback is ignored, not stored.
    if (context && onChange)
        d->watchers.append({QPointer<QObject>(context), std::move(onChange)});
}

QScreen *QtScreenInfo::screenUnderPointer()
{
    const int index = ScreensNow().screenIndexUnderPointer();
    const QList<QScreen *> all = QGuiApplication::screens();
    // -1 or an index past Qt's list gives the primary screen.
    return index >= 0 && index < all.size() ? all.at(index) : QGuiApplication::primaryScreen();
}

QRect QtScreenInfo::visibleFrameOf(const QScreen *screen)
{
    if (!screen)
        return {};
    const int index = QGuiApplication::screens().indexOf(const_cast<QScreen *>(screen));
    const QList<ScreenDescription> all = ScreensNow().screens();
    // When Qt's list and the fresh descriptions disagree, Qt's available geometry is returned.
    if (index < 0 || index >= all.size())
        return screen->availableGeometry();
    // Whole pixels inside the fractional frame of a scaled screen.
    const QRectF visible = all.at(index).visibleFrame;
    // QRect's right and bottom are inclusive, hence the -1: a frame from (0.5,10.25) of 100×50
    // gives (1,11) to (99,59), 99×49; an integral 1920×1080 frame stays 1920×1080.
    return QRect(QPoint(int(std::ceil(visible.left())), int(std::ceil(visible.top()))),
                 QPoint(int(std::floor(visible.right())) - 1, int(std::floor(visible.bottom())) - 1));
}

qreal QtScreenInfo::declaredTopInset(const QString &value, const QString &screenName)
{
    QString number = value.trimmed();
    const int colon = number.lastIndexOf(QLatin1Char(':'));
    // "DP-1:24" applies 24 only to the screen named DP-1 and a bare "24" to every screen; the last
    // colon splits, so names may contain colons.
    if (colon >= 0) {
        if (number.left(colon) != screenName)
            return 0;
        number = number.mid(colon + 1);
    }
    bool ok = false;
    const double inset = number.toDouble(&ok);
    // A non-number, infinite or negative value gives no inset.
    if (!ok || !std::isfinite(inset) || inset < 0)
        return 0;
    return inset;
}
