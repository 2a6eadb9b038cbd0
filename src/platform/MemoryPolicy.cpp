#include "platform/MemoryPolicy.h"

#include <QThreadPool>

#include <cstdint>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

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

void populateInBackground(const void *address, std::size_t length)
{
#if defined(MADV_POPULATE_WRITE)
    if (!address || length == 0)
        return;
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(address) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(address) + length;
    QThreadPool::globalInstance()->start([begin, end] {
        // Linux 5.14 and later; older kernels refuse the advice and the
        // pages come in on first write as before. Only the address range
        // goes to the kernel: nothing here reads or writes the memory.
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
    });
#else
    Q_UNUSED(address);
    Q_UNUSED(length);
#endif
}

} // namespace MemoryPolicy
