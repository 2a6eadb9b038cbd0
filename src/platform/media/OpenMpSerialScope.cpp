#include "platform/media/OpenMpSerialScope.h"

#include <omp.h>

#include <cstdlib>

namespace {

bool environmentSetsLimit()
{
    static const bool set = std::getenv("OMP_THREAD_LIMIT") != nullptr;
    return set;
}

} // namespace

OpenMpSerialScope::OpenMpSerialScope()
{
    if (environmentSetsLimit())
        return;
    // No active parallel level: every region runs as a team of one, whatever
    // number of threads it asks for.
    m_saved = omp_get_max_active_levels();
    omp_set_max_active_levels(0);
}

OpenMpSerialScope::~OpenMpSerialScope()
{
    if (m_saved >= 0)
        omp_set_max_active_levels(m_saved);
}
