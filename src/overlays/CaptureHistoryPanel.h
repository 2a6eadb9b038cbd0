#pragma once

#include "canvas/OverlayPanel.h"

// The capture-history overlay's window: a floating panel that takes the
// keyboard (it can become key) and is never the main window.
class CaptureHistoryPanel : public OverlayPanel
{
    Q_OBJECT

public:
    using OverlayPanel::OverlayPanel;
};
