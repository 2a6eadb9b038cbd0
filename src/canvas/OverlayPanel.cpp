#include "canvas/OverlayPanel.h"

#include "canvas/AskedPlacement.h"
#include "canvas/LevelRegistry.h"
#include "canvas/PanelCutout.h"
#include "canvas/PanelDecoration.h"
#include "canvas/PanelShape.h"
#include "platform/X11WindowHints.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

QRect pixelRect(const QRectF &frame)
{
    return QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height()));
}

// On every desktop, above normal windows, out of the task bar and pager. Set
// before each mapping: a window manager drops a withdrawn window's states.
const QStringList &panelStates()
{
    static const QStringList states = {
        QStringLiteral("_NET_WM_STATE_ABOVE"),
        QStringLiteral("_NET_WM_STATE_STICKY"),
        QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"),
        QStringLiteral("_NET_WM_STATE_SKIP_PAGER"),
    };
    return states;
}

} // namespace

OverlayPanel::OverlayPanel(const Recipe &recipe, LevelRegistry *levels, QWidget *parent)
    : QWidget(parent)
    , m_levels(levels)
    , m_level(recipe.level)
    , m_canBecomeKey(recipe.canBecomeKey)
    , m_bypass(recipe.bypassWindowManager && !recipe.canBecomeKey)
    , m_cutout(new PanelCutout(this, levels ? levels->compositor() : nullptr))
    , m_pointerWatch(new QTimer(this))
{
    // Kept where it is put, whatever decorations a window manager means.
    new AskedPlacement(this);
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::NoDropShadowWindowHint;
    if (!m_canBecomeKey)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (m_bypass)
        flags |= Qt::BypassWindowManagerHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt shows tooltips only in the active window, and most panels never
    // become active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(recipe.title);
    setGeometry(QRect(QPoint(0, 0), recipe.initialSize));
    // The native window exists from the start, as the panel's window device
    // does on the original desktop, so its states can be set before mapping.
    winId();
    // The input shape is set in device pixels: set anew on a screen of
    // another scale.
    connect(windowHandle(), &QWindow::screenChanged, this, &OverlayPanel::applyInputShape);
    if (m_levels)
        m_levels->add(this);
    m_pointerWatch->setInterval(pointerWatchMs);
    connect(m_pointerWatch, &QTimer::timeout, this, &OverlayPanel::followPointer);
}

OverlayPanel::~OverlayPanel()
{
    if (m_levels)
        m_levels->remove(this);
}

void OverlayPanel::setLevel(int level)
{
    if (m_level == level)
        return;
    m_level = level;
    if (isVisible() && m_levels)
        m_levels->restack();
}

void OverlayPanel::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        m_content->setGeometry(rect());
        m_content->show();
    }
}

void OverlayPanel::orderFrontRegardless()
{
    if (!isVisible()) {
        X11WindowHints::addNetWmStates(windowHandle(), panelStates());
        // Some window managers (openbox) put a window on every desktop only
        // for _NET_WM_DESKTOP, not for the sticky state: set before the map
        // and asked for again after it.
        X11WindowHints::setNetWmDesktop(windowHandle(), X11WindowHints::allDesktops);
        // Cut before mapping (with the layout of the last show), and again
        // once the content is laid out for this one.
        m_cutout->refresh();
        show();
        X11WindowHints::requestNetWmStates(windowHandle(), panelStates());
        X11WindowHints::setNetWmDesktop(windowHandle(), X11WindowHints::allDesktops);
        applyInputShape();
        m_cutout->refresh();
    }
    m_hasBeenShown = true;
    if (m_levels) {
        m_levels->orderedFront(this);
        m_levels->restack();
    } else {
        raise();
    }
}

void OverlayPanel::orderOut()
{
    hide();
}

void OverlayPanel::makeKey()
{
    if (!m_canBecomeKey || !isVisible())
        return;
    activateWindow();
    raise();
    if (m_levels)
        m_levels->restack();
}

void OverlayPanel::closePanel()
{
    hide();
    ++m_closeCount;
    emit closed();
}

