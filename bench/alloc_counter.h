// Counts heap allocations while a flag is on: operator new (what our code's
// standard containers use) and, separately, malloc, calloc and realloc from
// any code in the process (Mesa, libc, FreeType). The replacements live in
// alloc_counter.cpp and are linked into the benchmark programs only.
#pragma once

#include <cstdint>

namespace glsurface::bench {

struct AllocationCounts {
    std::uint64_t operatorNew = 0;  // operator new and new[] of any form
    std::uint64_t mallocs = 0;      // malloc, calloc, realloc, aligned forms
};

// Starts counting from zero.
void startCountingAllocations();
// Stops counting and returns what was counted since the start.
AllocationCounts stopCountingAllocations();

}  // namespace glsurface::bench
