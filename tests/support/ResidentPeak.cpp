/*
 * Samples resident memory every 2 ms on a thread started in the constructor, keeping the maximum.
 * end sets the stop flag and joins; joinable makes later calls, including the destructor's, just
 * return the peak.
 */
#include "support/ResidentPeak.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace testsupport {

ResidentPeak::ResidentPeak()
    : m_sampler([this] {
        while (!m_done.load()) {
            m_peak.store(std::max(m_peak.load(), residentBytes()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    })
{
}

ResidentPeak::~ResidentPeak()
{
    end();
}

qint64 ResidentPeak::end()
{
    if (m_sampler.joinable()) {
        m_done.store(true);
        m_sampler.join();
    }
    return m_peak.load();
}

qint64 ResidentPeak::residentBytes()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    long long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lld %lld", &size, &resident) == 2;
    std::fclose(statm);
    // Second statm field in pages, e.g. 3000 pages of 4096 bytes give 12288000.
    return read ? resident * ::sysconf(_SC_PAGESIZE) : -1;
}

} // namespace testsupport
