/*
 * Shows the capture launcher pill, routes its keys and follows drags and screen changes. show()
 * places the pill at the launcher origin, makes it key, installs the key monitor and fades it in;
 * the view's callbacks call back through a guarded pointer to choose a mode, close, move or drop.
 * A drag stores its start origin in moveBy() and clears it in finishDrag(); while it is set,
 * screen changes do not re-place the panel. choose() closes before handing the mode to onCapture,
 * and close() schedules deletion once but runs onClose on every call.
 */
#include "overlays/CaptureLauncherOverlayController.h"

#include "overlays/CaptureLauncherNotifications.h"
#include "overlays/CaptureLauncherPanel.h"
#include "overlays/CaptureLauncherView.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationHub.h"
#include "platform/ScreenInfo.h"
#include "preview/ClassicOverlayGeometry.h"
#include "preview/DynamicNotchOverlayGeometry.h"

#include <QPointer>
#include <QPropertyAnimation>

CaptureLauncherOverlayController::CaptureLauncherOverlayController(const OverlayServices &services,
                                                                   std::function<void(CaptureMode)> onCapture,
                                                                   std::function<void()> onClose, QObject *parent)
    : CaptureLauncherOverlay(parent), m_services(services), m_onCapture(std::move(onCapture)),
      m_onClose(std::move(onClose))
{
    OverlayPanel::Recipe recipe;
    recipe.title = QStringLiteral("Velmorax Capture Launcher");
    recipe.level = OverlayPanel::floatingLevel;
    recipe.canBecomeKey = true;
    // Placed by its pill: the rest of the 318 × 68 view is room around it.
    recipe.initialSize = CaptureLauncherView::pillSize;
    // The panel is sized to the pill alone; the margins give the rest of the view room around it.
    m_panel = std::make_unique<CaptureLauncherPanel>(recipe, m_services.levels);
    m_panel->setFrameMargins(CaptureLauncherView::pillMargins);
    m_panel->setCloseRequestHandler([this] { close(); });

    // Each view callback checks the guarded pointer, so a call after the controller was deleted
    // does nothing.
    QPointer<CaptureLauncherOverlayController> self(this);
    m_view = new CaptureLauncherView(
        m_services.hub,
        [self](CaptureMode mode) {
            if (self)
                self->choose(mode);
        },
        [self] {
            if (self)
                self->close();
        },
        [self](QSizeF translation) {
            if (self)
                self->moveBy(translation);
        },
        [self](QSizeF translation) {
            if (self)
                self->finishDrag(translation);
        });
    m_panel->setContent(m_view);
    // Only the pill counts as the panel's outline.
    m_panel->setOutline([panel = m_panel.get(), view = m_view] { return panel->outlineOf(view->pill()); });
    m_fade = new QPropertyAnimation(m_panel.get(), "alpha", this);
    if (m_services.screens)
        m_services.screens->watchChanges(this, [this] { followScreens(); });
}

void CaptureLauncherOverlayController::followScreens()
{
    // A panel not shown, or being dragged, is left where it is.
    if (!m_panel || !m_panel->isVisible() || m_dragStartOrigin)
        return;
    // At its own size: a window the window system moved to a screen of
    // another scale is left with the same pixels, not the same points.
    const bool onAScreen =
        DynamicNotchOverlayGeometry::panelScreen(*m_services.screens, m_panel->frame(), m_panel->hasBeenShown()) >= 0;
    const QSizeF panelSize(CaptureLauncherView::pillSize);
    // A panel still on a screen keeps its position clamped into that screen's visible frame; one
    // whose screen went away returns to the launcher's default origin.
    const QPointF origin = onAScreen
        ? ClassicOverlayGeometry::launcherDropOrigin(m_panel->frame().topLeft(), panelSize, dropFrame())
        : ClassicOverlayGeometry::launcherOrigin(*m_services.screens, panelSize);
    m_panel->setFrame(QRectF(origin, panelSize));
}

CaptureLauncherOverlayController::~CaptureLauncherOverlayController()
{
    // The key monitor holds only a guarded pointer, but is removed here so it stops swallowing
    // keys once the controller is gone.
    if (m_keyToken && m_services.keys)
        m_services.keys->remove(*m_keyToken);
}

