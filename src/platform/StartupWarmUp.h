#pragma once

// Starts, on worker threads, what building and showing the first window waits
// for on its first use anyway: the connection to the session bus (the menu
// bar and the tray ask it whether a global menu or a tray host is there), the
// image format plugins (Qt opens every one of them the first time it reads a
// picture file or the clipboard) and the font database. The main thread
// meanwhile builds the windows; when it gets to one of these first it waits
// for the rest (Qt guards each), so nothing is done twice.
// Call once, right after the QApplication is made.
namespace StartupWarmUp {

void begin();

} // namespace StartupWarmUp
