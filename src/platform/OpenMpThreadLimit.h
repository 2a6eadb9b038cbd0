#pragma once

// OpenMP (used by the text recogniser) reads OMP_THREAD_LIMIT only when its
// library is loaded, before main() runs; setting it later has no effect. With
// no limit, its worker threads contend with our own recognition threads and a
// screen takes about three times as long. So the program, when started
// without the variable, sets it and starts itself again, once.
namespace OpenMpThreadLimit {

// The value the program runs with when the environment names none.
inline constexpr const char *defaultLimit = "1";

// When OMP_THREAD_LIMIT is unset: sets it and replaces this process with a
// fresh start of the same executable and arguments (does not return). When
// it is set already, or the restart cannot be made, returns and the program
// goes on as it is.
void ensureSetAtStart(char **argv);

} // namespace OpenMpThreadLimit
