#include "overlays/FloatingPinWindow.h"

#include "canvas/AskedPlacement.h"
#include "canvas/PanelCutout.h"
#include "platform/ScreenInfo.h"
#include "preview/DynamicNotchOverlayGeometry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

namespace {

constexpr qreal kCornerRadius = 24;
constexpr qreal kPadding = 10;
// Opaque: the window floats over others, and a compositor would show them
// sharply through a translucent frame.
const QColor kFill(24, 26, 30);
const QColor kButtonFill(255, 255, 255, 46);
const QColor kButtonHover(236, 84, 76);
constexpr int kButtonSide = 16;
constexpr int kButtonInset = 14;

// rect moved the least that brings it inside area (its top-left corner
// inside where it is larger).
QRectF movedInside(QRectF rect, const QRectF &area)
{
    if (area.isEmpty())
        return rect;
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

// The visible frame of the screen a frame lies on most, or of the main
// screen (else the first) when it lies on none.
QRectF visibleFrameFor(const ScreenInfo &screens, const QRectF &frame)
{
    const QList<ScreenDescription> all = screens.screens();
    int index = DynamicNotchOverlayGeometry::panelScreen(screens, frame, true);
    if (index < 0)
        index = screens.mainScreenIndex();
    if (index < 0 || index >= all.size())
        index = all.isEmpty() ? -1 : 0;
    return index >= 0 ? all.at(index).visibleFrame : QRectF();
}

} // namespace

FloatingPinWindow::FloatingPinWindow(const Picture &image, const ScreenInfo &screens, CompositorWatch *compositor,
                                     QWidget *parent)
    // A utility window: window managers keep it floating (i3 tiles a
    // normal one) and above the program's other windows.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_image(image)
    , m_screens(screens)
    , m_cutout(new PanelCutout(this, compositor))
    , m_placement(new AskedPlacement(this))
{
    setWindowTitle(windowTitleText);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setGeometry(initialGeometry(screens));
    m_points = size();
    m_cutout->setOutline([this] { return outline(); });
    screens.watchChanges(this, [this] { followScreens(); });
}

FloatingPinWindow::~FloatingPinWindow() = default;

void FloatingPinWindow::followScreens()
{
    if (!isVisible())
        return;
    const QRectF frame(geometry());
    const QRectF area = visibleFrameFor(m_screens, frame);
    if (area.isEmpty() || area.contains(frame))
        return;
    const QSizeF size = frame.size().boundedTo(area.size());
    // Partly on a screen (its monitor became smaller, or went and the window
    // manager pulled the pin partly back on another): moved the least that
    // brings it inside. On none: 240 from the area's left and bottom edges,
    // as a new pin is from the first screen's.
    const QRectF wanted = DynamicNotchOverlayGeometry::panelScreen(m_screens, frame, true) >= 0
        ? QRectF(frame.topLeft(), size)
        : QRectF(area.left() + 240, area.bottom() - 240 - size.height(), size.width(), size.height());
    const QRect inside = movedInside(wanted, area).toRect();
    setGeometry(inside);
}

QPainterPath FloatingPinWindow::outline() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    return shape;
}

void FloatingPinWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QWindow *handle = windowHandle();
    if (!m_screenChanging && (!handle || handle->devicePixelRatio() == m_ratio))
        m_points = size();
    m_cutout->refresh();
}

void FloatingPinWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWindow *handle = windowHandle();
    if (handle && handle != m_watchedHandle) {
        m_watchedHandle = handle;
        m_ratio = handle->devicePixelRatio();
        connect(handle, &QWindow::screenChanged, this, &FloatingPinWindow::screenChanged);
    }
}

void FloatingPinWindow::screenChanged()
{
    m_screenChanging = true;
    // Qt hands the window its size on the new scale right after the signal:
    // the size is answered on the next turn.
    QTimer::singleShot(0, this, &FloatingPinWindow::keepSizeInPoints);
}

void FloatingPinWindow::keepSizeInPoints()
{
    if (!m_screenChanging)
        return;
    m_screenChanging = false;
    const QWindow *handle = windowHandle();
    if (!handle || handle->devicePixelRatio() == m_ratio)
        return;
    m_ratio = handle->devicePixelRatio();
    if (size() == m_points || !isVisible())
        return;
    const QRectF wanted(geometry().topLeft(), QSizeF(m_points));
    const QRectF area = visibleFrameFor(m_screens, wanted);
    const QSizeF fitted = area.isEmpty() ? wanted.size() : wanted.size().boundedTo(area.size());
    // A place the program asked for a moment ago stays held at the new
    // size; a pin the user is moving is left to the user.
    const bool held = m_placement->isHolding();
    setGeometry(movedInside(QRectF(wanted.topLeft(), fitted), area).toRect());
    m_points = wanted.size().toSize();
    if (!held)
        m_placement->release();
}

