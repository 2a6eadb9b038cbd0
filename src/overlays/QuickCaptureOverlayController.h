#pragma once

#include "capture/QuickCaptureOverlay.h"

#include <QImage>
#include <QPointer>
#include <QUrl>

class DragStarter;
class DynamicNotchPresentationState;
class LevelRegistry;
class OverlayPanel;
class QuickCaptureOverlayView;
class Scheduler;
class ScreenInfo;

// One quick-preview panel ("Velmorax Quick Capture") in the capture store's
// stack. The style is fixed at construction by the notch test of the screen
// under the pointer:
// - classic: a 356 × 189 card, index i at 18 + i × 197 points above the
//   lower-left corner of the visible frame, level floating + i; shown at once.
// The index is the place in the stack of the panel's own screen: each screen
// has a stack of its own.
// - notch: a 500 × 212 panel hanging from the top centre of its screen, index
//   i 222 points lower each, level status bar + i; it grows out of the pill on
//   the next turn after show() and closes 0.28 s after close(), ignoring
//   further close() calls meanwhile.
// Copy, copy and save, edit and delete run their callback, then close the
// panel; an accepted drag-out only closes it. onClose runs after every close
// (inside close() for the classic style and for a hidden notch panel).
// Main thread.
class QuickCaptureOverlayController : public QuickCaptureOverlay
{
    Q_OBJECT

public:
    static constexpr int classicStackStepPoints = 197;
    static constexpr int notchStackStepPoints = 222;
    static constexpr int moveDurationMs = 160;

    // screens, scheduler and levels must outlive the controller; dragStarter
    // may be null (the real drag).
    QuickCaptureOverlayController(const QImage &image, const QUrl &fileURL, Callbacks callbacks,
                                  const ScreenInfo &screens, Scheduler &scheduler, LevelRegistry *levels,
                                  DragStarter *dragStarter = nullptr, QObject *parent = nullptr);
    ~QuickCaptureOverlayController() override;

    void show(int index) override;
    void moveToStackPosition(int index, bool animated) override;
    void hideForCapture() override;
    void close() override;
    void setImage(const QImage &image) override;
    int stackScreen() const override;

    bool usesDynamicNotch() const { return m_usesDynamicNotch; }
    bool isClosing() const { return m_isClosing; }
    OverlayPanel *panel() const;
    QuickCaptureOverlayView *view() const { return m_view; }
    DynamicNotchPresentationState *presentationState() const { return m_state; }

private:
    int panelScreen() const;
    QRectF frameFor(int index) const;
    void finishClose();
    // Puts a shown panel back at its stack place after the screens changed:
    // onto a remaining screen when its own went away.
    void followScreens();

    bool m_usesDynamicNotch;
    Callbacks m_callbacks;
    const ScreenInfo &m_screens;
    Scheduler &m_scheduler;
    DynamicNotchPresentationState *m_state;
    QPointer<OverlayPanel> m_panel;
    QuickCaptureOverlayView *m_view = nullptr;
    bool m_isClosing = false;
    int m_index = 0; // the stack place last given
};
