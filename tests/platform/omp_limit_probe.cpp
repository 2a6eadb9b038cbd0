// Starts the way the program's main does, then reports what OpenMP read when
// it was loaded. Each start prints one line, so a restart shows as two.
#include "platform/OpenMpThreadLimit.h"

#include <omp.h>

#include <cstdio>
#include <cstdlib>

int main(int, char *argv[])
{
    const char *limit = std::getenv("OMP_THREAD_LIMIT");
    std::printf("start %s\n", limit ? limit : "unset");
    std::fflush(stdout);
    OpenMpThreadLimit::ensureSetAtStart(argv);
    std::printf("openmp %d\n", omp_get_thread_limit());
    return 0;
}
