#pragma once

#include <QtGlobal>

#include <optional>

// How much memory the machine can spare. Safe on any thread.
namespace SystemMemory {

// The memory available to new allocations without swapping ("MemAvailable"
// of /proc/meminfo), in bytes; nothing when it cannot be read.
std::optional<qint64> availableBytes();

} // namespace SystemMemory
