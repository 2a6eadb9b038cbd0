#pragma once

// Sends the window system's pending requests now. Hiding a window on X11 only
// queues an unmap request; a capture that follows must not race it.
// Main thread; does nothing on other platforms.
void flushDisplay();
