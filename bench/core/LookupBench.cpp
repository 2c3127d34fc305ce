// Cost of finding things among 10,000 objects: a component type, objects by tag, and a
// singleton's instance. The engine keeps indexes by type and by tag, so the cost follows what is
// found, not how much is in the scene.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "template/helper/Singleton.h"

namespace {

class Prop : public engine::Component {};
class Rare : public engine::Component {};
class Manager : public TamselTemplate::Helper::Singleton<Manager> {};

// Objects with a component each, every hundredth tagged "Money"; the one sought by type and by
// its own tag was made last.
struct Scene {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    explicit Scene(int count) {
        for (int i = 0; i < count; ++i) {
            engine::SceneObject& o = e.CreateObject("Prop");
            o.AddComponent<Prop>();
            o.SetTag(i % 100 == 0 ? "Money" : "Prop");
        }
        engine::SceneObject& rare = e.CreateObject("Rare");
        rare.AddComponent<Rare>();
        rare.SetTag("Door");
    }
};

void BM_FindObjectOfType(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(s.e.FindObjectOfType<Rare>());
}
BENCHMARK(BM_FindObjectOfType)->ArgName("objects")->Arg(10000)->Unit(benchmark::kNanosecond);

void BM_FindWithTag(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(s.e.FindWithTag("Door"));
}
BENCHMARK(BM_FindWithTag)->ArgName("objects")->Arg(10000)->Unit(benchmark::kNanosecond);

// The 100 coins among them, into a buffer that is reused.
void BM_FindObjectsWithTag(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    std::vector<engine::SceneObject*> found;
    for (auto _ : state) {
        s.e.FindObjectsWithTag("Money", found);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_FindObjectsWithTag)->ArgName("objects")->Arg(10000)->Unit(benchmark::kNanosecond);

void BM_SingletonInstance(benchmark::State& state) {
    Scene s(0);
    s.e.CreateObject("Manager").AddComponent<Manager>();
    for (auto _ : state) benchmark::DoNotOptimize(Manager::Instance().handle());
}
BENCHMARK(BM_SingletonInstance);

}  // namespace

BENCHMARK_MAIN();
