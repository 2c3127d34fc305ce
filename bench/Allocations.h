#pragma once
// The heap allocations counted so far by the program's counter (bench/CountingNew.h, included
// from one source file of the program); read it around what is measured from any file.
#include <atomic>
#include <cstddef>

namespace bench {
inline std::atomic<size_t> gAllocations{0};
}
