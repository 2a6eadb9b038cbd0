#pragma once

#include "canvas/OverlayPanel.h"
#include "capture/TimerCountdownOverlay.h"

#include <memory>

class LevelRegistry;
class ScreenInfo;
class TimerCountdownView;

// The countdown badge of a timed capture: a 156 × 156 frameless panel,
// "Velmorax Timer", floating above normal windows, transparent around its
// disc, never taking the keyboard focus (a floating OverlayPanel, cut to the
// disc where there is no compositor). Shown and hidden at once, no fade.
// Closing hides the panel; it lives as long as the controller. A shown badge
// is centred again whenever the screens change. Main thread.
class TimerCountdownOverlayController : public TimerCountdownOverlay
{
    Q_OBJECT

public:
    // `levels` (may be null) stacks the badge among the other panels.
    TimerCountdownOverlayController(int initialCount, const ScreenInfo *screens, LevelRegistry *levels = nullptr,
                                    QObject *parent = nullptr);
    ~TimerCountdownOverlayController() override;

    void show() override;
    void update(int count) override;
    void close() override;

    OverlayPanel *panel() const;
    TimerCountdownView *view() const { return m_view; }
    int count() const;

private:
    // Centres the panel on the main screen's visible frame (the first
    // screen's, without a main one).
    void centre();

    const ScreenInfo *m_screens;
    std::unique_ptr<OverlayPanel> m_panel;
    TimerCountdownView *m_view = nullptr;
};
