#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QScreen;

// One display as the overlays and captures see it. Rectangles are in Qt's
// global, top-left-origin coordinates (device-independent pixels).
struct ScreenDescription
{
    QString name;        // the output's name (QScreen::name(), e.g. "HDMI-1")
    QRectF frame;        // the whole screen
    QRectF visibleFrame; // without the desktop's panels, docks and bars
    qreal safeAreaTop = 0; // a camera housing's height at the top edge; 0 on every real screen here
    qreal devicePixelRatio = 1;
    // The whole screen in device pixels of the X root window; empty when
    // not known. With screens of different scale factors the device-
    // independent frames do not tile the desktop (a frame keeps its device
    // origin but takes a scaled size), so only these place device points.
    QRect nativeFrame;

    friend bool operator==(const ScreenDescription &, const ScreenDescription &) = default;
};

// Screens, the pointer and the "main" screen. Screens come in the system's
// order; index 0 is the screen whose top-left is the origin of the
// bottom-left coordinate space the overlay formulas were written in.
class ScreenInfo
{
public:
    virtual ~ScreenInfo() = default;

    virtual QList<ScreenDescription> screens() const = 0;
    virtual QPointF pointer() const = 0;
    // The pointer in device pixels of the X root window; none when the
    // window system cannot say.
    virtual std::optional<QPoint> devicePointer() const = 0;
    // The screen of the window that has the keyboard focus, else the primary
    // screen; -1 when there is no screen at all.
    virtual int mainScreenIndex() const = 0;
    // The primary screen; -1 when there is no screen at all.
    virtual int primaryScreenIndex() const = 0;

    // The pointer test of the overlays: a screen contains a point when it lies
    // on or right of the left edge and left of the right edge, and below the
    // top edge and on or above the bottom edge. (In bottom-left coordinates this
    // is the half-open test: a point on the right or top edge lies outside.)
    static bool frameContains(const QRectF &frame, const QPointF &point)
    {
        return point.x() >= frame.left() && point.x() < frame.left() + frame.width()
            && point.y() > frame.top() && point.y() <= frame.top() + frame.height();
    }

    // The first screen, in system order, whose frame contains point; -1 if none.
    int screenIndexAt(const QPointF &point) const
    {
        const QList<ScreenDescription> all = screens();
        for (int i = 0; i < all.size(); ++i) {
            if (frameContains(all.at(i).frame, point))
                return i;
        }
        return -1;
    }

    // The screen under the pointer; -1 when it is on none. Decided from the
    // pointer's device pixel where the window system gives it: the first
    // screen, in system order, that shows that pixel. A device-independent
    // position is rounded and can fall outside its screen (the last pixel
    // column of a screen at scale 2 rounds onto its right edge). Otherwise
    // screenIndexAt(pointer()).
    int screenIndexUnderPointer() const;

    // rect (device pixels of the root window, inside screen.nativeFrame) in
    // device-independent coordinates: offset from the frame's origin by its
    // distance from the native frame's origin, divided by the scale.
    static QRectF fromDevicePixels(const ScreenDescription &screen, const QRect &rect);

    // Runs onChange on the main thread whenever screens come, go or change
    // their geometry (once for a burst of changes), until context is gone.
    virtual void watchChanges(QObject *context, std::function<void()> onChange) const = 0;

    // Converts between Qt's top-left rectangles and the bottom-left ones the
    // overlay formulas use: y' = H0 - y - h, with H0 the height of screens()[0]
    // (0 when there is no screen). The conversion is its own inverse.
    static QRectF flipped(const QRectF &rect, qreal primaryHeight)
    {
        return QRectF(rect.x(), primaryHeight - rect.y() - rect.height(), rect.width(), rect.height());
    }
    qreal firstScreenHeight() const
    {
        const QList<ScreenDescription> all = screens();
        return all.isEmpty() ? 0 : all.first().frame.height();
    }
};

// The real screens, through QGuiApplication. A screen's top inset can be
// declared with VELMORAX_SCREEN_TOP_INSET=<points> (every screen) or
// <screen name>:<points>, since no Linux screen reports a camera housing.
//
// A screen's visible frame is Qt's available geometry where the window
// manager publishes a work area. Where it publishes none (i3), it is the
// screen less the edges that docks and bars reserve with their struts (see
// ScreenStrut), which Qt does not read.
class QtScreenInfo : public ScreenInfo
{
public:
    QtScreenInfo();
    ~QtScreenInfo() override;
    QtScreenInfo(const QtScreenInfo &) = delete;
    QtScreenInfo &operator=(const QtScreenInfo &) = delete;

    QList<ScreenDescription> screens() const override;
    QPointF pointer() const override;
    std::optional<QPoint> devicePointer() const override;
    int mainScreenIndex() const override;
    int primaryScreenIndex() const override;
    void watchChanges(QObject *context, std::function<void()> onChange) const override;

    // Parses VELMORAX_SCREEN_TOP_INSET's value for one screen; 0 when it does
    // not apply or is not a finite, non-negative number.
    static qreal declaredTopInset(const QString &value, const QString &screenName);

    // The screen of the program's window that has the keyboard focus (or is
    // the active window while a menu of it hands the focus back); null when
    // none of its windows has it. mainScreenIndex() is this screen.
    static QScreen *keyboardScreen();
    // For code that places windows by QScreen: the screen under the pointer
    // (decided as screenIndexUnderPointer() does), else the primary screen;
    // and a screen's visible frame as screens() gives it.
    static QScreen *screenUnderPointer();
    static QRect visibleFrameOf(const QScreen *screen);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
