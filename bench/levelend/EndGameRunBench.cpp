// The end-game run at its heaviest, on the game scene of the data folder as the program boots it:
// the first level started with a touch and its content cleared away, then a level-end line
// crossed with level money for a long last walk. Walking hundreds of units a second, the player
// drops paper money at every frame (four seconds of it lie behind), pops up gold every few frames
// and counts the wallet and the level money on their labels at every frame. BM_EndGameWalk times
// Engine::Step alone and reports the median frame and the heap allocations of each frame on the
// frame thread (sanitizer builds count none); FANUS_BENCH_ALLOC_STACKS=N prints the stacks of the
// first N of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "bench/Quantile.h"
#include "bench/SilentHaptics.h"
#include "bench/TempSave.h"
#include "bench/game/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "game/flow/ActiveLevel.h"
#include "game/levelend/LevelEndManager.h"
#include "game/player/PlayerController.h"
#include "template/controllers/GameController.h"
#include "template/managers/GameManager.h"

namespace {

using TamselTemplate::Controllers::GameController;

constexpr double kDt = 1.0 / 60.0;
// A last walk of 25000 units (level money / cashPerDistanceLevelEnd) over 100 s, eased out: 500
// units a second at first, still 100 at four fifths of it, against 250 for the game's 2500 level
// money over its two seconds. Measured from 6 s in, so that the paper money lying behind has
// reached its steady count, to 46 s in.
constexpr int kLevelMoney = 125000;
constexpr float kWalkSeconds = 100.0f;
constexpr int kSettleFrames = 360;
constexpr int kFrames = 2400;

// The game scene with the player on its last walk, paper money lying behind it.
class Walk {
public:
    bool Start(engine::Engine& e, std::string& error) {
        e.GetService<engine::Haptics>().SetBackend(std::make_unique<bench::SilentHaptics>());
        if (!fanus::app::Boot(e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save_.path()},
                              error))
            return false;
        game_ = e.FindObjectOfType<GameController>();
        if (!game_) {
            error = "the game scene has no game controller";
            return false;
        }
        bool announced = false;
        game_->OnNewLevelLoaded.Subscribe([&announced] { announced = true; });
        for (int i = 0; i < 600 && !announced; ++i) e.Step(kDt);
        if (!announced) {
            error = "no level was announced";
            return false;
        }
        // The level's own content goes: the walk meets nothing but the bench's line.
        engine::Transform* level = ActiveLevelRoot();
        if (level == nullptr) {
            error = "no level was loaded";
            return false;
        }
        const std::vector<engine::Transform*> pieces = level->children();
        for (engine::Transform* piece : pieces) e.DestroyImmediate(piece->sceneObject());
        e.Step(kDt);
        const engine::Vec2 centre{static_cast<float>(e.application.screenWidth) * 0.5f,
                                  static_cast<float>(e.application.screenHeight) * 0.5f};
        engine::ScriptedInput& input = *e.GetService<engine::TouchInputSystem>().scripted();
        input.Down(0, centre);
        e.Step(kDt);
        input.Up(0, centre);
        e.Step(kDt);
        player_ = PlayerController::Instance();
        auto manager = TamselTemplate::Managers::GameManager::Instance();
        auto* contact = player_ ? player_->GetComponent<engine::BoxCollider>() : nullptr;
        if (!game_->IsGameStarted || contact == nullptr || !manager) {
            error = "a touch did not start the level with the player and its collider";
            return false;
        }
        player_->moveAfterDoorTime = kWalkSeconds;
        manager->SetLevelMoney(kLevelMoney);
        engine::SceneObject& line = e.CreateObject("LevelEndLine");
        line.transform().SetParent(level, true);
        line.AddComponent<LevelEndManager>().OnTriggerEnter(*contact);
        for (int i = 0; i < kSettleFrames; ++i) e.Step(kDt);
        if (!Walking()) {
            error = "the player is not on its last walk";
            return false;
        }
        return true;
    }
    bool Walking() const { return player_ && player_->isInEndGame && game_->IsGameStarted; }
    PlayerController& player() const { return *player_; }
    GameController& game() const { return *game_; }

private:
    bench::TempSave save_{"fanus-bench-levelend.db"};
    engine::Ref<GameController> game_;
    engine::Ref<PlayerController> player_;
};

void BM_EndGameWalk(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    Walk walk;
    std::string error;
    if (!walk.Start(e, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> times, allocs;
    times.reserve(static_cast<size_t>(state.max_iterations));
    allocs.reserve(static_cast<size_t>(state.max_iterations));
    const int dropped0 = walk.player().DroppedMoneyCount();
    const int wallet0 = walk.game().Money;
    // Asked to print the stacks of allocations (FANUS_BENCH_ALLOC_STACKS=N), attribute them.
    const bool trace = std::getenv("FANUS_BENCH_ALLOC_STACKS") != nullptr;
    if (trace) bench::SetAttribution(true);
    bench::CountOnThisThread();
    for (auto _ : state) {
        const uint64_t a0 = bench::Allocations().total;
        const auto t0 = Clock::now();
        e.Step(kDt);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        allocs.push_back(static_cast<double>(bench::Allocations().total - a0));
    }
    if (trace) bench::SetAttribution(false);
    if (!walk.Walking()) {
        state.SkipWithError("the walk ended while it was measured");
        return;
    }
    const auto quantiles = [&](std::vector<double> v, const std::string& name) {
        std::sort(v.begin(), v.end());
        const auto at = [&](double q) { return bench::Quantile(v, q); };
        state.counters[name + "_median"] = at(0.5);
        state.counters[name + "_p99"] = at(0.99);
        state.counters[name + "_max"] = v.back();
    };
    quantiles(times, "us");
    const double frames = static_cast<double>(times.size());
    state.counters["paper/frame"] = (walk.player().DroppedMoneyCount() - dropped0) / frames;
    state.counters["gold/frame"] = (walk.game().Money - wallet0) / frames;
    if (!bench::CountingAllocations()) return;
    quantiles(allocs, "allocs");
    double total = 0;
    for (double a : allocs) total += a;
    state.counters["allocs_mean"] = total / frames;
}
BENCHMARK(BM_EndGameWalk)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

}  // namespace

BENCHMARK_MAIN();
