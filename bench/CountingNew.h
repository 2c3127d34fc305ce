#pragma once
// Counts heap allocations: read bench::gAllocations (bench/Allocations.h) around what is
// measured. Include it from exactly one source file of a benchmark or test program. It replaces
// operator new; a sanitizer build keeps its own allocator (a replaced new would not pair with its
// delete across libraries) and counts every allocation, malloc included, through the sanitizer's
// hook instead.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "bench/Allocations.h"

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer runtime's hook (declared here: GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));

namespace bench::detail {
inline void CountAllocation(const volatile void*, size_t) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
}
inline void IgnoreFree(const volatile void*) {}
inline const int gCountingHook =
    __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree);
}  // namespace bench::detail

#else

// GCC sees the replaced new and delete as a malloc/free mismatch once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

#endif