void OverlayPanel::closeEvent(QCloseEvent *event)
{
    // The panel is never released by a close, and the owner decides how it
    // closes.
    event->ignore();
    if (m_closeHandler)
        m_closeHandler();
    else
        closePanel();
}

void OverlayPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
    m_cutout->refresh();
}

void OverlayPanel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_pointerWatch->stop();
    setPointerInside(true);
}

void OverlayPanel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Left the window, but perhaps only into a part the cut leaves out.
    if (m_cutout->isCut() && pointerInHitArea()) {
        m_pointerWatch->start();
        return;
    }
    m_pointerWatch->stop();
    setPointerInside(false);
}

void OverlayPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pointerWatch->stop();
    setPointerInside(false);
}

void OverlayPanel::followPointer()
{
    if (isVisible() && m_cutout->isCut() && pointerInHitArea())
        return;
    m_pointerWatch->stop();
    setPointerInside(false);
}

bool OverlayPanel::pointerInHitArea() const
{
    const QPoint local = mapFromGlobal(QCursor::pos());
    return rect().contains(local) && acceptsInputAt(QPointF(local) + QPointF(0.5, 0.5));
}

void OverlayPanel::setPointerInside(bool inside)
{
    if (m_pointerInside == inside)
        return;
    m_pointerInside = inside;
    emit pointerInsideChanged(inside);
}

void OverlayPanel::setOutline(std::function<QPainterPath()> outline)
{
    m_cutout->setOutline(std::move(outline));
}

void OverlayPanel::updateOutline()
{
    m_cutout->refresh();
}

QPainterPath OverlayPanel::outlineOf(const QWidget *descendant) const
{
    if (!descendant || !isAncestorOf(descendant) || descendant->isHidden())
        return QPainterPath();
    const auto *decoration = descendant->findChild<PanelDecoration *>(QString(), Qt::FindDirectChildrenOnly);
    const QRectF rect(QRect(descendant->mapTo(this, QPoint(0, 0)), descendant->size()));
    return PanelShape::path(rect, decoration ? decoration->radius() : 0);
}

void OverlayPanel::setAlpha(qreal alpha)
{
    setWindowOpacity(qBound<qreal>(0, alpha, 1));
}

void OverlayPanel::setFrame(const QRectF &frame)
{
    if (m_frameAnimation)
        m_frameAnimation->stop();
    setGeometry(windowRect(frame));
}

void OverlayPanel::setFrameOrigin(const QPointF &origin)
{
    setFrame(QRectF(origin, frame().size()));
}

void OverlayPanel::setFrameMargins(const QMargins &margins)
{
    if (m_frameMargins == margins)
        return;
    const QRectF kept = frame();
    m_frameMargins = margins;
    setFrame(kept);
}

QRect OverlayPanel::windowRect(const QRectF &frame) const
{
    return pixelRect(frame).marginsAdded(m_frameMargins);
}

void OverlayPanel::animateFrame(const QRectF &frame, int msecs, const QEasingCurve &curve)
{
    if (msecs <= 0) {
        setFrame(frame);
        return;
    }
    if (!m_frameAnimation)
        m_frameAnimation = new QPropertyAnimation(this, "geometry", this);
    m_frameAnimation->stop();
    m_frameAnimation->setDuration(msecs);
    m_frameAnimation->setEasingCurve(curve);
    m_frameAnimation->setStartValue(geometry());
    m_frameAnimation->setEndValue(windowRect(frame));
    m_frameAnimation->start();
}

void OverlayPanel::setInputShape(const std::optional<QPainterPath> &shape)
{
    m_inputShape = shape;
    applyInputShape();
}

bool OverlayPanel::acceptsInputAt(const QPointF &localPoint) const
{
    if (!m_inputShape)
        return QRectF(rect()).contains(localPoint);
    return m_inputShape->contains(localPoint);
}

void OverlayPanel::applyInputShape()
{
    std::optional<QRegion> region;
    if (m_inputShape)
        region = QRegion(m_inputShape->toFillPolygon().toPolygon(), m_inputShape->fillRule());
    X11WindowHints::setInputShape(windowHandle(), region);
}
