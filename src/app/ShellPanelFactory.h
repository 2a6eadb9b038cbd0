#pragma once

#include "capture/CapturePanelFactory.h"

class ScreenInfo;

// The panels the capture store opens, made from the views of the layers
// above it. Views that have not arrived yet come back null, which the store
// takes as "no panel".
class ShellPanelFactory : public CapturePanelFactory
{
public:
    explicit ShellPanelFactory(const ScreenInfo *screens) : m_screens(screens) {}

    TimerCountdownOverlay *createTimerCountdownOverlay(int initialCount) override;
    QuickCaptureOverlay *createQuickCaptureOverlay(const QImage &image, const QUrl &fileURL,
                                                   QuickCaptureOverlay::Callbacks callbacks) override;
    QuickCaptureShelf *createQuickCaptureShelf(CaptureStore *store, QuickCaptureShelf::Callbacks callbacks) override;

private:
    const ScreenInfo *m_screens;
};
