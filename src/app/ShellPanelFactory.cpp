#include "app/ShellPanelFactory.h"

#include "overlays/TimerCountdownOverlayController.h"

TimerCountdownOverlay *ShellPanelFactory::createTimerCountdownOverlay(int initialCount)
{
    return new TimerCountdownOverlayController(initialCount, m_screens);
}

QuickCaptureOverlay *ShellPanelFactory::createQuickCaptureOverlay(const QImage &, const QUrl &,
                                                                  QuickCaptureOverlay::Callbacks)
{
    return nullptr;
}

QuickCaptureShelf *ShellPanelFactory::createQuickCaptureShelf(CaptureStore *, QuickCaptureShelf::Callbacks)
{
    return nullptr;
}
