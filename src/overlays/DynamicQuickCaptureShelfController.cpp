/*
 * Owns the shelf's OverlayPanel and view and orders their opening and closing through the
 * presentation state. The constructor builds the panel from a recipe, puts the view in it and
 * routes the window's close request to close(). show() places the panel and opens the state, in
 * two turns when the panel was hidden. dismiss() queues completions and starts at most one close;
 * finishClose() closes the panel, reports onClose once, then runs the queued completions. While
 * the shelf is shown and not closing, screen changes re-place it.
 */
#include "overlays/DynamicQuickCaptureShelfController.h"

#include "canvas/OverlayPanel.h"
#include "overlays/DynamicQuickCaptureShelfView.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "preview/DynamicNotchAnimation.h"
#include "preview/DynamicNotchOverlayGeometry.h"
#include "preview/DynamicNotchPresentationState.h"
#include "preview/DynamicNotchShellView.h"

DynamicQuickCaptureShelfController::DynamicQuickCaptureShelfController(CaptureStore *store, Callbacks callbacks,
                                                                       const ScreenInfo &screens,
                                                                       Scheduler &scheduler, LevelRegistry *levels,
                                                                       DragStarter *dragStarter, QObject *parent)
    : QuickCaptureShelf(parent), m_callbacks(std::move(callbacks)), m_screens(screens), m_scheduler(scheduler),
      m_state(new DynamicNotchPresentationState(this))
{
    OverlayPanel::Recipe recipe;
    recipe.title = QStringLiteral("Velmorax Quick Capture Shelf");
    recipe.level = OverlayPanel::statusBarLevel;
    recipe.canBecomeKey = false;
    recipe.bypassWindowManager = true;
    recipe.initialSize = DynamicNotchOverlayGeometry::collapsedSize.toSize();
    m_panel = new OverlayPanel(recipe, levels);
    m_panel->setFrameMargins(DynamicNotchShellView::windowRoom());
    // The view gets every callback but onClose, which only finishClose reports.
    DynamicQuickCaptureShelfView::Callbacks viewCallbacks{m_callbacks.onCopy, m_callbacks.onCopyAndSave,
                                                          m_callbacks.onEdit, m_callbacks.onDelete,
                                                          m_callbacks.onDragOut, m_callbacks.dragFile};
    m_view = new DynamicQuickCaptureShelfView(store, m_state, viewCallbacks, dragStarter);
    m_panel->setContent(m_view);
    m_view->followWithInputShape(m_panel);
    // The close request is handled through a QPointer, so a request arriving after the controller
    // is gone does nothing.
    QPointer<DynamicQuickCaptureShelfController> self(this);
    m_panel->setCloseRequestHandler([self] {
        if (self)
            self->close();
    });
    m_screens.watchChanges(this, [this] {
        // A closing shelf is not moved, so the close animation plays where it began.
        if (m_panel && m_panel->isVisible() && !m_isClosing)
            m_panel->setFrame(placement());
    });
}

QRectF DynamicQuickCaptureShelfController::placement() const
{
    // A shown shelf stays on its screen; a new one goes under the pointer.
    const int current =
        DynamicNotchOverlayGeometry::panelScreen(m_screens, m_panel->frame(), m_panel->hasBeenShown());
    const int screen = DynamicNotchOverlayGeometry::targetScreen(m_screens, current);
    return DynamicNotchOverlayGeometry::frame(m_screens, DynamicNotchOverlayGeometry::quickPreviewSize, 0, screen);
}

DynamicQuickCaptureShelfController::~DynamicQuickCaptureShelfController()
{
    // The panel is deleted here; if it is already gone the QPointer is null and the delete does
    // nothing.
    delete m_panel;
}

void DynamicQuickCaptureShelfController::show()
{
    if (!m_panel)
        return;
    const QRectF frame = placement();
    if (!m_panel->isVisible()) {
        m_panel->setFrame(frame);
        m_panel->setAlpha(1);
        // A hidden panel first shows the collapsed state at once; the open flags wait a turn, so
        // the opening animates from a state already on screen.
        m_state->setFlags(false, false, DynamicNotchTransition::immediate);
        m_panel->orderFrontRegardless();
        m_scheduler.nextTurn(this, [this] { m_state->setFlags(true, true, DynamicNotchTransition::open); });
        return;
    }
    // A shown shelf re-opens in place, and its frame is set again from the current placement.
    m_state->setFlags(true, true, DynamicNotchTransition::open);
    m_panel->setFrame(frame);
}

void DynamicQuickCaptureShelfController::dismiss(bool animated, std::function<void()> completion)
{
    // After the close a completion has nothing to wait for.
    if (m_didNotifyClose) {
        // Once the close has been reported, a completion runs at once, inside this call.
        if (completion)
            completion();
        return;
    }
    // Every completion runs once the close is over, in the order given.
    if (completion)
        m_pendingCompletions.push_back(std::move(completion));
    // A dismiss during a close only adds its completion; its animated flag is ignored.
    if (m_isClosing)
        return;
    m_isClosing = true;
    if (!animated) {
        finishClose();
        return;
    }
    m_state->setFlags(false, false, DynamicNotchTransition::close);
    // The panel stays up for the close animation's length before finishClose runs.
    m_scheduler.after(DynamicNotchAnimation::closeDurationMs, this, [this] { finishClose(); });
}

QRectF DynamicQuickCaptureShelfController::frame() const
{
    // An empty rectangle stands for no panel, a hidden one or one that is closing.
    if (!m_panel || !m_panel->isVisible() || m_isClosing)
        return {};
    return m_panel->frame();
}

void DynamicQuickCaptureShelfController::close()
{
    dismiss(true, nullptr);
}

void DynamicQuickCaptureShelfController::finishClose()
{
    if (m_panel)
        m_panel->closePanel();
    std::vector<std::function<void()>> completions;
    // The queue is emptied before any completion runs, so a completion that calls dismiss runs at
    // once instead of being added to a list that is being walked.
    completions.swap(m_pendingCompletions);
    // onClose reports once even if finishClose runs again.
    if (!m_didNotifyClose) {
        m_didNotifyClose = true;
        if (m_callbacks.onClose)
            m_callbacks.onClose();
    }
    for (const auto &completion : completions)
        completion();
}

OverlayPanel *DynamicQuickCaptureShelfController::panel() const
{
    return m_panel;
}
