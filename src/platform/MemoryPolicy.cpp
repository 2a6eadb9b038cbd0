#include "platform/MemoryPolicy.h"

#include <malloc.h>

namespace MemoryPolicy {

void apply()
{
#if defined(__GLIBC__)
    // Fixed values also switch off glibc's moving thresholds.
    // 8 MiB: a capture-sized picture (20 MB at 2880 x 1800) is mapped on its
    // own and handed back as it is freed. Taken from the heaps instead, freed
    // ones stayed resident there between captures, and the memory after a
    // burst of captures changed from run to run by half a capture or more.
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    // 16 MiB: with text recognition on, each heap's top held up to 64 MiB
    // of a capture's scratch until the next one (about 80 MB more during a
    // burst); the captures were no slower for giving it back.
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    // Four leave text recognition (four engines on threads of their own)
    // as fast as one heap per thread did.
    mallopt(M_ARENA_MAX, 4);
#endif
}

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace MemoryPolicy
