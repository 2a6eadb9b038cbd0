/*
 * Builds the real launcher and history overlay controllers, giving each a copy of the shared
 * services and the caller's callbacks.
 */
#include "overlays/ShellOverlayFactory.h"

#include "overlays/CaptureHistoryOverlayController.h"
#include "overlays/CaptureLauncherOverlayController.h"
#include "overlays/StoreCaptureHistorySource.h"

CaptureLauncherOverlay *ShellOverlayFactory::createLauncher(std::function<void(CaptureMode)> onCapture,
                                                            std::function<void()> onClose)
{
    return new CaptureLauncherOverlayController(m_services, std::move(onCapture), std::move(onClose));
}

CaptureHistoryOverlay *ShellOverlayFactory::createHistory(CaptureStore *store, std::function<void()> onClose)
{
    // The history overlay reads the store through a new StoreCaptureHistorySource; with a null
    // store it reads as empty.
    return new CaptureHistoryOverlayController(new StoreCaptureHistorySource(store), m_services, std::move(onClose));
}
