#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QSize>

#include <functional>

class CompositorWatch;
class QWidget;

// Keeps a translucent top-level window presentable with and without a
// compositing manager. With one, the window stays as it is: its transparent
// parts show what lies behind. Without one they would show black, so the
// window is cut to its outline (the X SHAPE bounding region): nothing outside
// the outline is drawn or takes a click, and the window's drop shadows are
// left out (shadowsPainted() is false), since they could only show as black.
// The cut follows the compositor live.
//
// Use: the window makes one (it becomes the cutout's parent) and gives it
// the outline as a function of the window's current state, in window
// coordinates; it calls refresh() whenever that outline may have moved
// (resize, animation, hover) and before mapping. A change of the window's
// size alone is enough for a new cut, whether the outline moved or not. No
// outline, or no compositor watch: the window is never cut.
class PanelCutout : public QObject
{
    Q_OBJECT

public:
    PanelCutout(QWidget *window, CompositorWatch *compositor);

    void setOutline(std::function<QPainterPath()> outline);
    bool hasOutline() const { return bool(m_outline); }
    // Applies the current outline (or none) to the window.
    void refresh();

    // True while the window is cut to its outline.
    bool isCut() const;
    // The outline as last applied; empty when the window is not cut.
    QPainterPath appliedOutline() const { return m_applied; }
    // The outline as it is now (whether the window is cut or not).
    QPainterPath outline() const { return m_outline ? m_outline() : QPainterPath(); }
    // The pixels an outline covers in a window of `size`: a pixel is in when
    // its centre is. This is the bounding region the window is cut to.
    static QRegion regionOf(const QPainterPath &outline, const QSize &size);

    // Whether a widget's drop shadows may be painted: false inside a window
    // that is cut to its outline.
    static bool shadowsPainted(const QWidget *widget);
    static PanelCutout *of(const QWidget *window);

signals:
    // The window was cut or uncut (the compositor came or went).
    void cutChanged(bool cut);

private:
    void compositorChanged();

    QPointer<QWidget> m_window;
    QPointer<CompositorWatch> m_compositor;
    std::function<QPainterPath()> m_outline;
    QPainterPath m_applied;
    QSize m_appliedSize;
    qreal m_appliedRatio = 0;
    bool m_cut = false;
    bool m_watchesScreen = false;
};
