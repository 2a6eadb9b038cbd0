#pragma once

#include "capture/CapturePanelFactory.h"

class LevelRegistry;
class Scheduler;
class ScreenInfo;

// The panels the capture store opens, made from the views of the layers
// above it: the countdown badge, the floating quick previews and the
// top-centre shelf.
class ShellPanelFactory : public CapturePanelFactory
{
public:
    // Everything given must outlive the factory and the panels it makes.
    ShellPanelFactory(const ScreenInfo *screens, Scheduler *scheduler, LevelRegistry *levels)
        : m_screens(screens), m_scheduler(scheduler), m_levels(levels)
    {
    }

    TimerCountdownOverlay *createTimerCountdownOverlay(int initialCount) override;
    QuickCaptureOverlay *createQuickCaptureOverlay(const QImage &image, const QUrl &fileURL,
                                                   QuickCaptureOverlay::Callbacks callbacks) override;
    QuickCaptureShelf *createQuickCaptureShelf(CaptureStore *store, QuickCaptureShelf::Callbacks callbacks) override;

private:
    const ScreenInfo *m_screens;
    Scheduler *m_scheduler;
    LevelRegistry *m_levels;
};
