#pragma once
// Asked to (FANUS_BENCH_BULLET_CLASSES set), prints the use of Bullet's free lists so far: per size
// class, the blocks taken from the heap and the most handed out at once, to size what is laid up
// front.
#include <cstdio>
#include <cstdlib>

#include "engine/physics/BulletMemory.h"

namespace bench {

inline void PrintBulletClasses(const char* when) {
    if (std::getenv("FANUS_BENCH_BULLET_CLASSES") == nullptr) return;
    std::fprintf(stderr, "-- Bullet's free lists %s: size taken peak live\n", when);
    for (const auto& c : engine::physics_detail::BulletClasses())
        if (c.taken != 0 || c.peak != 0)
            std::fprintf(stderr, "%10zu %8llu %8llu %8llu\n", c.size,
                         static_cast<unsigned long long>(c.taken),
                         static_cast<unsigned long long>(c.peak),
                         static_cast<unsigned long long>(c.live));
}

}  // namespace bench
