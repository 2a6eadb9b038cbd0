#pragma once

#include <cstddef>

// How the C library hands out and gives back the memory of large pictures,
// and how fresh pages are brought in ahead of their first use.
namespace MemoryPolicy {

// Pictures up to a 2880 × 1800 capture's size (and somewhat beyond) come
// from the heap and are reused from one capture to the next; what lies free
// at the top of a heap beyond 16 MiB goes back to the system at once. Left
// to itself, glibc moves its threshold for such blocks as the first large
// ones are freed, and a capture-sized block that changes sides on the way
// can stay resident for the rest of the run.
// The threads share at most four heaps: by default each thread that
// allocates gets one of its own (up to eight per core), and each kept the
// peak of its share of a capture (grabs, text recognition, exports), several
// times over. Call first thing in main(), before any thread starts.
void apply();

// Gives every whole page that lies free in the heaps of all threads back to
// the system (what apply() keeps for reuse during a burst of captures).
// Takes a few milliseconds; any thread.
void releaseFreeMemory();

// Has a worker thread fault in the pages of [address, address + length)
// for writing, so that the first writes to freshly mapped memory (a new
// window's backing store) do not stop the thread that makes them once per
// page. The contents stay as they are; a range unmapped meanwhile is
// skipped. Returns at once.
void populateInBackground(const void *address, std::size_t length);

} // namespace MemoryPolicy
