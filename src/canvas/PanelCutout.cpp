#include "canvas/PanelCutout.h"

#include "platform/CompositorWatch.h"
#include "platform/X11WindowHints.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QRegion PanelCutout::regionOf(const QPainterPath &outline, const QSize &size)
{
    // Drawn without antialiasing: a pixel is in when its centre is.
    if (outline.isEmpty() || size.isEmpty())
        return QRegion();
    QBitmap bits(size);
    bits.fill(Qt::color0);
    QPainter painter(&bits);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawPath(outline);
    painter.end();
    return QRegion(bits);
}

PanelCutout::PanelCutout(QWidget *window, CompositorWatch *compositor)
    : QObject(window), m_window(window), m_compositor(compositor)
{
    setObjectName(QStringLiteral("PanelCutout"));
    if (m_compositor)
        connect(m_compositor, &CompositorWatch::isActiveChanged, this, &PanelCutout::compositorChanged);
}

void PanelCutout::setOutline(std::function<QPainterPath()> outline)
{
    m_outline = std::move(outline);
    refresh();
}

bool PanelCutout::isCut() const
{
    return m_cut;
}

void PanelCutout::refresh()
{
    if (!m_window)
        return;
    const bool cut = m_outline && m_compositor && !m_compositor->isActive();
    const bool changed = cut != m_cut;
    m_cut = cut;
    if (cut) {
        m_window->winId(); // the shape goes on the native window
        if (!m_watchesScreen && m_window->windowHandle()) {
            // The shape is set in device pixels: a window that moves onto
            // a screen of another scale is cut anew.
            m_watchesScreen = true;
            connect(m_window->windowHandle(), &QWindow::screenChanged, this, &PanelCutout::refresh);
        }
        const QPainterPath outline = m_outline();
        const qreal ratio = m_window->devicePixelRatio();
        // The region is the outline within the window: a window grown
        // around the same outline (its content laid out only afterwards)
        // needs it anew, or the first cut stays clipped to the old size.
        if (changed || outline != m_applied || m_window->size() != m_appliedSize || ratio != m_appliedRatio) {
            m_applied = outline;
            m_appliedSize = m_window->size();
            m_appliedRatio = ratio;
            X11WindowHints::setBoundingShape(m_window->windowHandle(), regionOf(outline, m_window->size()));
        }
    } else if (changed) {
        m_applied = QPainterPath();
        X11WindowHints::setBoundingShape(m_window->windowHandle(), std::nullopt);
    }
    if (changed) {
        // Shadows come and go with the cut: everything is painted anew.
        m_window->update();
        for (QWidget *child : m_window->findChildren<QWidget *>())
            child->update();
        emit cutChanged(cut);
    }
}

void PanelCutout::compositorChanged()
{
    refresh();
}

PanelCutout *PanelCutout::of(const QWidget *window)
{
    return window ? window->findChild<PanelCutout *>(QStringLiteral("PanelCutout"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool PanelCutout::shadowsPainted(const QWidget *widget)
{
    const PanelCutout *cutout = widget ? of(widget->window()) : nullptr;
    return !cutout || !cutout->isCut();
}
