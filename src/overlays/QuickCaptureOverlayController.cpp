/*
 * Builds one quick-preview panel: an OverlayPanel hosting a QuickCaptureOverlayView, in the
 * classic or notch style chosen once from the screens' notch test. The panel's pointer-inside
 * changes drive the view's hover, and the shared presentation state's flags drive the notch
 * shell's opening and closing. show() and moveToStackPosition() turn a stack index into a frame
 * and window level through frameFor(), and screen changes put a visible panel back at its index.
 * close() plays the notch close animation when it can, then finishClose() closes the panel and
 * runs onClose.
 */
#include "overlays/QuickCaptureOverlayController.h"

#include "canvas/OverlayPanel.h"
#include "canvas/PanelShape.h"
#include "overlays/QuickCaptureOverlayView.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "preview/ClassicOverlayGeometry.h"
#include "preview/DynamicNotchAnimation.h"
#include "preview/DynamicNotchOverlayGeometry.h"
#include "preview/DynamicNotchPresentationState.h"
#include "preview/DynamicNotchShellView.h"

#include <QVariantAnimation>

QuickCaptureOverlayController::QuickCaptureOverlayController(const QImage &image, const QUrl &fileURL,
                                                             Callbacks callbacks, const ScreenInfo &screens,
                                                             Scheduler &scheduler, LevelRegistry *levels,
                                                             DragStarter *dragStarter, QObject *parent)
    : QuickCaptureOverlay(parent), m_usesDynamicNotch(DynamicNotchOverlayGeometry::screenHasNotch(screens)),
      m_callbacks(std::move(callbacks)), m_screens(screens), m_scheduler(scheduler),
      m_state(new DynamicNotchPresentationState(this))
{
    OverlayPanel::Recipe recipe;
    recipe.title = QStringLiteral("Velmorax Quick Capture");
    recipe.level = m_usesDynamicNotch ? OverlayPanel::statusBarLevel : OverlayPanel::floatingLevel;
    recipe.canBecomeKey = false;
    recipe.bypassWindowManager = m_usesDynamicNotch;
    recipe.initialSize = m_usesDynamicNotch ? DynamicNotchOverlayGeometry::collapsedSize.toSize()
                                            : ClassicOverlayGeometry::quickPreviewSize.toSize();
    m_panel = new OverlayPanel(recipe, levels);
    // The notch panel's window is larger than its shell by the shell's window room, which the view
    // uses for shadows below the 500 × 212 shell.
    if (m_usesDynamicNotch)
        m_panel->setFrameMargins(DynamicNotchShellView::windowRoom());

    // Each action holds the controller weakly: nothing happens once it is gone.
    QPointer<QuickCaptureOverlayController> self(this);
    // Wraps one callback member, picked by pointer to member, into an action that runs it if set
    // and then closes the panel; all four buttons share this wrapper.
    auto thenClose = [self](std::function<void()> QuickCaptureOverlay::Callbacks::*member) {
        return [self, member] {
            if (!self)
                return;
            if (const auto &action = self->m_callbacks.*member)
                action();
            // Checked again in case the callback destroyed the controller.
            if (self)
                self->close();
        };
    };
    QuickCaptureOverlayView::Callbacks viewCallbacks;
    viewCallbacks.onCopy = thenClose(&Callbacks::onCopy);
    viewCallbacks.onCopyAndSave = thenClose(&Callbacks::onCopyAndSave);
    viewCallbacks.onEdit = thenClose(&Callbacks::onEdit);
    viewCallbacks.onDelete = thenClose(&Callbacks::onDelete);
    // An accepted drag-out has no callback of its own: it only closes.
    viewCallbacks.onSuccessfulDrag = [self] {
        if (self)
            self->close();
    };
    // Left unset when the owner gives no provider, so the view keeps its default of the capture
    // file; once the controller is gone the wrapper returns an empty URL, which refuses the drag.
    if (m_callbacks.dragFile) {
        viewCallbacks.dragFile = [self] {
            return self && self->m_callbacks.dragFile ? self->m_callbacks.dragFile() : QUrl();
        };
    }
    m_view = new QuickCaptureOverlayView(m_usesDynamicNotch, m_state, image, fileURL, viewCallbacks, dragStarter);
    m_panel->setContent(m_view);
    // The whole frame is the hover area, cut to its outline or not.
    connect(m_panel, &OverlayPanel::pointerInsideChanged, m_view, &QuickCaptureOverlayView::setHovering);
    if (auto *shell = qobject_cast<DynamicNotchShellView *>(m_view->notchShell())) {
        shell->followWithInputShape(m_panel);
    } else {
        // The card: the thumbnail, and the action column while it shows.
        m_panel->setOutline([panel = m_panel.data(), view = m_view] {
            QPainterPath outline = PanelShape::path(view->thumbnailRect(), QuickCaptureOverlayView::classicPreviewRadius);
            return outline.united(panel->outlineOf(view->buttonColumn()));
        });
        // The outline unites the rounded thumbnail with the column's current outline, and each
        // hover step rescales the column, so the outline is recomputed on every step.
        connect(m_view->hoverAnimation(), &QVariantAnimation::valueChanged, m_panel, &OverlayPanel::updateOutline);
    }
    // A close request goes through close(), so a notch panel still plays its close animation and
    // onClose still runs once.
    m_panel->setCloseRequestHandler([self] {
        if (self)
            self->close();
    });
    m_screens.watchChanges(this, [this] { followScreens(); });
}

