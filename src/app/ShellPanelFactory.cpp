/*
 * Builds the capture store's panels as concrete overlay controllers, each given the screen info
 * and level registry this factory holds. The quick preview and shelf also get the scheduler. Their
 * callbacks are moved into the controller rather than copied.
 */
#include "app/ShellPanelFactory.h"

#include "overlays/DynamicQuickCaptureShelfController.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "overlays/TimerCountdownOverlayController.h"

TimerCountdownOverlay *ShellPanelFactory::createTimerCountdownOverlay(int initialCount)
{
    // The countdown takes the screen-info pointer as is; the other two dereference it, so it must
    // be non-null for them.
    return new TimerCountdownOverlayController(initialCount, m_screens, m_levels);
}

QuickCaptureOverlay *ShellPanelFactory::createQuickCaptureOverlay(const QImage &image, const QUrl &fileURL,
                                                                  QuickCaptureOverlay::Callbacks callbacks)
{
    // Dereferences both the screen info and the scheduler, so neither may be null here.
    return new QuickCaptureOverlayController(image, fileURL, std::move(callbacks), *m_screens, *m_scheduler,
                                             m_levels);
}

QuickCaptureShelf *ShellPanelFactory::createQuickCaptureShelf(CaptureStore *store,
                                                             QuickCaptureShelf::Callbacks callbacks)
{
    return new DynamicQuickCaptureShelfController(store, std::move(callbacks), *m_screens, *m_scheduler,
                                                  m_levels);
}
