#pragma once

#include "preview/DynamicNotchPresentationState.h"
#include "preview/DynamicNotchShape.h"

#include <QMargins>
#include <QPainterPath>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

class OverlayPanel;
class QVariantAnimation;

// The root of a notch view: a notch shell hanging from the top centre of the
// widget that grows from the pill (126 x 8, radius 4) into the expanded body
// (expandedSize, expandedRadius) while the state's isExpanded is true, and is
// opaque while isVisible is true. Each flag change animates with the
// transition it was written with, from wherever the shell is at that moment.
//
// Use: a notch view (quick preview, shelf, history carousel) derives from it,
// draws its layers in paintContent() (clipped to the shell) and places its
// child widgets by shellRect(). followWithInputShape() keeps a panel's input
// shape and outline on the drawn shell while it animates, so clicks outside
// it fall through to the desktop, and a panel cut to its outline (no
// compositor) shows only the shell. A notch panel's window leaves
// windowRoom() below the panel (its frame margins): the shadows under the
// shell fade out over what lies behind instead of ending in a straight line
// at the window's lower edge. Beside the body its inset from the panel's
// sides holds them; the view keeps the shell at the top centre of whatever
// size the window gives it.
//
// Two optional layers sit inside the shell. The collapsed layer (turned on
// with showCollapsedLayer(): the "camera.viewfinder" symbol and a small
// capsule, with a dot where asked) is opaque only while the view is visible
// and not expanded; it fades with the transition of the flag
// change that moves it, and shrinks to 0.68 × 0.78 about the top as the shell
// expands. The expanded layer fades with the expansion, growing from 0.34 ×
// 0.06 about the top centre and 20 points higher; its child widgets
// (expandedLayerWidgets()) are shown only once the shell is fully open, and
// are drawn through that transform while it opens or closes, after
// paintExpandedLayer().
class DynamicNotchShellView : public QWidget
{
    Q_OBJECT

public:
    DynamicNotchShellView(DynamicNotchPresentationState *state, const QSizeF &expandedSize, qreal expandedRadius,
                          QWidget *parent = nullptr);

    DynamicNotchPresentationState *presentationState() const { return m_state; }
    // 0: the pill; 1: the expanded body (the animated value).
    qreal expansion() const { return m_expansion; }
    // 0 ... 1, the animated opacity of the whole shell.
    qreal shellOpacity() const { return m_opacity; }

    // The expanded body's size. A view whose content needs more room than
    // its body has (a notice that wraps) grows it downward; the shell, its
    // input shape and outline follow at once.
    QSizeF expandedSize() const { return m_expandedSize; }
    void setExpandedSize(const QSizeF &size);

    QSizeF shellSize() const;
    qreal shellRadius() const;
    DynamicNotchShape shellShape() const;
    // Top centre of the view, at the current size.
    QRectF shellRect() const;
    // The drawn shell in view coordinates; empty while fully transparent.
    QPainterPath hitShape() const;
    // 0 ... 1, the animated opacity of the collapsed layer.
    qreal collapsedOpacity() const { return m_collapsedOpacity; }
    // Draws the collapsed layer, with a dot after its capsule or without.
    void showCollapsedLayer(bool dot)
    {
        m_hasCollapsedLayer = true;
        m_collapsedDot = dot;
    }
    // True once the shell is fully open: the expanded layer's widgets show.
    bool isFullyOpen() const { return m_expansion >= 1 && m_opacity >= 1; }
    // The expanded layer's placement at the current expansion, mapping the
    // layer's own coordinates (those of the open view) into the view.
    QTransform expandedLayerTransform() const;

    // The room a notch panel's window leaves around the panel for the
    // shell's shadows: below it only.
    static QMargins windowRoom();

    // Keeps panel's input shape and outline on hitShape(), mapped into the panel.
    void followWithInputShape(OverlayPanel *panel);

    QVariantAnimation *expansionAnimation() const { return m_expansionAnimation; }
    QVariantAnimation *opacityAnimation() const { return m_opacityAnimation; }
    QVariantAnimation *collapsedAnimation() const { return m_collapsedAnimation; }

signals:
    // The shell's size, shape or opacity moved.
    void shellChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Draws the view's layers inside the shell (already clipped to it).
    virtual void paintContent(QPainter &painter, const QRectF &shellRect);
    // Draws the expanded layer's own drawing, after paintContent(), already
    // transformed by expandedLayerTransform() and faded with the expansion,
    // in the coordinates of the open view.
    virtual void paintExpandedLayer(QPainter &painter);
    // The widgets of the expanded layer, in paint order. They are drawn
    // through the layer's transform while the shell is not fully open.
    virtual QList<QWidget *> expandedLayerWidgets() const { return {}; }

private:
    void animate(QVariantAnimation *animation, bool value, DynamicNotchTransition transition);
    void setExpansion(qreal value);
    void setShellOpacity(qreal value);
    void setCollapsedOpacity(qreal value);
    void followFlagsWithCollapsedLayer(DynamicNotchTransition transition);
    void paintCollapsedLayer(QPainter &painter, const QRectF &shellRect) const;
    void updateInputShape();

    QPointer<DynamicNotchPresentationState> m_state;
    QSizeF m_expandedSize;
    qreal m_expandedRadius;
    qreal m_expansion = 0;
    qreal m_opacity = 0;
    qreal m_collapsedOpacity = 0;
    bool m_hasCollapsedLayer = false;
    bool m_collapsedDot = false;
    QVariantAnimation *m_expansionAnimation;
    QVariantAnimation *m_opacityAnimation;
    QVariantAnimation *m_collapsedAnimation;
    QPointer<OverlayPanel> m_inputPanel;
};
