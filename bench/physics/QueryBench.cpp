// Cost of the physics queries the game makes every frame, among 1,000 bodies (coins on a grid):
// an overlap box, a ray cast reporting every hit and a sphere cast, each into a caller's buffer.
// Heap allocations are counted both through operator new and through Bullet's own allocator.
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdlib>

#include "bench/CountingNew.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace {
using bench::gAllocations;

// Bullet allocates through malloc, not operator new: count its allocator too.
void* CountedAlloc(size_t n) {
    ++gAllocations;
    return std::malloc(n);
}
void CountedFree(void* p) {
    std::free(p);
}
// Before any Bullet object exists.
const bool gBulletCounted = [] {
    btAlignedAllocSetCustom(&CountedAlloc, &CountedFree);
    return true;
}();

using engine::Vec3;

// 1,000 kinematic coins, 10 x 10 x 10 a metre apart.
struct Grid {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    Grid() {
        for (int i = 0; i < 1000; ++i) {
            engine::SceneObject& coin = e.CreateObject("Coin");
            coin.transform().SetPosition({float(i % 10), float(i / 10 % 10), float(i / 100)});
            coin.AddComponent<engine::BoxCollider>().size = {0.6f, 0.1f, 0.6f};
            coin.AddComponent<engine::Rigidbody>().isKinematic = true;
        }
        e.Step(e.time.fixedDeltaTime);  // builds the proxies
    }
};

template <class Query>
void Measure(benchmark::State& state, Query&& query) {
    Grid g;
    size_t allocations = 0;
    int found = query();  // Bullet's pools fill on the first query
    for (auto _ : state) {
        const size_t before = gAllocations;
        found = query();
        allocations += gAllocations - before;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) /
                                                  static_cast<double>(state.iterations()));
}

// A turned box 2.4 m wide in the middle of the grid, across two layers of coins.
void BM_OverlapBoxNonAlloc(benchmark::State& state) {
    std::array<engine::Collider*, 64> found{};
    Measure(state, [&] {
        return engine::Physics::OverlapBoxNonAlloc({4.5f, 4.5f, 4.5f}, Vec3(1.2f), found,
                                                   engine::math::Euler(0, 20, 0));
    });
}
BENCHMARK(BM_OverlapBoxNonAlloc)->Unit(benchmark::kMicrosecond);

// A ray through a row of ten coins.
void BM_RaycastNonAlloc(benchmark::State& state) {
    std::array<engine::RaycastHit, 16> hits;
    Measure(state, [&] {
        return engine::Physics::RaycastNonAlloc({4, 4, -1}, {0, 0, 1}, hits, 20.0f);
    });
}
BENCHMARK(BM_RaycastNonAlloc)->Unit(benchmark::kMicrosecond);

// A sphere swept along the same row.
void BM_SphereCastNonAlloc(benchmark::State& state) {
    std::array<engine::RaycastHit, 16> hits;
    Measure(state, [&] {
        return engine::Physics::SphereCastNonAlloc({4, 4, -1}, 0.4f, {0, 0, 1}, hits, 20.0f);
    });
}
BENCHMARK(BM_SphereCastNonAlloc)->Unit(benchmark::kMicrosecond);

}  // namespace
