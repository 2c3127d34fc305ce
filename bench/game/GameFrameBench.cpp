// Frame cost of the real game: data/scenes/game.json booted as the program boots it, the first
// level started with a touch and left running. BM_GameFrameHeadless times Engine::Step alone, as
// sim and the tests run it. BM_GameFrameWindow times the window's frame as fanus play runs it (the
// SDL events read by the SDL input, the step with its drawing, glFinish, the swap; the touch that
// starts the level is an SDL mouse event) under xvfb-run or SDL's offscreen
// driver. Both report the median frame and the heap allocations a steady frame makes on the thread
// that runs it and on all others, counted by AllocationCounter; the frame thread's are then split
// into ours and the driver's by call site over an untimed run of frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "bench/Quantile.h"
#include "bench/TempSave.h"
#include "bench/game/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "game/flow/DummyPlayerController.h"
#include "template/controllers/GameController.h"

#if FANUS_BENCH_WINDOW
#include <SDL.h>

#include "bench/WindowClick.h"
#include "engine/input/sdl/SdlInput.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"
#endif

namespace {

using TamselTemplate::Controllers::GameController;

constexpr double kDt = 1.0 / 60.0;

// The game scene with its first level running, a few seconds in.
class RunningLevel {
public:
    // step: one frame as the caller runs it (the window's frame presents too); tap: a touch at
    // a screen point, down and up, with a frame after each.
    template <class Step, class Tap>
    bool Start(engine::Engine& e, Step&& step, Tap&& tap, std::string& error) {
        if (!fanus::app::Boot(e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save_.path()},
                              error))
            return false;
        e.CreateObject("DummyPlayer").AddComponent<DummyPlayerController>();
        engine::Ref<GameController> game = e.FindObjectOfType<GameController>();
        if (!game) {
            error = "the game scene has no game controller";
            return false;
        }
        bool announced = false;
        game->OnNewLevelLoaded.Subscribe([&announced] { announced = true; });
        for (int i = 0; i < 600 && !announced; ++i) step();
        if (!announced) {
            error = "no level was announced";
            return false;
        }
        tap(engine::Vec2{static_cast<float>(e.application.screenWidth) * 0.5f,
                         static_cast<float>(e.application.screenHeight) * 0.5f});
        if (!game->IsGameStarted) {
            error = "a touch did not start the level";
            return false;
        }
        // Three seconds in: the curtain and the screens have settled, pools and buffers are grown.
        for (int i = 0; i < 180; ++i) step();
        if (!game->IsGameStarted) {
            error = "the level ended while warming up";
            return false;
        }
        return true;
    }

private:
    bench::TempSave save_{"fanus-bench-game.db"};
};

// Times every iteration's frame and counts the allocations of the timed frames, then splits the
// allocations of further frames into ours and the driver's.
template <class Frame>
void MeasureFrames(benchmark::State& state, Frame&& frame) {
    using Clock = std::chrono::steady_clock;
    // The last kSamples frames' times, kept in storage taken before the first frame.
    constexpr size_t kSamples = size_t{1} << 20;
    std::vector<double> times(kSamples);
    size_t frames = 0;
    // Asked to print the stacks of allocations, attribute the timed frames too.
    const bool trace = std::getenv("FANUS_BENCH_ALLOC_STACKS") != nullptr;
    if (trace) bench::SetAttribution(true);
    bench::CountOnThisThread();
    const bench::AllocationCounts before = bench::Allocations();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frame();
        times[frames++ % kSamples] =
            std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
    const bench::AllocationCounts after = bench::Allocations();
    if (trace) bench::SetAttribution(false);
    times.resize(std::min(frames, kSamples));
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return bench::Quantile(times, q); };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["max_us"] = times.back();
    if (!bench::CountingAllocations()) return;
    const auto perFrame = [&](uint64_t n) {
        return static_cast<double>(n) / static_cast<double>(frames);
    };
    state.counters["allocs/frame"] = perFrame(after.total - before.total);
    state.counters["elsewhere/frame"] = perFrame(after.elsewhere - before.elsewhere);
    constexpr int kAttributed = 300;
    const bench::AllocationCounts start = bench::Allocations();
    bench::SetAttribution(true);
    for (int i = 0; i < kAttributed; ++i) frame();
    bench::SetAttribution(false);
    const bench::AllocationCounts end = bench::Allocations();
    state.counters["ours/frame"] = static_cast<double>(end.ours - start.ours) / kAttributed;
    state.counters["driver/frame"] = static_cast<double>(end.driver - start.driver) / kAttributed;
}

void BM_GameFrameHeadless(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    RunningLevel level;
    std::string error;
    auto step = [&] { e.Step(kDt); };
    auto tap = [&](engine::Vec2 p) {
        engine::ScriptedInput& input = *e.GetService<engine::TouchInputSystem>().scripted();
        input.Down(0, p);
        step();
        input.Up(0, p);
        step();
    };
    if (!level.Start(e, step, tap, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MeasureFrames(state, [&] { e.Step(kDt); });
}
BENCHMARK(BM_GameFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

#if FANUS_BENCH_WINDOW

void BM_GameFrameWindow(benchmark::State& state) {
    engine::gl::WindowOptions o;
    o.title = "game frame bench";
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
        // Fingers come from SDL's events, as in fanus play.
        auto input = std::make_unique<engine::SdlInput>(e, window->sdlWindow());
        engine::SdlInput& sdl = *input;
        e.GetService<engine::TouchInputSystem>().SetBackend(std::move(input));
        // As the play loop runs a frame.
        auto frame = [&] {
            SDL_Event ev;
            while (SDL_PollEvent(&ev) != 0) sdl.Handle(ev);
            e.Step(kDt);
            window->gl().Finish();
            window->Present();
        };
        auto tap = [&](engine::Vec2 p) { bench::ClickAt(*window, p, frame); };
        RunningLevel level;
        if (!level.Start(e, frame, tap, error)) {
            state.SkipWithError(error.c_str());
            renderer.Detach();
            return;
        }
        MeasureFrames(state, frame);
        state.SetLabel(window->driver() + ", " + window->rendererName());
        renderer.Detach();
    }
}
BENCHMARK(BM_GameFrameWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0);

#endif

}  // namespace

BENCHMARK_MAIN();
