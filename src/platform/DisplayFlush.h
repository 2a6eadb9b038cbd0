#pragma once

// Sends the window system's pending requests now. On X11 Qt queues requests
// such as an unmap or a raise and sends them when its event loop next handles
// an X event: a capture that follows a hide must not race the unmap, and a
// restack must reach the window manager even if no event comes.
// Main thread; does nothing on other platforms.
void flushDisplay();
