#pragma once
// Counts the heap allocations of the whole process by standing in for the C allocator (malloc,
// calloc, realloc and the aligned forms; operator new is built on them). While attribution is on,
// each allocation is also put down to whoever asked for it: the innermost caller on the stack
// outside the C and C++ runtimes. A caller in the graphics and windowing stack (OpenGL, Mesa,
// LLVM, X11, xcb, SDL) makes it the driver's; anything else (this program and the libraries it
// calls itself, FreeType or SQLite) makes it ours. Sanitizer builds keep their own allocator and
// count nothing.
#include <cstdint>

namespace bench {

struct AllocationCounts {
    uint64_t total = 0;
    uint64_t ours = 0;    // attributed ones only
    uint64_t driver = 0;  // attributed ones only
};

// Whether allocations are counted in this build.
bool CountingAllocations();
AllocationCounts Allocations();
// Attribution walks the stack of every allocation: slow, so it is off while frames are timed.
void SetAttribution(bool on);

}  // namespace bench
