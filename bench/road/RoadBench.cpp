// The heaviest moment of a level, on the game scene of the data folder as the program boots it:
// the first level started with a touch, its own pieces cleared away, ten work tables in the
// player's stack and a pile of 300 coins ahead; once the head table has touched the pile the coins
// stream along the stack into the fanus, whose capacities make it add illusion coins as its value
// grows. BM_RoadStreamStep times Engine::Step alone (logic, tweens, physics); BM_RoadStreamWindow
// times the window's frame as fanus play runs it. Both report the median frame and the heap
// allocations of a steady frame on the frame thread (sanitizer builds count none). The step is also
// timed with piles of 100 and 1,000 coins, for how the cost grows with the load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BareRoad.h"
#include "bench/BulletUse.h"
#include "bench/Quantile.h"
#include "bench/SilentHaptics.h"
#include "bench/TempSave.h"
#include "bench/game/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/pool/Pool.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/FanusController.h"
#include "game/player/PlayerController.h"
#include "game/track/FrontStackController.h"

#if FANUS_BENCH_WINDOW
#include <SDL.h>

#include "bench/WindowClick.h"
#include "engine/input/sdl/SdlInput.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"
#endif

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kTables = 10;
// The pile's coins unless the benchmark names another count.
constexpr int kCoins = 300;

// The game scene with the stream running, a couple of seconds after the pile was touched.
class Stream {
public:
    template <class Step, class Tap>
    bool Start(engine::Engine& e, Step&& step, Tap&& tap, int pileCoins, std::string& error) {
        e.GetService<engine::Haptics>().SetBackend(std::make_unique<bench::SilentHaptics>());
        PlayerController* player = bench::StartBareRoad(e, save_.path(), step, tap, error);
        if (player == nullptr) return false;
        FanusController& fanus = *player->fanusController;
        fanus.ValueCapacity = 1000;
        fanus.NumberOfMoneyCapacity = 1300;
        fanus.ReserveForCapacity();
        FrontStackController& stack = *player->frontStack();
        const engine::Template table = engine::Template::Load("templates/track/table_add.json");
        const float z = player->transform().position().z;
        for (int i = 0; i < kTables; ++i) {
            engine::SceneObject* t =
                engine::Instantiate(table, {0, 0, z + 3.0f + 1.5f * i}, engine::math::Identity());
            auto* w = t ? t->GetComponent<WorkTableObject>() : nullptr;
            if (w == nullptr) {
                error = "no work table";
                return false;
            }
            w->mathNumber = 1;
            stack.CollisionHappened(*w);
        }
        for (int i = 0; i < 30; ++i) step();
        // As a level load does: the coins of the stretch to come wait in the pool.
        engine::Pool::Prewarm(engine::Template::Load("templates/coins/coin.json"), 2 * pileCoins);
        engine::SceneObject* pile = engine::Instantiate(
            engine::Template::Load("templates/track/money_pile.json"),
            {0, 0.13f, player->transform().position().z + 26.0f}, engine::math::Identity());
        auto* coins = pile ? pile->GetComponent<CollectibleObjectScript>() : nullptr;
        if (coins == nullptr) {
            error = "no money pile";
            return false;
        }
        coins->startingStack = pileCoins;
        coins->maxStackCount = pileCoins + 50;
        for (int i = 0; i < 600 && !coins->isPicked; ++i) step();
        if (!coins->isPicked) {
            error = "the stack never reached the pile";
            return false;
        }
        // Two seconds of the stream: coins on every table, the first ones in the glass.
        for (int i = 0; i < 120; ++i) step();
        pile_ = coins;
        return true;
    }
    CollectibleObjectScript* pile() const { return pile_.Get(); }

private:
    bench::TempSave save_{"fanus-bench-road.db"};
    engine::Ref<CollectibleObjectScript> pile_;
};

