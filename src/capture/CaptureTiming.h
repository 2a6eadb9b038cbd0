#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCaptureTiming)

// Where the time of a capture goes, from the moment it is asked for to its
// quick preview on the screen: each step logs the milliseconds since the
// start, under the logging category "velmorax.capture.timing" (off unless
// switched on, e.g. QT_LOGGING_RULES="velmorax.capture.timing.debug=true").
// Safe on any thread; one capture runs at a time.
namespace CaptureTiming {

// A capture was asked for: the steps after this count from now.
void start();
// `step` is done.
void mark(const char *step);

} // namespace CaptureTiming
