#pragma once

#include "capture/QuickCaptureShelf.h"

#include <QPointer>

#include <vector>

class CaptureStore;
class DragStarter;
class DynamicNotchPresentationState;
class DynamicQuickCaptureShelfView;
class LevelRegistry;
class OverlayPanel;
class Scheduler;
class ScreenInfo;

// The notch shelf's panel ("Velmorax Quick Capture Shelf", status-bar level,
// override-redirect, never key): 500 × 212 hanging from the top centre of its
// screen (the screen under the pointer before its first show). show() draws
// the hidden pill first and opens on the next turn, or re-expands a shown
// shelf in place. dismiss() closes it once, 0.28 s later when animated:
// the panel is closed, onClose reports once, then every completion given to
// any dismiss of this close runs, in the order given. Main thread.
class DynamicQuickCaptureShelfController : public QuickCaptureShelf
{
    Q_OBJECT

public:
    // screens, scheduler and levels must outlive the controller; dragStarter
    // may be null (the real drag).
    DynamicQuickCaptureShelfController(CaptureStore *store, Callbacks callbacks, const ScreenInfo &screens,
                                       Scheduler &scheduler, LevelRegistry *levels,
                                       DragStarter *dragStarter = nullptr, QObject *parent = nullptr);
    ~DynamicQuickCaptureShelfController() override;

    void show() override;
    void dismiss(bool animated, std::function<void()> completion) override;
    // The panel's frame while it is on screen and not closing.
    QRectF frame() const override;
    // The window's close: an animated dismiss without completion.
    void close();

    bool isClosing() const { return m_isClosing; }
    OverlayPanel *panel() const;
    DynamicQuickCaptureShelfView *view() const { return m_view; }
    DynamicNotchPresentationState *presentationState() const { return m_state; }

private:
    void finishClose();
    // Its frame at the top of its screen; a shelf not shown yet goes under
    // the pointer, one whose screen went away onto another.
    QRectF placement() const;

    Callbacks m_callbacks;
    const ScreenInfo &m_screens;
    Scheduler &m_scheduler;
    DynamicNotchPresentationState *m_state;
    QPointer<OverlayPanel> m_panel;
    DynamicQuickCaptureShelfView *m_view = nullptr;
    bool m_isClosing = false;
    bool m_didNotifyClose = false;
    std::vector<std::function<void()>> m_pendingCompletions;
};
