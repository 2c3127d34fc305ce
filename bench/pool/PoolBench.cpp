// Cost of taking a pooled object out and putting it back: a 5-object template (a root with four
// children, one component with a tick), spawned under a parent and despawned.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"
#include "engine/data/Template.h"
#include "engine/pool/Pool.h"

namespace poolbench {

// Times three loops over one JSON template: a pooled spawn and despawn, the same with an explicit
// pose, and a fresh copy that is built and destroyed. Each benchmark sets up its own engine,
// registers the template text under a path, loads it and creates a parent, all before timing
// starts. The pooled ones also do one untimed round trip so that their loops start with a used
// object in the pool.
class Spinner : public engine::Component {
public:
    float speed = 90.0f;
    void OnEnable() override { benchmark::DoNotOptimize(speed); }
    // No benchmark here calls Engine::Step, so the loops time no frame updates.
    void Update() override { transform().Rotate({0, speed, 0}); }
    // The template's "speed": 45 is matched by this key and replaces the default of 90.
    static void Reflect(engine::Reflector<Spinner>& r) { r.Field("speed", &Spinner::speed); }
};

}  // namespace poolbench

ENGINE_REFLECT(poolbench::Spinner)

namespace {

constexpr const char* kTemplate = R"({
    "name": "Coin",
    "transform": {"position": [0, 1, 0], "scale": [2, 2, 2]},
    "components": [{"type": "Spinner", "speed": 45}],
    "children": [
        {"name": "Tier0"}, {"name": "Tier1"}, {"name": "Tier2"},
        {"name": "Shadow", "transform": {"position": [0, -1, 0]}}
    ]
})";

void BM_SpawnDespawn(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    // Must come before Load, which looks the template up by this same path.
    e.GetService<engine::AssetDatabase>().AddFile("coin.json", kTemplate);
    engine::Template coin = engine::Template::Load("coin.json");
    engine::Transform& parent = e.CreateObject("Pile").transform();
    // The first spawn builds the object; every later one re-uses it.
    engine::Pool::Despawn(*engine::Pool::Spawn(coin, &parent));
    for (auto _ : state) {
        engine::SceneObject* obj = engine::Pool::Spawn(coin, &parent);
        benchmark::DoNotOptimize(obj);
        engine::Pool::Despawn(*obj);
    }
}
BENCHMARK(BM_SpawnDespawn)->Unit(benchmark::kNanosecond);

// Differs from BM_SpawnDespawn only in the pose passed to Spawn, so the gap between the two is the
// cost of placing the object.
void BM_SpawnDespawnAtPosition(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    e.GetService<engine::AssetDatabase>().AddFile("coin.json", kTemplate);
    engine::Template coin = engine::Template::Load("coin.json");
    engine::Transform& parent = e.CreateObject("Pile").transform();
    engine::Pool::Despawn(*engine::Pool::Spawn(coin, &parent));
    const engine::Quat turn = engine::math::Euler(0, 30, 0);
    for (auto _ : state) {
        engine::SceneObject* obj = engine::Pool::Spawn(coin, {1, 2, 3}, turn, &parent);
        benchmark::DoNotOptimize(obj);
        engine::Pool::Despawn(*obj);
    }
}
BENCHMARK(BM_SpawnDespawnAtPosition)->Unit(benchmark::kNanosecond);

// For comparison: building the copy each time and destroying it.
void BM_InstantiateDestroy(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    e.GetService<engine::AssetDatabase>().AddFile("coin.json", kTemplate);
    engine::Template coin = engine::Template::Load("coin.json");
    engine::Transform& parent = e.CreateObject("Pile").transform();
    for (auto _ : state) {
        engine::SceneObject* obj = engine::Instantiate(coin, &parent);
        benchmark::DoNotOptimize(obj);
        // Destroying within the iteration keeps copies from piling up under the parent as the loop
        // runs.
        e.DestroyImmediate(*obj);
    }
}
BENCHMARK(BM_InstantiateDestroy)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
