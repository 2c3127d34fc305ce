/*
 * Wraps the C allocator's entry points: each notes the request, then passes it to glibc's own
 * function. A thread-local flag sorts requests into the frame thread's and the rest, and with
 * attribution on a stack walk sorts the frame thread's further. The totals are process-wide
 * atomics that are never reset, so a cost is the difference of two readings. The frame thread has
 * to mark itself first, or its requests count as elsewhere.
 */
#include "bench/game/AllocationCounter.h"

#if defined(__SANITIZE_ADDRESS__)

namespace bench {
// Lets a caller tell "nothing was allocated" from "nothing was counted", since the counts here are
// all zero.
bool CountingAllocations() {
    return false;
}
void CountOnThisThread() {}
AllocationCounts Allocations() {
    return {};
}
void SetAttribution(bool) {}
}  // namespace bench

#else

#include <dlfcn.h>
#include <execinfo.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
// glibc's direct entry points; calling malloc from inside its own replacement would recurse
// without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<uint64_t> gTotal{0}, gOurs{0}, gDriver{0}, gElsewhere{0};
std::atomic<bool> gAttribute{false};
// Stacks of our allocations still to print (FANUS_BENCH_ALLOC_STACKS), for finding them.
std::atomic<int> gStacksToPrint{0};
// FANUS_BENCH_ALLOC_EVERY=K prints only every Kth of them, to sample a long run.
std::atomic<uint64_t> gStackEvery{1}, gStackSeen{0};
// Set while this thread attributes: the stack walk may itself allocate.
thread_local bool tAttributing = false;
// The thread that runs the frames.
thread_local bool tFrameThread = false;

// Compares only the start of the file name, so a version suffix does not matter:
// "/usr/lib/libc.so.6" matches "libc.so".
bool IsRuntime(const char* path) {
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    for (const char* runtime : {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux"}) {
        if (std::strncmp(base, runtime, std::strlen(runtime)) == 0) return true;
    }
    return false;
}

bool IsDriver(const char* path) {
    for (const char* part :
         {"libGL", "libEGL", "libgallium", "_dri.so", "libLLVM", "libglapi", "libdrm", "libX",
          "libxcb", "libxshmfence", "libSDL2", "libwayland", "libgbm", "libvulkan"}) {
        if (std::strstr(path, part) != nullptr) return true;
    }
    return false;
}

// caller: the return address of the allocator entry point, where the stack walk starts; size: what
// it asked for, printed with the stack.
__attribute__((noinline)) void Attribute(void* caller, size_t size) {
    // An allocation made by the walk itself re-enters Note, which sees this flag and adds it to
    // the total only, instead of recursing.
    tAttributing = true;
    void* frames[64];
    const int n = backtrace(frames, 64);
    int first = 0;
    while (first < n && frames[first] != caller) ++first;
    if (first == n) first = 0;
    bool driver = false;
    for (int i = first; i < n; ++i) {
        Dl_info info{};
        // A frame that lies in no loaded object ends the search with driver still false, so the
        // request counts as ours.
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr) break;
        if (IsRuntime(info.dli_fname)) continue;
        driver = IsDriver(info.dli_fname);
        break;
    }
    (driver ? gDriver : gOurs).fetch_add(1, std::memory_order_relaxed);
    // Sampling is tested before the print budget is spent: with every 10th and a budget of 3,
    // requests 1, 11 and 21 are printed.
    if (!driver && gStackSeen.fetch_add(1) % gStackEvery.load() == 0 &&
        gStacksToPrint.fetch_sub(1) > 0) {
        char rule[48];
        const int len = std::snprintf(rule, sizeof rule, "-- allocation %zu bytes\n", size);
        (void)!write(2, rule, size_t(std::clamp(len, 0, int(sizeof rule) - 1)));
        backtrace_symbols_fd(frames + first, n - first, 2);
    }
    tAttributing = false;
}

inline void Note(void* caller, size_t size) {
    if (!tFrameThread) {
        gElsewhere.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    gTotal.fetch_add(1, std::memory_order_relaxed);
    if (gAttribute.load(std::memory_order_relaxed) && !tAttributing) Attribute(caller, size);
}

}  // namespace

extern "C" {

void* malloc(size_t n) {
    // The return address is taken here, in the entry point itself, so that Attribute can find it
    // on the stack and skip the frames above it.
    Note(__builtin_return_address(0), n);
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    Note(__builtin_return_address(0), n * size);
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    Note(__builtin_return_address(0), n);
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    Note(__builtin_return_address(0), n);
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    Note(__builtin_return_address(0), n);
    return __libc_memalign(alignment, n);
}
// Failure is reported by the return value, and *out is left untouched.
int posix_memalign(void** out, size_t alignment, size_t n) {
    Note(__builtin_return_address(0), n);
    void* p = __libc_memalign(alignment, n);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

namespace bench {

bool CountingAllocations() {
    return true;
}

void CountOnThisThread() {
    tFrameThread = true;
}

AllocationCounts Allocations() {
    return {gTotal.load(), gOurs.load(), gDriver.load(), gElsewhere.load()};
}

void SetAttribution(bool on) {
    if (on) {
        // The first stack walk loads the unwinder; do it outside any counted frame.
        void* frames[4];
        backtrace(frames, 4);
        if (const char* n = std::getenv("FANUS_BENCH_ALLOC_STACKS")) gStacksToPrint = std::atoi(n);
        // Zero or text that is not a number becomes 1, which keeps the modulus in Attribute from
        // dividing by zero.
        if (const char* k = std::getenv("FANUS_BENCH_ALLOC_EVERY"))
            gStackEvery = std::max(1, std::atoi(k));
    }
    // Switched on last, so the warm-up walk above is not attributed.
    gAttribute.store(on);
}

}  // namespace bench

#endif