void CaptureLauncherOverlayController::show()
{
    if (!m_panel)
        return;
    const QSizeF panelSize(CaptureLauncherView::pillSize);
    const QPointF origin =
        m_services.screens ? ClassicOverlayGeometry::launcherOrigin(*m_services.screens, panelSize) : QPointF();
    m_panel->setFrame(QRectF(origin, panelSize));
    m_panel->setAlpha(0);
    m_panel->orderFrontRegardless();
    m_panel->makeKey();
    if (m_services.keys) {
        // A second show() replaces the earlier monitor rather than adding one.
        if (m_keyToken)
            m_services.keys->remove(*m_keyToken);
        QPointer<CaptureLauncherOverlayController> self(this);
        m_keyToken = m_services.keys->install([self](const KeyDown &key) { return self ? self->handle(key) : true; });
    }
    m_fade->stop();
    m_fade->setDuration(fadeInMs);
    // Always fades from 0, matching the alpha set above.
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->start();
}

void CaptureLauncherOverlayController::close()
{
    if (m_keyToken && m_services.keys)
        m_services.keys->remove(*m_keyToken);
    m_keyToken.reset();
    m_fade->stop();
    m_panel->closePanel();
    // Deletion is scheduled once; onClose below runs on every call to close().
    if (!m_deleteScheduled) {
        m_deleteScheduled = true;
        deleteLater();
    }
    if (m_onClose)
        m_onClose();
}

void CaptureLauncherOverlayController::choose(CaptureMode mode)
{
    // Copied first, so the callback stays usable after close() and onClose have run; the capture
    // starts only once the launcher has closed.
    const std::function<void(CaptureMode)> onCapture = m_onCapture;
    close();
    if (onCapture)
        onCapture(mode);
}

bool CaptureLauncherOverlayController::handle(const KeyDown &key)
{
    NotificationHub *hub = m_services.hub;
    if (key.keyCode) {
        switch (*key.keyCode) {
        case KeyCodes::vkEscape:
            close();
            return true;
        case KeyCodes::vkReturn:
        case KeyCodes::vkKeypadEnter:
            // The view, not the controller, knows the selected option; the request goes through
            // the hub.
            if (hub)
                hub->post(CaptureLauncherNotifications::confirmSelection);
            return true;
        case KeyCodes::vkLeft:
            if (hub)
                hub->post(CaptureLauncherNotifications::moveSelection,
                          QVariant::fromValue(CaptureLauncherSelectionDirection::previous));
            return true;
        case KeyCodes::vkRight:
            if (hub)
                hub->post(CaptureLauncherNotifications::moveSelection,
                          QVariant::fromValue(CaptureLauncherSelectionDirection::next));
            return true;
        default:
            break;
        }
    }
    // The digit the key types with no modifier: the keypad's digits count,
    // Shift+1 ("!") does not.
    if (key.qtKey >= Qt::Key_1 && key.qtKey <= Qt::Key_5) {
        // The Qt key picks the option by position: Key_3 gives index 2, the third option.
        choose(CaptureLauncherView::options().at(key.qtKey - Qt::Key_1).mode);
        return true;
    }
    return false;
}

void CaptureLauncherOverlayController::moveBy(const QSizeF &translation)
{
    if (!m_panel)
        return;
    // The first move of a drag records where it started; each translation is the total since then.
    if (!m_dragStartOrigin)
        m_dragStartOrigin = m_panel->frame().topLeft();
    // Start (100, 40) with translation (30, −10) gives origin (130, 30).
    m_panel->setFrameOrigin(*m_dragStartOrigin + QPointF(translation.width(), translation.height()));
}

QRectF CaptureLauncherOverlayController::dropFrame() const
{
    if (!m_services.screens)
        return {};
    const QList<ScreenDescription> screens = m_services.screens->screens();
    const int onScreen = DynamicNotchOverlayGeometry::panelScreen(*m_services.screens, m_panel->frame(),
                                                                  m_panel->hasBeenShown());
    // The visible frame of the panel's screen, else the main screen's, else an empty rect.
    if (onScreen >= 0 && onScreen < screens.size())
        return screens.at(onScreen).visibleFrame;
    const int main = m_services.screens->mainScreenIndex();
    if (main >= 0 && main < screens.size())
        return screens.at(main).visibleFrame;
    return {};
}

void CaptureLauncherOverlayController::finishDrag(const QSizeF &translation)
{
    if (!m_panel || !m_dragStartOrigin)
        return;
    const QPointF proposed = *m_dragStartOrigin + QPointF(translation.width(), translation.height());
    // The dropped origin is clamped into the drop screen's visible frame.
    const QPointF clamped =
        ClassicOverlayGeometry::launcherDropOrigin(proposed, QSizeF(CaptureLauncherView::pillSize), dropFrame());
    // Clearing the start ends the drag: the next moveBy() records a new start and screen changes
    // re-place the panel again.
    m_dragStartOrigin.reset();
    // Placed at once: the short drop animation would not show without a
    // compositor anyway.
    m_panel->setFrameOrigin(clamped);
}