double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// Times every iteration's frame and counts the allocations of each timed frame. Asked for a file
// (FANUS_BENCH_FRAMES=path), writes a line per frame: its time, allocations, physics steps, proxies
// (re)built and bodies frozen, to find what makes the slow ones slow.
template <class Frame>
void MeasureFrames(benchmark::State& state, engine::Engine& e, Frame&& frame,
                   const Stream& stream) {
    using Clock = std::chrono::steady_clock;
    struct Sample {
        double us;
        double cpuUs;  // of this thread: what a busy machine's other work does not add
        uint64_t allocs;
        int steps;
        uint64_t builds;
        int settled;
    };
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(state.max_iterations) + 1);
    const auto& physics = e.GetService<engine::PhysicsWorld>();
    // Asked to print the stacks of allocations (FANUS_BENCH_ALLOC_STACKS=N), attribute them.
    const bool trace = std::getenv("FANUS_BENCH_ALLOC_STACKS") != nullptr;
    if (trace) bench::SetAttribution(true);
    bench::CountOnThisThread();
    int frameNo = 0;
    for (auto _ : state) {
        if (trace) std::fprintf(stderr, "-- frame %d\n", frameNo++);
        const uint64_t a0 = bench::Allocations().total;
        const uint64_t b0 = physics.BuildCount();
        const double fixed0 = e.time.fixedTime;
        const double c0 = ThreadCpuMicros();
        const auto t0 = Clock::now();
        frame();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        samples.push_back(
            {us, ThreadCpuMicros() - c0, bench::Allocations().total - a0,
             static_cast<int>(std::lround((e.time.fixedTime - fixed0) / e.time.fixedDeltaTime)),
             physics.BuildCount() - b0, physics.SettledCount()});
    }
    if (trace) bench::SetAttribution(false);
    if (const char* path = std::getenv("FANUS_BENCH_FRAMES")) {
        if (FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "frame,us,cpu_us,allocs,steps,builds,settled\n");
            for (size_t i = 0; i < samples.size(); ++i)
                std::fprintf(f, "%zu,%.1f,%.1f,%llu,%d,%llu,%d\n", i, samples[i].us,
                             samples[i].cpuUs, static_cast<unsigned long long>(samples[i].allocs),
                             samples[i].steps, static_cast<unsigned long long>(samples[i].builds),
                             samples[i].settled);
            std::fclose(f);
        }
    }
    auto quantiles = [&](auto field, const char* name) {
        std::vector<double> v;
        v.reserve(samples.size());
        for (const Sample& s : samples) v.push_back(static_cast<double>(field(s)));
        std::sort(v.begin(), v.end());
        const auto at = [&](double q) { return bench::Quantile(v, q); };
        const std::string n = name;
        state.counters[n + "_median"] = at(0.5);
        state.counters[n + "_p90"] = at(0.9);
        state.counters[n + "_p99"] = at(0.99);
        return v;
    };
    const std::vector<double> times = quantiles([](const Sample& s) { return s.us; }, "us");
    state.counters["us_max"] = times.back();
    quantiles([](const Sample& s) { return s.cpuUs; }, "cpu_us");
    auto player = PlayerController::Instance();
    if (player && player->fanusController)
        state.counters["glass"] = player->fanusController->NumberOfSpawnedCoins();
    if (CollectibleObjectScript* pile = stream.pile())
        state.counters["stream"] = static_cast<double>(pile->moneyStacks.size());
    if (!bench::CountingAllocations()) return;
    const std::vector<double> allocs =
        quantiles([](const Sample& s) { return s.allocs; }, "allocs");
    double total = 0, frames = 0;
    for (double a : allocs) {
        total += a;
        frames += a > 0 ? 1 : 0;
    }
    state.counters["allocs_mean"] = total / static_cast<double>(allocs.size());
    state.counters["allocs_max"] = allocs.back();
    state.counters["allocs_frames"] = frames;
}

void BM_RoadStreamStep(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    Stream stream;
    std::string error;
    auto step = [&] { e.Step(kDt); };
    auto tap = [&](engine::Vec2 p) {
        engine::ScriptedInput& input = *e.GetService<engine::TouchInputSystem>().scripted();
        input.Down(0, p);
        step();
        input.Up(0, p);
        step();
    };
    if (!stream.Start(e, step, tap, static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MeasureFrames(state, e, step, stream);
    bench::PrintBulletClasses("after the stream");
}
// The cost against the load: piles of 100, 300 and 1,000 coins.
BENCHMARK(BM_RoadStreamStep)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(360)
    ->Repetitions(3)
    ->Arg(kCoins)
    ->Arg(100)
    ->Arg(1000);

#if FANUS_BENCH_WINDOW

void BM_RoadStreamWindow(benchmark::State& state) {
    engine::gl::WindowOptions o;
    o.title = "road bench";
    o.resizable = false;
    o.vsync = false;
    std::string error;
    auto window = engine::gl::Window::Open(o, &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    {
        engine::Engine e{engine::EngineOptions{.consoleLog = false}};
        auto& renderer = e.GetService<engine::gl::GlRenderer>();
        if (!renderer.Attach(*window, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto input = std::make_unique<engine::SdlInput>(e, window->sdlWindow());
        engine::SdlInput& sdl = *input;
        e.GetService<engine::TouchInputSystem>().SetBackend(std::move(input));
        auto frame = [&] {
            SDL_Event ev;
            while (SDL_PollEvent(&ev) != 0) sdl.Handle(ev);
            e.Step(kDt);
            window->gl().Finish();
            window->Present();
        };
        auto tap = [&](engine::Vec2 p) { bench::ClickAt(*window, p, frame); };
        Stream stream;
        if (!stream.Start(e, frame, tap, kCoins, error)) {
            state.SkipWithError(error.c_str());
            renderer.Detach();
            return;
        }
        MeasureFrames(state, e, frame, stream);
        state.SetLabel(window->driver() + ", " + window->rendererName());
        renderer.Detach();
    }
}
BENCHMARK(BM_RoadStreamWindow)->Unit(benchmark::kMillisecond)->Iterations(360)->Repetitions(3);

#endif

}  // namespace

BENCHMARK_MAIN();
