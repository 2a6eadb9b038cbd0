#pragma once

#include <QFont>
#include <QList>

// Starts, on worker threads, what the program waits for on its first use
// anyway, so the main thread finds it ready.
namespace StartupWarmUp {

// While the first window is built: the connection to the session bus (the
// menu bar and the tray ask it whether a global menu or a tray host is
// there), the font database, and the fallback faces of the default font and
// of `fonts` (those the first window draws with that name families of their
// own; looking for a family that is not installed, and for what stands in
// for it, is fontconfig's slowest work, and what it finds serves every
// thread). When the main thread gets to one of these first it waits for the
// rest (Qt guards each), so nothing is done twice. Call once, right after
// the QApplication is made.
void begin(const QList<QFont> &fonts = {});

// Once the first window is shown: the image format plugins, which Qt opens
// all at once the first time it reads a picture file or the clipboard (the
// clipboard history and the wallpapers do, right after the first window).
// Not earlier: every library a worker maps stalls the main thread's own
// page faults while it builds the window.
void imageFormats();

} // namespace StartupWarmUp