QuickCaptureOverlayController::~QuickCaptureOverlayController()
{
    // m_panel is a QPointer: if the panel is already destroyed it reads null and this delete does
    // nothing.
    delete m_panel;
}

int QuickCaptureOverlayController::panelScreen() const
{
    return DynamicNotchOverlayGeometry::panelScreen(m_screens, m_panel->frame(), m_panel->hasBeenShown());
}

int QuickCaptureOverlayController::stackScreen() const
{
    // The screen both styles place the panel on: its own, else the one
    // under the pointer, the main one or the first.
    return m_panel ? DynamicNotchOverlayGeometry::targetScreen(m_screens, panelScreen()) : -1;
}

// Example for the classic style: index 2 sits 18 + 2 × 197 = 412 points above the visible frame's
// lower-left corner.
QRectF QuickCaptureOverlayController::frameFor(int index) const
{
    if (m_usesDynamicNotch) {
        const int screen = DynamicNotchOverlayGeometry::targetScreen(m_screens, panelScreen());
        return DynamicNotchOverlayGeometry::frame(m_screens, DynamicNotchOverlayGeometry::quickPreviewSize, index,
                                                  screen, notchStackStepPoints);
    }
    const QPointF origin = ClassicOverlayGeometry::quickPreviewOrigin(m_screens, panelScreen(), index);
    return QRectF(origin, ClassicOverlayGeometry::quickPreviewSize);
}

void QuickCaptureOverlayController::show(int index)
{
    if (!m_panel)
        return;
    m_index = index;
    const QRectF frame = frameFor(index);
    if (!m_usesDynamicNotch) {
        m_panel->setFrame(frame);
        // Each stack place gets its own level: index 2 gets floatingLevel + 2;
        // moveToStackPosition() keeps the level in step with the index the same way.
        m_panel->setLevel(OverlayPanel::floatingLevel + index);
        m_panel->orderFrontRegardless();
        return;
    }
    m_panel->setFrame(frame);
    m_panel->setLevel(OverlayPanel::statusBarLevel + index);
    m_panel->setAlpha(1);
    // Collapsed with no transition before the panel comes to the front, so the open transition
    // below always starts from the hidden pill.
    m_state->setFlags(false, false, DynamicNotchTransition::immediate);
    m_panel->orderFrontRegardless();
    // The hidden pill is drawn first; the panel grows out of it on the next turn.
    m_scheduler.nextTurn(this, [this] { m_state->setFlags(true, true, DynamicNotchTransition::open); });
}

void QuickCaptureOverlayController::moveToStackPosition(int index, bool animated)
{
    if (!m_panel)
        return;
    m_index = index;
    const QRectF frame = frameFor(index);
    m_panel->setLevel((m_usesDynamicNotch ? OverlayPanel::statusBarLevel : OverlayPanel::floatingLevel) + index);
    if (animated)
        m_panel->animateFrame(frame, moveDurationMs, QEasingCurve::InOutQuad);
    else
        m_panel->setFrame(frame);
}

void QuickCaptureOverlayController::followScreens()
{
    // A hidden or closing panel is not moved.
    if (m_panel && m_panel->isVisible() && !m_isClosing)
        m_panel->setFrame(frameFor(m_index));
}

void QuickCaptureOverlayController::hideForCapture()
{
    // Only hides the panel: no close and no onClose, and show() can bring it back.
    if (m_panel)
        m_panel->orderOut();
}

void QuickCaptureOverlayController::close()
{
    if (m_isClosing)
        return;
    // Only a visible notch panel animates, and m_isClosing is set before the delay so further
    // close() calls return meanwhile; a classic or hidden panel closes at once, running onClose
    // inside this call.
    if (m_usesDynamicNotch && m_panel && m_panel->isVisible()) {
        m_isClosing = true;
        m_state->setFlags(false, false, DynamicNotchTransition::close);
        m_scheduler.after(DynamicNotchAnimation::closeDurationMs, this, [this] { finishClose(); });
        return;
    }
    finishClose();
}

void QuickCaptureOverlayController::setImage(const QImage &image)
{
    if (m_view)
        m_view->setImage(image);
}

// Sets m_isClosing on the direct path from close() too, so any later close() returns before
// reaching this again.
void QuickCaptureOverlayController::finishClose()
{
    // A closed preview reports once; the store drops it in onClose.
    m_isClosing = true;
    if (m_panel)
        m_panel->closePanel();
    if (m_callbacks.onClose)
        m_callbacks.onClose();
}

OverlayPanel *QuickCaptureOverlayController::panel() const
{
    return m_panel;
}
