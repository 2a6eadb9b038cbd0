#pragma once

#include "capture/PinWindowFactory.h"
#include "render/Picture.h"

#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class AskedPlacement;
class CompositorWatch;
class PanelCutout;
class QWindow;
class ScreenInfo;

// One pinned image: a frameless window titled "Pinned Velmorax" that stays
// above other windows. It opens at 420 × 280 at x 240 and 240 above the
// bottom of the first screen, whatever the image, moved inside the visible
// frame of the screen it opens on where it would stick out, and shows the
// image fitted inside 10 points of padding on a translucent dark rounded
// rectangle (radius 24). The content fills the whole window, with a close
// button at its top-right corner, where the quick previews stacked at the
// screen's left edge never cover it on opening. Escape and Ctrl+W close a
// focused pin. Dragging the content moves the window, dragging near an edge
// resizes it (through the window manager, or by hand where it cannot).
// Closing it (the button, a key or the window manager) hides it and emits
// closed(); the owner then deletes it, and the image with it. Without a compositing manager the window is cut to its
// rounded rectangle (PanelCutout), so the corners show what lies behind
// rather than black.
//
// It is a utility window (_NET_WM_WINDOW_TYPE_UTILITY), which window
// managers keep floating, a tiling one included. When the screens change, a
// pin that sticks out of the visible frame of its screen moves inside it; one
// whose screen went away, inside the main screen. It keeps its size in points
// on every monitor: moved onto one of another scale, it takes the size it
// had there, in the new scale's pixels (the window system would leave it its
// pixels, half or twice the points).
class FloatingPinWindow : public QWidget, public PinWindow
{
    Q_OBJECT

public:
    static inline const QString windowTitleText = QStringLiteral("Pinned Velmorax");

    FloatingPinWindow(const Picture &image, const ScreenInfo &screens, CompositorWatch *compositor = nullptr,
                      QWidget *parent = nullptr);
    ~FloatingPinWindow() override;

    const Picture &image() const { return m_image; }
    PanelCutout *cutout() const { return m_cutout; }
    // The rounded rectangle the window shows, in its own coordinates.
    QPainterPath outline() const;

    // Shows the window, raises it and gives it the keyboard focus.
    void present() override;

    // Where every pin opens (Qt's top-left global coordinates).
    static QRect initialGeometry(const ScreenInfo &screens);
    // The close button in a window of the given width, in window coordinates.
    static QRect closeButtonRect(int windowWidth);
    QRect closeButtonRect() const { return closeButtonRect(width()); }
    // Edges of the window within this distance resize it.
    static constexpr int kResizeMargin = 6;

signals:
    // The user closed the window; hiding it (with the program's other
    // windows) does not count.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Qt::Edges edgesAt(const QPoint &point) const;
    void updateHover(const QPoint &point);
    // A shown pin on no screen any more goes inside the main one.
    void followScreens();
    // Its screen changed: on a new scale it takes its size in points again.
    void screenChanged();
    void keepSizeInPoints();

    Picture m_image;
    const ScreenInfo &m_screens;
    PanelCutout *m_cutout;
    AskedPlacement *m_placement;
    bool m_closeHovered = false;
    bool m_closePressed = false;
    // A move or resize done by hand when the window manager cannot.
    enum class Drag { none, move, resize } m_drag = Drag::none;
    Qt::Edges m_dragEdges;
    QPoint m_dragStart;
    QRect m_dragGeometry;
    // Its size in points, as the user last had it, on a screen of scale
    // m_ratio; sizes the window system gives while a change of screen is
    // answered are not the user's.
    QSize m_points;
    qreal m_ratio = 1;
    bool m_screenChanging = false;
    QPointer<QWindow> m_watchedHandle;
};

// The real pin windows, placed on the given screens.
class FloatingPinWindowFactory : public PinWindowFactory
{
public:
    explicit FloatingPinWindowFactory(const ScreenInfo &screens, CompositorWatch *compositor = nullptr)
        : m_screens(screens), m_compositor(compositor)
    {
    }
    std::unique_ptr<PinWindow> makePinWindow(const Picture &image, std::function<void()> onClose) override
    {
        auto window = std::make_unique<FloatingPinWindow>(image, m_screens, m_compositor);
        if (onClose)
            QObject::connect(window.get(), &FloatingPinWindow::closed, window.get(), std::move(onClose));
        return window;
    }

private:
    const ScreenInfo &m_screens;
    CompositorWatch *m_compositor;
};
