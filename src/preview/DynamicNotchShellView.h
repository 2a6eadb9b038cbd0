#pragma once

#include "preview/DynamicNotchPresentationState.h"
#include "preview/DynamicNotchShape.h"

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
// shape on the drawn shell while it animates, so clicks outside it fall
// through to the desktop.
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

    QSizeF shellSize() const;
    qreal shellRadius() const;
    DynamicNotchShape shellShape() const;
    // Top centre of the view, at the current size.
    QRectF shellRect() const;
    // The drawn shell in view coordinates; empty while fully transparent.
    QPainterPath hitShape() const;

    // Keeps panel's input shape on hitShape(), mapped into the panel.
    void followWithInputShape(OverlayPanel *panel);

    QVariantAnimation *expansionAnimation() const { return m_expansionAnimation; }
    QVariantAnimation *opacityAnimation() const { return m_opacityAnimation; }

signals:
    // The shell's size, shape or opacity moved.
    void shellChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Draws the view's layers inside the shell (already clipped to it).
    virtual void paintContent(QPainter &painter, const QRectF &shellRect);

private:
    void animate(QVariantAnimation *animation, bool value, DynamicNotchTransition transition);
    void setExpansion(qreal value);
    void setShellOpacity(qreal value);
    void updateInputShape();

    QPointer<DynamicNotchPresentationState> m_state;
    QSizeF m_expandedSize;
    qreal m_expandedRadius;
    qreal m_expansion = 0;
    qreal m_opacity = 0;
    QVariantAnimation *m_expansionAnimation;
    QVariantAnimation *m_opacityAnimation;
    QPointer<OverlayPanel> m_inputPanel;
};
