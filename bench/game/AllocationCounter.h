#pragma once
// Counts the heap allocations of the process by standing in for the C allocator (malloc, calloc,
// realloc and the aligned forms; operator new is built on them). Those of the thread that runs the
// frames are counted apart from every other thread's (the analytics writer, the driver's
// workers). While attribution is on, each of the frame thread's allocations is also put down to
// whoever asked for it: the innermost caller on the stack outside the C and C++ runtimes. A caller
// in the graphics and windowing stack (OpenGL, Mesa, LLVM, X11, xcb, SDL) makes it the driver's;
// anything else (this program and the libraries it calls itself, FreeType or SQLite) makes it
// ours. FANUS_BENCH_ALLOC_STACKS=N prints the stacks of the first N of ours, and with
// FANUS_BENCH_ALLOC_EVERY=K only every Kth of them, to sample a long run. Sanitizer builds keep
// their own allocator and count nothing.
#include <cstdint>

namespace bench {

struct AllocationCounts {
    uint64_t total = 0;      // on the frame thread
    uint64_t ours = 0;       // of those, made while attribution was on
    uint64_t driver = 0;     // likewise
    uint64_t elsewhere = 0;  // on every other thread
};

// Whether allocations are counted in this build.
bool CountingAllocations();
// Makes the calling thread the frame thread.
void CountOnThisThread();
AllocationCounts Allocations();
// Attribution walks the stack of every allocation: slow, so it is off while frames are timed.
void SetAttribution(bool on);

}  // namespace bench
