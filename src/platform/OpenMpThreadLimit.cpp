#include "platform/OpenMpThreadLimit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace OpenMpThreadLimit {

void ensureSetAtStart(char **argv)
{
    if (std::getenv("OMP_THREAD_LIMIT"))
        return;
    if (setenv("OMP_THREAD_LIMIT", defaultLimit, 1) != 0)
        return;
    // The variable is set from here on, so the new start never comes back here.
    execv("/proc/self/exe", argv);
    // Still here: the restart failed. Go on without the limit (slower recognition).
    std::fprintf(stderr, "velmorax: could not restart with OMP_THREAD_LIMIT set: %s\n", std::strerror(errno));
}

} // namespace OpenMpThreadLimit
