#pragma once

// Loads, on a worker thread, what building and showing the first window waits
// for on its first use anyway: the image format plugins (Qt opens every one of
// them the first time it reads a picture file or a clipboard) and the font
// database. The main thread meanwhile builds the windows; when it gets there
// first it waits for the rest (Qt guards both), so nothing is done twice.
// Call once, right after the QApplication is made.
namespace StartupWarmUp {

void begin();

} // namespace StartupWarmUp
