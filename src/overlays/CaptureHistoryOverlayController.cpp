/*
 * Builds and runs the capture-history overlay in one of two forms chosen once at construction: a
 * classic card that fades in and out, or a notch form whose look is driven through the
 * presentation state. The constructor wires the panel, the model (told to close the overlay
 * through a guarded pointer) and the form's view; show() places the panel and installs the key
 * monitor; handle() turns keys into hub notifications the model observes. Every close path ends in
 * finishClose(), which runs onClose at most once, schedules self-deletion at most once and then
 * runs the pending dismiss completion.
 */
#include "overlays/CaptureHistoryOverlayController.h"

#include "overlays/CaptureHistoryCarouselView.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/CaptureHistoryNotifications.h"
#include "overlays/CaptureHistoryPanel.h"
#include "overlays/CaptureHistorySource.h"
#include "overlays/ClassicCaptureHistoryView.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationHub.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "preview/ClassicOverlayGeometry.h"
#include "preview/DynamicNotchAnimation.h"
#include "preview/DynamicNotchOverlayGeometry.h"
#include "preview/DynamicNotchPresentationState.h"
#include "preview/DynamicNotchShellView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QVariant>

CaptureHistoryOverlayController::CaptureHistoryOverlayController(CaptureHistorySource *source,
                                                                 const OverlayServices &services,
                                                                 std::function<void()> onClose, QObject *parent)
    : CaptureHistoryOverlay(parent), m_services(services), m_onClose(std::move(onClose)), m_source(source)
{
    // The controller owns the source from here, so the source is deleted with it.
    if (m_source)
        m_source->setParent(this);
    m_presentationState = new DynamicNotchPresentationState(this);
    // Decided once: a later screen change moves the panel but never switches form.
    m_usesDynamicNotch = m_services.screens && DynamicNotchOverlayGeometry::screenHasNotch(*m_services.screens);

    OverlayPanel::Recipe recipe;
    recipe.title = QStringLiteral("Velmorax Capture History");
    recipe.level = m_usesDynamicNotch ? OverlayPanel::statusBarLevel : OverlayPanel::floatingLevel;
    recipe.canBecomeKey = true;
    // The notch form starts at its collapsed size; placement() gives the expanded frame when
    // shown.
    recipe.initialSize = (m_usesDynamicNotch ? DynamicNotchOverlayGeometry::collapsedSize : classicSize).toSize();
    m_panel = std::make_unique<CaptureHistoryPanel>(recipe, m_services.levels);
    // The classic card's clear margin lies outside the card, which is
    // placed; the notch shell's shadows fall below the shell.
    if (!m_usesDynamicNotch) {
        const int padding = ClassicCaptureHistoryView::outerPadding;
        m_panel->setFrameMargins(QMargins(padding, padding, padding, padding));
    } else {
        // The window is larger than the shell by this room so the shell's shadows are not clipped.
        m_panel->setFrameMargins(DynamicNotchShellView::windowRoom());
    }
    // A close from the window system takes the overlay's own closing steps.
    m_panel->setCloseRequestHandler([this] { close(); });

    // The model can outlive a deleted controller's call chain, so its dismiss callback checks the
    // guarded pointer and does nothing once the controller is gone.
    QPointer<CaptureHistoryOverlayController> self(this);
    m_model = new CaptureHistoryModel(m_usesDynamicNotch, m_source, m_services.editor, [self] {
        if (self)
            self->close();
    }, this);
    // Must follow the model's construction so the keyboard notifications posted by handle() reach
    // it.
    m_model->observe(m_services.hub);
    if (m_usesDynamicNotch) {
        auto *carousel = new CaptureHistoryCarouselView(m_model, m_presentationState, m_services.drags);
        m_view = carousel;
        m_panel->setContent(carousel);
        carousel->followWithInputShape(m_panel.get());
        // A notice under the cards grows the body: the panel grows with it.
        connect(carousel, &CaptureHistoryCarouselView::bodyResized, this, [this] {
            if (m_panel->isVisible() && !m_isClosing)
                m_panel->setFrame(placement());
        });
    } else {
        auto *classic = new ClassicCaptureHistoryView(m_model);
        m_view = classic;
        m_panel->setContent(classic);
        // Only the card counts as the panel's outline, not the clear padding around it.
        m_panel->setOutline([panel = m_panel.get(), classic] { return panel->outlineOf(classic->card()); });
    }

    // Animates the panel's alpha property; fadeTo() reuses this one animation for both directions.
    m_fade = new QPropertyAnimation(m_panel.get(), "alpha", this);
    if (m_services.screens) {
        m_services.screens->watchChanges(this, [this] {
            // No re-placement once closing has started, so a closing panel does not jump.
            if (m_panel->isVisible() && !m_isClosing)
                m_panel->setFrame(placement());
        });
    }
}

