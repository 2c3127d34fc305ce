// The heaviest level of the catalogue, played as fanus sim plays it: the autoplay bot steers the
// runner from the level-start screen to the win, on a fresh save that starts at that level. The
// heaviest is the one with the most objects and pile coins in its file, unless FANUS_BENCH_LEVEL
// names a level index. BM_LevelStep times each frame's Engine::Step from the level's announcement
// to its win, and counts the heap allocations of every one of those frames on the frame thread
// (sanitizer builds count none); BM_LevelWindow plays it in a 540x960 window and times the whole
// frame (the step with its drawing, glFinish, the swap); BM_LevelLoadCold times what the curtain
// hides: the last level cleared away and this one built, then the first frame that starts it.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "app/Sim.h"
#include "bench/BulletUse.h"
#include "bench/Quantile.h"
#include "bench/TempSave.h"
#include "bench/game/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/storage/SqliteStore.h"
#include "template/controllers/GameController.h"
#include "template/controllers/LevelController.h"
#include "template/managers/LevelManager.h"

#if FANUS_BENCH_WINDOW
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"
#endif

namespace {

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::LevelManager;

constexpr const char* kData = FANUS_SOURCE_DIR "/data";

struct LevelPick {
    int index = -1;
    std::string file;
    int objects = 0;  // objects written in the level file (a template instance counts once)
    int coins = 0;    // the piles' starting coins
};

void Weigh(const nlohmann::json& node, LevelPick& pick) {
    if (node.is_object()) {
        if (node.contains("name") || node.contains("template") || node.contains("components"))
            ++pick.objects;
        for (const auto& [key, value] : node.items()) {
            if (key == "startingStack" && value.is_number_integer())
                pick.coins += value.get<int>();
            else
                Weigh(value, pick);
        }
    } else if (node.is_array()) {
        for (const auto& v : node) Weigh(v, pick);
    }
}

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The catalogue's heaviest level, or the one FANUS_BENCH_LEVEL names; index -1 when none.
LevelPick PickLevel(std::string& error) {
    const nlohmann::json catalogue = ReadJson(std::string(kData) + "/catalogues/levels.json");
    const nlohmann::json* levels = nullptr;
    if (catalogue.is_object() && catalogue.contains("components"))
        for (const auto& c : catalogue["components"])
            if (c.value("type", "") == "LevelManager" && c.contains("Levels"))
                levels = &c["Levels"];
    if (levels == nullptr || !levels->is_array() || levels->empty()) {
        error = "the level catalogue lists no level";
        return {};
    }
    const char* named = std::getenv("FANUS_BENCH_LEVEL");
    LevelPick best;
    for (int i = 0; i < static_cast<int>(levels->size()); ++i) {
        LevelPick p;
        p.index = i;
        p.file = (*levels)[static_cast<size_t>(i)].value("levelTemplate", "");
        Weigh(ReadJson(std::string(kData) + "/" + p.file), p);
        if (named != nullptr) {
            if (std::atoi(named) == i) return p;
            continue;
        }
        if (best.index < 0 || p.objects + p.coins > best.objects + best.coins) best = p;
    }
    if (best.index < 0) error = "FANUS_BENCH_LEVEL names no level of the catalogue";
    return best;
}

// A save that starts the game at the picked level.
bool PrepareSave(const bench::TempSave& save, int level) {
    auto store = engine::SqliteStore::Open(save.path());
    if (!store) return false;
    store->SetInt(GameController::kLevelKey, level);
    return true;
}

double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// The frames of one level from its announcement to its win.
class LevelFrames {
public:
    LevelFrames() { samples_.reserve(size_t{1} << 16); }

    // Runs one frame of the sim: frame() is the step (and the drawing), timed while the level
    // is on.
    template <class Frame>
    void Step(engine::Engine& e, Frame&& frame) {
        if (!hooked_) Hook(e);
        if (!on_) {
            frame();
            return;
        }
        if (trace_) {
            std::fprintf(stderr, "-- frame %zu\n", samples_.size());
            bench::SetAttribution(true);
        }
        const uint64_t a0 = bench::Allocations().total;
        const double c0 = ThreadCpuMicros();
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count();
        if (trace_) bench::SetAttribution(false);
        samples_.push_back({us, ThreadCpuMicros() - c0, bench::Allocations().total - a0});
        if (won_) on_ = false;
    }

    void Report(benchmark::State& state) const {
        if (samples_.empty()) return;
        auto quantiles = [&](auto field, const std::string& name, bool max) {
            std::vector<double> v;
            v.reserve(samples_.size());
            for (const Sample& s : samples_) v.push_back(static_cast<double>(field(s)));
            std::sort(v.begin(), v.end());
            const auto at = [&](double q) { return bench::Quantile(v, q); };
            state.counters[name + "_median"] = at(0.5);
            state.counters[name + "_p99"] = at(0.99);
            if (max) state.counters[name + "_max"] = v.back();
        };
        quantiles([](const Sample& s) { return s.us; }, "us", true);
        quantiles([](const Sample& s) { return s.cpuUs; }, "cpu_us", false);
        state.counters["frames"] = static_cast<double>(samples_.size());
        if (!bench::CountingAllocations()) return;
        uint64_t total = 0, most = 0, frames = 0;
        for (const Sample& s : samples_) {
            total += s.allocs;
            most = std::max(most, s.allocs);
            frames += s.allocs > 0 ? 1 : 0;
        }
        state.counters["allocs"] = static_cast<double>(total);
        state.counters["allocs_frames"] = static_cast<double>(frames);
        state.counters["allocs_max"] = static_cast<double>(most);
        state.counters["allocs_mean"] =
            static_cast<double>(total) / static_cast<double>(samples_.size());
        quantiles([](const Sample& s) { return s.allocs; }, "allocs", false);
    }

private:
    struct Sample {
        double us;
        double cpuUs;  // of this thread: what a busy machine's other work does not add
        uint64_t allocs;
    };
    void Hook(engine::Engine& e) {
        hooked_ = true;
        engine::Ref<GameController> game = e.FindObjectOfType<GameController>();
        if (!game) return;
        game->OnNewLevelLoaded.Subscribe([this] { on_ = !won_; });
        game->OnGameWin.Subscribe([this] { won_ = true; });
    }

