#pragma once

#include "capture/CaptureOverlayFactory.h"
#include "overlays/OverlayServices.h"
#include "platform/KeyMonitor.h"

#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class CaptureHistoryModel;
class CaptureHistoryPanel;
class CaptureHistorySource;
class DynamicNotchPresentationState;
class QPropertyAnimation;
class QWidget;

// The capture-history overlay: a 660 × 520 card (built at that size, shown
// with its 8-point margin at 676 × 536) near the top centre of the main
// screen that fades in, or, on a screen with a camera housing (decided
// once, at construction, for the screen under the pointer), a 620 × 168
// carousel hanging from the top edge that grows out of a pill.
//
// While shown it routes nine keys through the app-wide key monitor, whatever
// is held with them: Escape closes; Return and keypad Enter post the restore
// notification, then close; Delete and forward Delete post the remove
// notification; the arrows post the move notification (Left/Up previous,
// Right/Down next). Other keys pass on (to the classic search field).
// While the classic search field has the focus and holds text, Backspace
// edits that text and removes nothing; with Control held it removes. With
// the field empty, Backspace removes too. Forward Delete always removes,
// whatever the field holds. The notch form has no text field: both keys
// always remove.
//
// Closing: close() finishes at once in the classic form and collapses the
// notch form, finishing 0.28 s later; dismiss(true, …) fades the classic form
// out over 0.2 s first. Finishing closes the panel, runs onClose (once, ever)
// and then the one pending completion; a later dismiss() replaces a pending
// completion. After finishing, the controller deletes itself; its owner
// never deletes it. Main thread only.
class CaptureHistoryOverlayController : public CaptureHistoryOverlay
{
    Q_OBJECT

public:
    static constexpr int fadeInMs = 160;
    static constexpr int fadeOutMs = 200;
    static inline const QSizeF classicSize{660, 520};

    // source is the controller's (it takes ownership).
    CaptureHistoryOverlayController(CaptureHistorySource *source, const OverlayServices &services,
                                    std::function<void()> onClose, QObject *parent = nullptr);
    ~CaptureHistoryOverlayController() override;

    void show() override;
    void close() override;
    void dismiss(bool animated, std::function<void()> completion) override;

    bool usesDynamicNotch() const { return m_usesDynamicNotch; }
    bool isClosing() const { return m_isClosing; }
    bool hasKeyMonitor() const { return m_keyToken.has_value(); }
    CaptureHistoryPanel *panel() const { return m_panel.get(); }
    CaptureHistoryModel *model() const { return m_model; }
    DynamicNotchPresentationState *presentationState() const { return m_presentationState; }
    QWidget *view() const { return m_view; }
    QPropertyAnimation *fadeAnimation() const { return m_fade; }

private:
    // Its frame: the classic card below the top of the main screen, the
    // notch form at the top of its screen (one not shown yet, or whose
    // screen went away: the screen under the pointer).
    QRectF placement() const;
    void installKeyMonitor();
    void removeKeyMonitor();
    bool handle(const KeyDown &key);
    bool searchFieldHoldsText() const;
    void fadeTo(qreal alpha, int msecs);
    void finishClose();
    void notifyClose();

    OverlayServices m_services;
    std::function<void()> m_onClose;
    bool m_usesDynamicNotch = false;
    DynamicNotchPresentationState *m_presentationState = nullptr;
    std::optional<KeyMonitor::Token> m_keyToken;
    bool m_isClosing = false;
    bool m_didNotifyClose = false;
    bool m_finished = false;
    std::function<void()> m_pendingDismissCompletion;
    std::unique_ptr<CaptureHistoryPanel> m_panel;
    CaptureHistorySource *m_source = nullptr;
    CaptureHistoryModel *m_model = nullptr;
    QWidget *m_view = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};
