#pragma once

#include "model/CaptureMode.h"

#include <QImage>

// The sample picture of a simulated capture: 1440 × 920 pixels (scale 1), a
// gradient turned by 11 degrees more for every capture, a panel with three
// cards whose colours rotate, a title and the mode's subtitle with the number.
namespace SimulatedCapture {

QImage image(int index, CaptureMode mode);

} // namespace SimulatedCapture