    std::vector<Sample> samples_;
    bool hooked_ = false, on_ = false, won_ = false;
    // Asked to print the stacks of allocations (FANUS_BENCH_ALLOC_STACKS=N), the timed frames'
    // are attributed (and timed the slower for it).
    const bool trace_ = std::getenv("FANUS_BENCH_ALLOC_STACKS") != nullptr;
};

// Plays the picked level once through fanus sim's loop; frame runs a step as the caller times it.
template <class Prepare, class Frame>
bool PlayLevel(benchmark::State& state, const LevelPick& pick, LevelFrames& frames,
               Prepare&& prepare, Frame&& frame) {
    bench::TempSave save("fanus-bench-level.db");
    if (!PrepareSave(save, pick.index)) {
        state.SkipWithError("cannot write the benchmark's save");
        return false;
    }
    fanus::app::SimOptions o;
    o.levels = 1;
    o.dataDir = kData;
    o.savePath = save.path();
    o.prepare = prepare;
    o.step = [&](engine::Engine& e, double dt) { frames.Step(e, [&] { frame(e, dt); }); };
    bench::CountOnThisThread();
    const fanus::app::SimResult r = fanus::app::Simulate(o);
    if (!r.ok() || r.levels.empty() || !r.levels.front().won) {
        state.SkipWithError(("the level was not won: " + r.error).c_str());
        return false;
    }
    state.SetLabel(pick.file + ", " + std::to_string(pick.objects) + " objects, " +
                   std::to_string(pick.coins) + " pile coins, " + r.levels.front().fanusName);
    return true;
}

void BM_LevelStep(benchmark::State& state) {
    std::string error;
    const LevelPick pick = PickLevel(error);
    if (pick.index < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        LevelFrames frames;
        if (!PlayLevel(
                state, pick, frames, [](engine::Engine&) {},
                [](engine::Engine& e, double dt) { e.Step(dt); }))
            return;
        frames.Report(state);
        bench::PrintBulletClasses("after the level");
    }
}
BENCHMARK(BM_LevelStep)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

#if FANUS_BENCH_WINDOW

void BM_LevelWindow(benchmark::State& state) {
    std::string error;
    const LevelPick pick = PickLevel(error);
    if (pick.index < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::gl::WindowOptions wo;
    wo.title = "level bench";
    wo.width = 540;
    wo.height = 960;
    wo.resizable = false;
    wo.vsync = false;
    auto window = engine::gl::Window::Open(wo, &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    for (auto _ : state) {
        LevelFrames frames;
        bool attached = true;
        auto attach = [&](engine::Engine& e) {
            attached = e.GetService<engine::gl::GlRenderer>().Attach(*window, &error);
        };
        auto frame = [&](engine::Engine& e, double dt) {
            e.Step(dt);
            window->gl().Finish();
            window->Present();
        };
        if (!PlayLevel(state, pick, frames, attach, frame)) return;
        if (!attached) {
            state.SkipWithError(error.c_str());
            return;
        }
        frames.Report(state);
    }
    state.SetLabel(state.counters.empty() ? "" : window->rendererName());
}
BENCHMARK(BM_LevelWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

#endif

// The load the curtain hides, cold: a fresh game that has shown its first level clears it away
// and builds the picked one for the first time, then runs the frame that starts its pieces.
void BM_LevelLoadCold(benchmark::State& state) {
    std::string error;
    const LevelPick pick = PickLevel(error);
    if (pick.index < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> loads, firsts;
    for (auto _ : state) {
        bench::TempSave save("fanus-bench-load.db");
        engine::Engine e{engine::EngineOptions{.consoleLog = false}};
        if (!fanus::app::Boot(e, {.dataDir = kData, .savePath = save.path()}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        engine::Ref<GameController> game = e.FindObjectOfType<GameController>();
        engine::Ref<LevelManager> levels = e.FindObjectOfType<LevelManager>();
        if (!game || !levels || pick.index >= static_cast<int>(levels->Levels.size())) {
            state.SkipWithError("the game scene has no level manager with the picked level");
            return;
        }
        bool announced = false;
        game->OnNewLevelLoaded.Subscribe([&announced] { announced = true; });
        for (int i = 0; i < 600 && !announced; ++i) e.Step(1.0 / 60.0);
        const TamselTemplate::Data::LevelData data =
            levels->Levels[static_cast<size_t>(pick.index)];
        const auto t0 = std::chrono::steady_clock::now();
        levels->ClearLoadedLevel();
        levels->LoadLevelWithData(data);
        const auto t1 = std::chrono::steady_clock::now();
        e.Step(1.0 / 60.0);
        const auto t2 = std::chrono::steady_clock::now();
        if (!levels->ActiveLevelController) {
            state.SkipWithError("the picked level did not load");
            return;
        }
        const double load = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double first = std::chrono::duration<double, std::milli>(t2 - t1).count();
        loads.push_back(load);
        firsts.push_back(first);
        state.SetIterationTime((load + first) / 1e3);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["load_ms"] = median(loads);
    state.counters["first_frame_ms"] = median(firsts);
    state.SetLabel(pick.file);
}
BENCHMARK(BM_LevelLoadCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
