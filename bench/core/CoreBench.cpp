// Costs of the engine core: Update dispatch, Ref dereference, a committed store write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/storage/SqliteStore.h"

namespace {

class Ticker : public engine::Component {
public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

// One frame's Update phase over N components, reported per component.
void BM_UpdateDispatch(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) e.CreateObject("t").AddComponent<Ticker>();
    e.Step(0.0);  // runs the Starts
    for (auto _ : state) e.Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * n);
    // Seconds per component for the whole frame (Update plus the other empty tick passes).
    state.counters["per_component"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RefDereference(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    std::vector<engine::Ref<engine::Transform>> refs;
    for (int i = 0; i < 1024; ++i) refs.emplace_back(&e.CreateObject("o").transform());
    size_t i = 0;
    for (auto _ : state) {
        engine::Transform* t = refs[i++ & 1023].operator->();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_RefDereference);

void BM_StoreSetIntCommitted(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    auto dir = std::filesystem::temp_directory_path() / ("fanus-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        auto store = engine::SqliteStore::Open(dir / "save.db");
        int v = 0;
        for (auto _ : state) store->SetInt("main_money", ++v);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSetIntCommitted)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
