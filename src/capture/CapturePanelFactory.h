#pragma once

#include "capture/QuickCaptureOverlay.h"
#include "capture/QuickCaptureShelf.h"
#include "capture/TimerCountdownOverlay.h"

#include <QImage>
#include <QUrl>

class CaptureStore;

// Makes the panels the capture store owns. The panels live in layers above
// the store; the application installs the real factory, tests a fake. Every
// panel is returned hidden, and the caller owns it.
class CapturePanelFactory
{
public:
    virtual ~CapturePanelFactory() = default;

    virtual TimerCountdownOverlay *createTimerCountdownOverlay(int initialCount) = 0;
    virtual QuickCaptureOverlay *createQuickCaptureOverlay(const QImage &image, const QUrl &fileURL,
                                                           QuickCaptureOverlay::Callbacks callbacks) = 0;
    virtual QuickCaptureShelf *createQuickCaptureShelf(CaptureStore *store, QuickCaptureShelf::Callbacks callbacks) = 0;
};