QRectF CaptureHistoryOverlayController::placement() const
{
    if (!m_usesDynamicNotch) {
        // The card's own size, in points: not the one a window that the
        // window system moved to a screen of another scale is left with (the
        // same pixels, so twice as many points from scale 2 to 1). A screen
        // that shows less gets a smaller card.
        const QSizeF size = m_services.screens ? ClassicOverlayGeometry::historySize(*m_services.screens, classicSize)
                                               : classicSize;
        return QRectF(m_services.screens ? ClassicOverlayGeometry::historyOrigin(*m_services.screens, size) : QPointF(),
                      size);
    }
    // The body's size: more than its own when a notice grows it.
    const auto *carousel = qobject_cast<const CaptureHistoryCarouselView *>(m_view);
    // Without a carousel view the fixed carousel size is used.
    const QSizeF body = carousel ? carousel->expandedSize() : DynamicNotchOverlayGeometry::historyCarouselSize;
    if (!m_services.screens)
        return QRectF(QPointF(), body);
    // The screen the panel is on now; targetScreen() then decides which screen it belongs on.
    const int onScreen =
        DynamicNotchOverlayGeometry::panelScreen(*m_services.screens, m_panel->frame(), m_panel->hasBeenShown());
    const int target = DynamicNotchOverlayGeometry::targetScreen(*m_services.screens, onScreen);
    // The 0 is passed through unchanged to the geometry helper.
    return DynamicNotchOverlayGeometry::frame(*m_services.screens, body, 0, target);
}

CaptureHistoryOverlayController::~CaptureHistoryOverlayController()
{
    removeKeyMonitor();
}

void CaptureHistoryOverlayController::show()
{
    if (!m_panel)
        return;
    // Classic form: placed, made key while transparent, then faded from 0 to 1 over 0.16 s.
    if (!m_usesDynamicNotch) {
        m_panel->setFrame(placement());
        m_panel->setAlpha(0);
        m_panel->orderFrontRegardless();
        m_panel->makeKey();
        installKeyMonitor();
        fadeTo(1, fadeInMs);
        return;
    }

    const QRectF frame = placement();
    // Reset to collapsed and hidden so the open transition starts from the pill each time.
    m_presentationState->setIsExpanded(false);
    m_presentationState->setIsVisible(false);
    m_panel->setFrame(frame);
    // The notch form is fully opaque at once; its appearance is animated by the presentation
    // state, not the panel's alpha.
    m_panel->setAlpha(1);
    m_panel->orderFrontRegardless();
    m_panel->makeKey();
    installKeyMonitor();
    if (m_services.scheduler) {
        // Expanding on the next turn lets the collapsed state be laid out first so the open
        // transition has a starting point; a close begun in between cancels it.
        m_services.scheduler->nextTurn(this, [this] {
            if (m_isClosing)
                return;
            m_presentationState->setIsVisible(true, DynamicNotchTransition::open);
            m_presentationState->setIsExpanded(true, DynamicNotchTransition::open);
        });
    }
}

void CaptureHistoryOverlayController::dismiss(bool animated, std::function<void()> completion)
{
    // A finished controller runs the completion at once instead of storing it where nothing would
    // call it.
    if (m_finished) {
        // Already closed (a classic close()): nothing is left to wait for.
        if (completion)
            completion();
        return;
    }
    if (completion)
        m_pendingDismissCompletion = std::move(completion);
    // A second dismiss during a closing animation only updates the completion; the closing steps
    // already under way finish as scheduled.
    if (m_isClosing)
        return;
    m_isClosing = true;
    // Keys stop being routed as soon as closing starts, even though the panel stays on screen
    // during the animation.
    removeKeyMonitor();
    if (!animated) {
        finishClose();
        return;
    }
    if (!m_usesDynamicNotch) {
        fadeTo(0, fadeOutMs);
        if (m_services.scheduler)
            m_services.scheduler->after(fadeOutMs, this, [this] { finishClose(); });
        else
            finishClose();
        return;
    }
    m_presentationState->setIsVisible(false, DynamicNotchTransition::close);
    m_presentationState->setIsExpanded(false, DynamicNotchTransition::close);
    if (m_services.scheduler)
        m_services.scheduler->after(DynamicNotchAnimation::closeDurationMs, this, [this] { finishClose(); });
    else
        finishClose();
}

