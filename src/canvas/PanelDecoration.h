#pragma once

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <memory>

// The shared panel looks, put on any widget:
// - softDepth(widget, radius): the rims over the widget and its shadows
//   (SoftDepth), nothing else; no hit shape.
// - glassPanel(widget, radius, interactive): the panel material (one
//   translucent dark fill, ChromeLook::panelMaterial) in the panel shape
//   behind the widget's own painting, then softDepth, and the panel shape as
//   the hit shape.
// - clearNativeGlass(widget, radius, interactive): only the hit shape;
//   nothing is drawn (there is no system glass here).
// `interactive` changes nothing here (no glass that answers the pointer).
// A glass panel may take another material colour, and may show what lies
// under it in its own window blurred through the material (BackdropBlur):
// where the window's pixels cannot be read, the material is drawn opaque.
// In a window with a translucent background (the floating panels) what lies
// under a panel belongs to other windows, which cannot be read and which a
// compositor would show sharply through the material: there the material
// is always opaque, in the same colour.
//
// The decoration watches the widget: it paints the material and rims around
// the widget's own paint event, and the shadows and the outer half of the
// outer rim in its parent's paint event (after the parent has painted, before
// the children do), so they can fall outside the widget. A top-level widget has no parent to carry its
// shadows: its window leaves room for them itself. In a window with a clear
// background (the floating panels) a panel whose shadows reach past the
// window's edge goes without them: cut off there, they would show as a
// square around it. Pointer presses, moves,
// releases and wheel turns in a cut-off corner do not reach a widget with a
// hit shape. The decoration is a child of the widget; the panel shape fills
// the widget's rectangle.
class BackdropBlur;

class PanelDecoration : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        softDepth,
        glassPanel,
        clearNativeGlass,
    };

    PanelDecoration(QWidget *widget, Kind kind, qreal radius, bool interactive = false);
    ~PanelDecoration() override;

    Kind kind() const { return m_kind; }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool interactive() const { return m_interactive; }

    // The material a glass panel fills its shape with (ChromeLook's panel
    // material unless set).
    QColor material() const { return m_material; }
    void setMaterial(const QColor &material);
    // Whether a glass panel blurs what lies under it behind its material.
    bool blursBackdrop() const { return m_backdrop != nullptr; }
    void setBlursBackdrop(bool blurs);

    // The panel shape in the widget's coordinates.
    QPainterPath shape() const;
    // Whether a pointer at `position` (widget coordinates) reaches the widget.
    bool hits(const QPointF &position) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PreparedMaterial;

    void watchParent();
    bool floatsOverOtherWindows() const;
    // The material as this panel fills its shape with it.
    QColor surfaceMaterial() const;
    void prepareMaterial();
    void paintMaterial(const QRegion &region);
    bool drawsDepth() const { return m_kind != Kind::clearNativeGlass; }
    bool hasHitShape() const { return m_kind != Kind::softDepth; }

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_parent;
    Kind m_kind;
    qreal m_radius;
    bool m_interactive;
    bool m_pressRefused = false;
    QColor m_material;
    std::unique_ptr<BackdropBlur> m_backdrop;
    // The material picture made on a worker thread for the first paint.
    std::shared_ptr<PreparedMaterial> m_preparedMaterial;
};

PanelDecoration *softDepth(QWidget *widget, qreal radius);
PanelDecoration *glassPanel(QWidget *widget, qreal radius, bool interactive = false);
PanelDecoration *clearNativeGlass(QWidget *widget, qreal radius, bool interactive = false);
