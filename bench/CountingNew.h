#pragma once
// Counts heap allocations made through operator new by replacing it. Include it from exactly one
// source file of a benchmark program; read bench::gAllocations around what is measured.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
inline size_t gAllocations = 0;
}

// GCC sees the replaced new and delete as a malloc/free mismatch once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    ++bench::gAllocations;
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