void CaptureHistoryOverlayController::close()
{
    // Notch form collapses with its animation; the classic form closes at once without fading.
    if (m_usesDynamicNotch) {
        dismiss(true, nullptr);
        return;
    }
    finishClose();
}

void CaptureHistoryOverlayController::installKeyMonitor()
{
    // Removing first keeps at most one monitor installed even if show() runs twice.
    removeKeyMonitor();
    if (!m_services.keys)
        return;
    QPointer<CaptureHistoryOverlayController> self(this);
    m_keyToken = m_services.keys->install([self](const KeyDown &key) {
        // A monitor outliving its overlay swallows the key, as a weakly held
        // handler would.
        return self ? self->handle(key) : true;
    });
}

void CaptureHistoryOverlayController::removeKeyMonitor()
{
    if (m_keyToken && m_services.keys)
        m_services.keys->remove(*m_keyToken);
    m_keyToken.reset();
}

bool CaptureHistoryOverlayController::handle(const KeyDown &key)
{
    // A key with no key code passes on untouched.
    if (!key.keyCode)
        return false;
    NotificationHub *hub = m_services.hub;
    auto post = [hub](const QString &name, const QVariant &payload = {}) {
        if (hub)
            hub->post(name, payload);
    };
    switch (*key.keyCode) {
    case KeyCodes::vkEscape:
        close();
        return true;
    case KeyCodes::vkReturn:
    case KeyCodes::vkKeypadEnter:
        // Posted before closing, while the model that restores the selection still observes the
        // hub.
        post(CaptureHistoryNotifications::restoreSelection);
        close();
        return true;
    case KeyCodes::vkDelete:
        // Backspace corrects the search text while there is text to correct:
        // a correction must never cost a capture. With the field empty (as
        // it is when the history opens) it removes, as does Control with it.
        if (searchFieldHoldsText() && !key.modifiers.testFlag(Qt::ControlModifier))
            return false;
        post(CaptureHistoryNotifications::removeSelection);
        return true;
    case KeyCodes::vkForwardDelete:
        post(CaptureHistoryNotifications::removeSelection);
        return true;
    case KeyCodes::vkLeft:
    case KeyCodes::vkUp:
        post(CaptureHistoryNotifications::moveSelection,
             QVariant::fromValue(CaptureHistorySelectionDirection::previous));
        return true;
    case KeyCodes::vkRight:
    case KeyCodes::vkDown:
        post(CaptureHistoryNotifications::moveSelection, QVariant::fromValue(CaptureHistorySelectionDirection::next));
        return true;
    default:
        return false;
    }
}

bool CaptureHistoryOverlayController::searchFieldHoldsText() const
{
    // The notch form has no search field, so this is always false there and Backspace always
    // removes.
    const auto *classic = qobject_cast<const ClassicCaptureHistoryView *>(m_view);
    return classic && classic->searchField()->hasFocus() && !classic->searchField()->text().isEmpty();
}

void CaptureHistoryOverlayController::fadeTo(qreal alpha, int msecs)
{
    // Starts from the current alpha, so a fade-out that interrupts the fade-in begins where the
    // fade-in stopped rather than jumping to 1.
    m_fade->stop();
    m_fade->setDuration(msecs);
    m_fade->setStartValue(m_panel->alpha());
    m_fade->setEndValue(alpha);
    m_fade->start();
}

void CaptureHistoryOverlayController::finishClose()
{
    removeKeyMonitor();
    m_fade->stop();
    m_panel->closePanel();
    // The completion is taken and cleared before onClose runs, so it is run at most once even if
    // finishClose() is reached again.
    std::function<void()> completion = std::move(m_pendingDismissCompletion);
    m_pendingDismissCompletion = nullptr;
    notifyClose();
    // finishClose() can run more than once (a classic close() after finishing); deletion is
    // scheduled only the first time.
    if (!m_finished) {
        m_finished = true;
        // Deferred deletion keeps this object alive until the calls below and the current event
        // have returned.
        deleteLater();
    }
    if (completion)
        completion();
}

void CaptureHistoryOverlayController::notifyClose()
{
    // Guards onClose so the owner hears of the close once, however many close paths reach here.
    if (m_didNotifyClose)
        return;
    m_didNotifyClose = true;
    if (m_onClose)
        m_onClose();
}