QRect FloatingPinWindow::initialGeometry(const ScreenInfo &screens)
{
    // 240 from the left and from the bottom of the first screen, inside the
    // visible frame of the screen that is on (a first screen lower than
    // 520 would have it above its top edge).
    const QRectF wanted = ScreenInfo::flipped(QRectF(240, 240, 420, 280), screens.firstScreenHeight());
    return movedInside(wanted, visibleFrameFor(screens, wanted)).toRect();
}

QRect FloatingPinWindow::closeButtonRect(int windowWidth)
{
    return QRect(windowWidth - kButtonInset - kButtonSide, kButtonInset, kButtonSide, kButtonSide);
}

void FloatingPinWindow::present()
{
    m_cutout->refresh();
    show();
    raise();
    activateWindow();
}

void FloatingPinWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void FloatingPinWindow::keyPressEvent(QKeyEvent *event)
{
    const bool controlW = event->key() == Qt::Key_W
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if ((event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier))
        || controlW || event->matches(QKeySequence::Close)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingPinWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const QPainterPath shape = outline();
    p.setClipPath(shape);
    p.fillPath(shape, kFill);

    if (!m_image.isNull() && m_image.width() > 0 && m_image.height() > 0) {
        const QRectF room = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
        const QSizeF fitted = m_image.size().scaled(room.size(), Qt::KeepAspectRatio);
        const QRectF target(room.center().x() - fitted.width() / 2, room.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        p.drawImage(target, m_image.bitmap());
    }

    const QRectF button = QRectF(closeButtonRect());
    p.setPen(Qt::NoPen);
    p.setBrush(m_closeHovered ? kButtonHover : kButtonFill);
    p.drawEllipse(button);
    QPen cross(QColor(255, 255, 255, 230), 1.6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    const QRectF mark = button.adjusted(5, 5, -5, -5);
    p.drawLine(mark.topLeft(), mark.bottomRight());
    p.drawLine(mark.topRight(), mark.bottomLeft());
}

Qt::Edges FloatingPinWindow::edgesAt(const QPoint &point) const
{
    Qt::Edges edges;
    if (point.x() < kResizeMargin)
        edges |= Qt::LeftEdge;
    if (point.x() >= width() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (point.y() < kResizeMargin)
        edges |= Qt::TopEdge;
    if (point.y() >= height() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

void FloatingPinWindow::updateHover(const QPoint &point)
{
    const bool hovered = closeButtonRect().contains(point);
    if (hovered != m_closeHovered) {
        m_closeHovered = hovered;
        update(closeButtonRect());
    }
    const Qt::Edges edges = hovered ? Qt::Edges() : edgesAt(point);
    if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void FloatingPinWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (closeButtonRect().contains(point)) {
        m_closePressed = true;
        return;
    }
    const Qt::Edges edges = edgesAt(point);
    // The user moves it from here on.
    m_placement->release();
    QWindow *window = windowHandle();
    const bool handedOver = window && (edges ? window->startSystemResize(edges) : window->startSystemMove());
    if (handedOver)
        return;
    m_drag = edges ? Drag::resize : Drag::move;
    m_dragEdges = edges;
    m_dragStart = event->globalPosition().toPoint();
    m_dragGeometry = geometry();
}

void FloatingPinWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::none) {
        if (!(event->buttons() & Qt::LeftButton))
            updateHover(event->position().toPoint());
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_dragStart;
    if (m_drag == Drag::move) {
        move(m_dragGeometry.topLeft() + delta);
        return;
    }
    QRect next = m_dragGeometry;
    const QSize least = minimumSizeHint().expandedTo(QSize(2 * kResizeMargin + 1, 2 * kResizeMargin + 1));
    if (m_dragEdges & Qt::LeftEdge)
        next.setLeft(std::min(next.left() + delta.x(), next.right() - least.width() + 1));
    if (m_dragEdges & Qt::RightEdge)
        next.setRight(std::max(next.right() + delta.x(), next.left() + least.width() - 1));
    if (m_dragEdges & Qt::TopEdge)
        next.setTop(std::min(next.top() + delta.y(), next.bottom() - least.height() + 1));
    if (m_dragEdges & Qt::BottomEdge)
        next.setBottom(std::max(next.bottom() + delta.y(), next.top() + least.height() - 1));
    setGeometry(next);
}

void FloatingPinWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_drag = Drag::none;
    if (m_closePressed) {
        m_closePressed = false;
        if (closeButtonRect().contains(event->position().toPoint()))
            close();
    }
}

void FloatingPinWindow::leaveEvent(QEvent *event)
{
    if (m_closeHovered) {
        m_closeHovered = false;
        update(closeButtonRect());
    }
    QWidget::leaveEvent(event);
}
