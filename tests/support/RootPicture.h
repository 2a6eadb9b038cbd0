#pragma once

#include <QImage>
#include <QString>

namespace testsupport {

// Makes image the background of the X server's root window (top-left at the
// screen's origin, cut off where the screen ends), the way a desktop shows
// its wallpaper, and waits until the server has painted it. The picture stays
// after this program ends only on a server started with -noreset (scripts/test
// and the capture benchmark start theirs so). Returns false with a reason
// when the server cannot be reached.
bool showOnRootWindow(const QImage &image, QString *error = nullptr);

} // namespace testsupport
