#pragma once

#include "capture/PinWindowFactory.h"
#include "render/Picture.h"

#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QWidget>

class CompositorWatch;
class PanelCutout;
class ScreenInfo;

// One pinned image: a frameless window titled "Pinned Velmorax" that stays
// above other windows. It opens at 420 × 280 at x 240 and 240 above the
// bottom of the first screen, whatever the image, and shows the image fitted
// inside 10 points of padding on a translucent dark rounded rectangle
// (radius 24). The content fills the whole window, with a close button where
// a title bar's would be. Dragging the content moves the window, dragging
// near an edge resizes it (through the window manager, or by hand where it
// cannot). Closing hides the window; it is not deleted, and its owner keeps
// it for the rest of the run. Without a compositing manager the window is cut
// to its rounded rectangle (PanelCutout), so the corners show what lies
// behind rather than black.
class FloatingPinWindow : public QWidget, public PinWindow
{
    Q_OBJECT

public:
    FloatingPinWindow(const Picture &image, const ScreenInfo &screens, CompositorWatch *compositor = nullptr,
                      QWidget *parent = nullptr);

    const Picture &image() const { return m_image; }
    PanelCutout *cutout() const { return m_cutout; }
    // The rounded rectangle the window shows, in its own coordinates.
    QPainterPath outline() const;

    // Shows the window, raises it and gives it the keyboard focus.
    void present() override;

    // Where every pin opens (Qt's top-left global coordinates).
    static QRect initialGeometry(const ScreenInfo &screens);
    // The close button, in window coordinates.
    static QRect closeButtonRect();
    // Edges of the window within this distance resize it.
    static constexpr int kResizeMargin = 6;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Qt::Edges edgesAt(const QPoint &point) const;
    void updateHover(const QPoint &point);

    Picture m_image;
    PanelCutout *m_cutout;
    bool m_closeHovered = false;
    bool m_closePressed = false;
    // A move or resize done by hand when the window manager cannot.
    enum class Drag { none, move, resize } m_drag = Drag::none;
    Qt::Edges m_dragEdges;
    QPoint m_dragStart;
    QRect m_dragGeometry;
};

// The real pin windows, placed on the given screens.
class FloatingPinWindowFactory : public PinWindowFactory
{
public:
    explicit FloatingPinWindowFactory(const ScreenInfo &screens, CompositorWatch *compositor = nullptr)
        : m_screens(screens), m_compositor(compositor)
    {
    }
    std::unique_ptr<PinWindow> makePinWindow(const Picture &image) override
    {
        return std::make_unique<FloatingPinWindow>(image, m_screens, m_compositor);
    }

private:
    const ScreenInfo &m_screens;
    CompositorWatch *m_compositor;
};
