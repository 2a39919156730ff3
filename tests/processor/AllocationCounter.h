#pragma once
#include <cstddef>

// Counts heap allocations on any thread while counting is switched on. The
// test program replaces the C library's allocation functions (malloc, calloc,
// realloc, aligned allocations) with counting ones that forward to glibc's
// allocator; operator new and JUCE's HeapBlock both allocate through them.
namespace AllocationCounter
{
void start();
// Stops counting and returns the number of allocations since start().
std::size_t stop();
} // namespace AllocationCounter
