#pragma once

#include "capture/CaptureOverlayFactory.h"
#include "overlays/OverlayServices.h"

// Makes the real capture launcher and capture-history overlay over the
// program's screens, scheduler, key monitor, notification hub, panel levels,
// editor and file drags. Each overlay it returns deletes itself once closed.
class ShellOverlayFactory : public CaptureOverlayFactory
{
public:
    explicit ShellOverlayFactory(const OverlayServices &services) : m_services(services) {}

    CaptureLauncherOverlay *createLauncher(std::function<void(CaptureMode)> onCapture,
                                           std::function<void()> onClose) override;
    CaptureHistoryOverlay *createHistory(CaptureStore *store, std::function<void()> onClose) override;

private:
    OverlayServices m_services;
};
