// Cost of running tweens: 10,000 position tweens in one frame, and the heap allocations a frame
// makes once they run (counted with a replaced operator new); stopping and asking about the
// tweens of 1,000 targets among them; sequences made and run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/CountingNew.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

using bench::gAllocations;

namespace {

namespace tween = engine::tween;

struct World {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    std::vector<engine::Transform*> movers;

    explicit World(int count, bool withCallbacks) {
        tween::SetCapacity(count, 0);
        movers.reserve(count);
        for (int i = 0; i < count; ++i) {
            engine::Transform& t = engine.CreateObject("Mover").transform();
            movers.push_back(&t);
            // Long enough never to finish while measured.
            tween::Tween tw = tween::Move(t, {static_cast<float>(i), 1, 2}, 1e6f);
            if (withCallbacks) tw.OnUpdate([&t] { benchmark::DoNotOptimize(&t); });
        }
        engine.Step(1.0 / 60.0);  // every tween has read its start
    }
};

// Runs the tween phase once per iteration, counting the heap allocations it makes.
void MeasureTweenPhase(benchmark::State& state, engine::Engine& e, int tweens) {
    auto& manager = tween::TweenManager::Current();
    size_t allocations = 0;
    for (auto _ : state) {
        e.time.deltaTime = 1.0f / 60.0f;
        e.time.unscaledDeltaTime = 1.0f / 60.0f;
        size_t before = gAllocations;
        manager.OnTweens();
        allocations += gAllocations - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                        static_cast<double>(state.iterations()));
    state.counters["ns/tween"] = benchmark::Counter(
        static_cast<double>(tweens),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The tween phase alone, as the frame runs it.
void BM_TweenPhase(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)), state.range(1) != 0);
    MeasureTweenPhase(state, w.engine, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_TweenPhase)
    ->ArgNames({"tweens", "callbacks"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

// Coins hopping between tables: local jumps of children of 100 turned parents.
void BM_TweenPhaseLocalJumps(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    tween::SetCapacity(count, 0);
    std::vector<engine::Transform*> tables;
    for (int i = 0; i < 100; ++i) {
        engine::Transform& t = e.CreateObject("Table").transform();
        t.SetPosition({0, 0, static_cast<float>(i)});
        t.SetRotation(engine::math::Euler(0, static_cast<float>(i), 0));
        tables.push_back(&t);
    }
    for (int i = 0; i < count; ++i) {
        engine::Transform& coin = e.CreateObject("Coin", tables[i % 100]).transform();
        tween::LocalJump(coin, {0, 0.5f, 1}, 1.0f, 1, 1e6f);
    }
    e.Step(1.0 / 60.0);
    MeasureTweenPhase(state, e, count);
}
BENCHMARK(BM_TweenPhaseLocalJumps)->ArgName("tweens")->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole engine frame with the tweens running (other phases have nothing to do).
void BM_FrameWithTweens(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)), false);
    size_t allocations = 0;
    for (auto _ : state) {
        size_t before = gAllocations;
        w.engine.Step(1.0 / 60.0);
        allocations += gAllocations - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameWithTweens)->ArgName("tweens")->Arg(10000)->Unit(benchmark::kMicrosecond);

// Making, running to the end and recycling short tweens: the pools are reused, not grown.
void BM_CreateAndFinish(benchmark::State& state) {
    World w(0, false);
    engine::Transform& t = w.engine.CreateObject("Mover").transform();
    tween::SetCapacity(2000, 0);
    size_t allocations = 0;
    for (auto _ : state) {
        size_t before = gAllocations;
        for (int i = 0; i < 1000; ++i) tween::MoveX(t, 1, 0.01f);
        w.engine.Step(1.0 / 60.0);
        allocations += gAllocations - before;
    }
    state.counters["allocs/1000"] = benchmark::Counter(static_cast<double>(allocations) /
                                                       static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CreateAndFinish)->Unit(benchmark::kMicrosecond);

// A frame that stops the tweens of 1,000 coins (two each) among 10,000 other running tweens.
void BM_KillTargets(benchmark::State& state) {
    const int targets = static_cast<int>(state.range(0));
    World w(10000, false);
    tween::SetCapacity(10000 + 2 * targets, 0);
    std::vector<engine::Transform*> coins;
    for (int i = 0; i < targets; ++i) coins.push_back(&w.engine.CreateObject("Coin").transform());
    auto& manager = tween::TweenManager::Current();
    size_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (engine::Transform* c : coins) {
            tween::LocalJump(*c, {0, 0.5f, 1}, 1.0f, 1, 1e6f);
            tween::Scale(*c, 2.0f, 1e6f);
        }
        state.ResumeTiming();
        size_t before = gAllocations;
        for (engine::Transform* c : coins) tween::Kill(*c);
        allocations += gAllocations - before;
        state.PauseTiming();
        manager.OnTweens();  // recycles the killed tweens
        state.ResumeTiming();
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) /
                                                  static_cast<double>(state.iterations()));
}
BENCHMARK(BM_KillTargets)->ArgName("targets")->Arg(1000)->Unit(benchmark::kMicrosecond);

// Asking of 1,000 coins whether they are tweening, among 10,000 running tweens.
void BM_IsTweening(benchmark::State& state) {
    const int targets = static_cast<int>(state.range(0));
    World w(10000, false);
    std::vector<engine::Transform*> coins;
    for (int i = 0; i < targets; ++i) coins.push_back(&w.engine.CreateObject("Coin").transform());
    for (auto _ : state) {
        int n = 0;
        for (engine::Transform* c : coins) n += tween::IsTweening(*c) ? 1 : 0;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_IsTweening)->ArgName("targets")->Arg(1000)->Unit(benchmark::kMicrosecond);

// Coin hops as sequences: 500 made (a jump joined by a punch, a call at the end) and run to their
// end each iteration; the pools are reused, not grown.
void BM_SequencesCreateAndFinish(benchmark::State& state) {
    World w(0, false);
    tween::SetCapacity(2000, 600);
    std::vector<engine::Transform*> coins;
    for (int i = 0; i < 500; ++i) coins.push_back(&w.engine.CreateObject("Coin").transform());
    int landed = 0;
    size_t allocations = 0;
    for (auto _ : state) {
        size_t before = gAllocations;
        for (engine::Transform* c : coins) {
            tween::MakeSequence(*c)
                .Append(tween::LocalJump(*c, {0, 0, 1}, 1.0f, 1, 0.01f))
                .Join(tween::PunchScale(*c, {0.2f, 0.2f, 0.2f}, 0.01f))
                .AppendCallback([&landed] { ++landed; });
        }
        w.engine.Step(1.0 / 60.0);
        allocations += gAllocations - before;
    }
    benchmark::DoNotOptimize(landed);
    state.counters["allocs/500"] = benchmark::Counter(static_cast<double>(allocations) /
                                                      static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SequencesCreateAndFinish)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
