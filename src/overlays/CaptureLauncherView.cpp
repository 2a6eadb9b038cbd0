/*
 * Builds the launcher's pill of five mode buttons and a dismiss button, and tells a click from a
 * drag by filtering mouse events on the view, the pill and every button. Button clicks and the
 * hub's confirm notification call onCapture with a mode, the dismiss button calls onDismiss, and a
 * drag reports its translation to onDragChanged while moving and to onDragEnded on release. The
 * highlight lives in m_selectedIndex and reaches the buttons only through setSelectedIndex, which
 * both pointer hover and the hub's move notification use. The three mouse cases share
 * m_pressGlobal and m_dragging, so a move or release counts only after a recorded left press.
 */
#include "overlays/CaptureLauncherView.h"

#include "canvas/PanelDecoration.h"
#include "overlays/CaptureLauncherNotifications.h"
#include "overlays/CaptureLauncherOptionView.h"
#include "preview/SmoothAnimation.h"
#include "platform/NotificationHub.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <cmath>

// The list's order is the button order: index i here is m_buttons.at(i), the index hover, move and
// confirm all work with.
const QList<CaptureLauncherView::Option> &CaptureLauncherView::options()
{
    static const QList<Option> all = {
        {CaptureMode::area, QStringLiteral("Area"), QStringLiteral("rectangle.dashed"), QStringLiteral("1")},
        {CaptureMode::app, QStringLiteral("App"), QStringLiteral("app.dashed"), QStringLiteral("2")},
        {CaptureMode::window, QStringLiteral("Window"), QStringLiteral("macwindow"), QStringLiteral("3")},
        {CaptureMode::fullscreen, QStringLiteral("Full"), QStringLiteral("display"), QStringLiteral("4")},
        {CaptureMode::timer, QStringLiteral("Timer"), QStringLiteral("timer"), QStringLiteral("5")},
    };
    return all;
}

CaptureLauncherView::CaptureLauncherView(NotificationHub *hub, std::function<void(CaptureMode)> onCapture,
                                         std::function<void()> onDismiss, std::function<void(QSizeF)> onDragChanged,
                                         std::function<void(QSizeF)> onDragEnded, QWidget *parent)
    : QWidget(parent), m_onCapture(std::move(onCapture)), m_onDismiss(std::move(onDismiss)),
      m_onDragChanged(std::move(onDragChanged)), m_onDragEnded(std::move(onDragEnded)), m_pill(new QWidget(this))
{
    setFixedSize(viewSize);
    // The pill is as large as its row of buttons and sits in the middle of
    // the view: the room the row does not need is shared equally on both
    // sides.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(pillMargins);
    outer->addWidget(m_pill, 0, Qt::AlignCenter);
    // No system glass here: the pill takes the panels' material so the
    // symbols stay readable over any background.
    glassPanel(m_pill, 27, true);

    auto *row = new QHBoxLayout(m_pill);
    row->setContentsMargins(11, 7, 11, 7);
    row->setSpacing(6);
    row->setSizeConstraint(QLayout::SetFixedSize);
    // Buttons are added in options() order, so the confirm handler's options().at(m_selectedIndex)
    // is the mode of the highlighted button.
    for (int i = 0; i < options().size(); ++i) {
        const Option &option = options().at(i);
        auto *button = new CaptureLauncherOptionView(option.symbol, 15);
        button->setToolTip(option.key + QLatin1Char(' ') + option.title);
        // The mode is captured by value, so each button reports its own option even after the loop
        // ends.
        connect(button, &CaptureLauncherOptionView::clicked, this, [this, mode = option.mode] {
            if (m_onCapture)
                m_onCapture(mode);
        });
        connect(button, &CaptureLauncherOptionView::hovered, this,
                [this, i] { setSelectedIndex(i, SmoothAnimation::hoverCardMs); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    // The dismiss button is not added to m_buttons, so setSelectedIndex never highlights it and
    // the move notification never reaches it.
    m_dismiss = new CaptureLauncherOptionView(QStringLiteral("xmark"), 12);
    m_dismiss->setRestingOpacity(0.58);
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    connect(m_dismiss, &CaptureLauncherOptionView::clicked, this, [this] {
        if (m_onDismiss)
            m_onDismiss();
    });
    row->addWidget(m_dismiss);
    // Starts on the first option with no animation (animationMs defaults to 0).
    setSelectedIndex(0);

    // The drag is watched on the pill and on every button, beside the
    // buttons' own clicks.
    installEventFilter(this);
    m_pill->installEventFilter(this);
    for (CaptureLauncherOptionView *button : std::as_const(m_buttons))
        button->installEventFilter(this);
    m_dismiss->installEventFilter(this);

    if (hub) {
        hub->observe(CaptureLauncherNotifications::moveSelection, this, [this](const QVariant &payload) {
            // Payloads of any other type are ignored.
            if (payload.metaType() != QMetaType::fromType<CaptureLauncherSelectionDirection>())
                return;
            const int count = int(options().size());
            const bool next = payload.value<CaptureLauncherSelectionDirection>()
                              == CaptureLauncherSelectionDirection::next;
            // Adding count before the modulo keeps the previous step from going negative: with 5
            // options, previous from 0 gives (0 + 5 - 1) % 5 = 4, and next from 4 gives 5 % 5 = 0.
            setSelectedIndex(next ? (m_selectedIndex + 1) % count : (m_selectedIndex + count - 1) % count,
                             SmoothAnimation::hoverCardMs);
        });
        hub->observe(CaptureLauncherNotifications::confirmSelection, this, [this](const QVariant &) {
            if (m_onCapture)
                m_onCapture(options().at(m_selectedIndex).mode);
        });
    }
}

// No range check: an index outside 0..4 leaves every button unselected while confirm would still
// read options() at it.
void CaptureLauncherView::setSelectedIndex(int index, int animationMs)
{
    m_selectedIndex = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setSelected(i == index, animationMs);
}

bool CaptureLauncherView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left press arms a drag; any earlier drag flag is cleared.
        if (mouse->button() == Qt::LeftButton) {
            m_pressGlobal = mouse->globalPosition();
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Moves without a recorded press, or with the left button no longer held, pass on
        // untouched.
        if (!m_pressGlobal || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPointF translation = mouse->globalPosition() - *m_pressGlobal;
        // Distance is the straight-line length of the pull: (10, 10) gives about 14.14 and starts
        // a drag, (9, 10) gives about 13.45 and does not.
        if (!m_dragging && std::hypot(translation.x(), translation.y()) >= dragThreshold) {
            m_dragging = true;
            // The press becomes a drag: the button under it does not click.
            if (auto *button = qobject_cast<QAbstractButton *>(watched))
                button->setDown(false);
        }
        if (m_dragging) {
            if (m_onDragChanged)
                m_onDragChanged(QSizeF(translation.x(), translation.y()));
            // Once dragging, each move is consumed so the watched widget does not act on it.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release of another button, or one with no recorded press, passes on.
        if (mouse->button() != Qt::LeftButton || !m_pressGlobal)
            break;
        const QPointF translation = mouse->globalPosition() - *m_pressGlobal;
        const bool wasDragging = m_dragging;
        // The press state is cleared before onDragEnded runs, so the next press starts fresh
        // whatever the callback does.
        m_pressGlobal.reset();
        m_dragging = false;
        if (wasDragging) {
            if (m_onDragEnded)
                m_onDragEnded(QSizeF(translation.x(), translation.y()));
            // Consuming the release keeps the button under the pointer from getting it, so a drag
            // never ends in a click.
            return true;
        }
        // A press that never passed the threshold lets the release through, so the button's own
        // click still happens.
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
