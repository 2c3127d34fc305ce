// A stretch of road with every moving track piece at work, on the game scene of the data folder as
// the program boots it: the first level started with a touch and its own pieces cleared away, six
// tables in the player's stack running under a coin scaler and past a vacuum, while beside the
// road a hand sweeps to its throw area, a barrier slides and a saw turns. BM_TrackPieces times
// Engine::Step and counts the heap allocations of a frame on the frame thread (sanitizer builds
// count none), with the arguments: /1 a spout filling a jar beside the road, /2 also a pile's coins
// streaming along the stack into the fanus through the scaler and past the vacuum. The coin pool
// is warmed up first, as a level's first piles do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
#include "engine/pool/Pool.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/FanusController.h"
#include "game/player/MoneySpawner.h"
#include "game/player/PlayerController.h"
#include "game/track/FrontStackController.h"
#include "game/track/Obstacle.h"

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kTables = 6;
constexpr int kCoins = 200;

engine::SceneObject* Place(const char* path, engine::Vec3 at, engine::Vec3 euler = {},
                           engine::Vec3 scale = engine::Vec3(1.0f)) {
    engine::SceneObject* o = engine::Instantiate(engine::Template::Load(path), at,
                                                 engine::math::Euler(euler.x, euler.y, euler.z));
    if (o != nullptr) o->transform().SetLocalScale(scale);
    return o;
}

void BM_TrackPieces(benchmark::State& state) {
    const bool withSpout = state.range(0) >= 1;
    const bool stream = state.range(0) >= 2;
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    e.GetService<engine::Haptics>().SetBackend(std::make_unique<bench::SilentHaptics>());
    bench::TempSave save{"fanus-bench-track.db"};
    std::string error;
    auto step = [&] { e.Step(kDt); };
    auto fail = [&](const std::string& why) { state.SkipWithError(why.c_str()); };
    auto tap = [&](engine::Vec2 point) {
        engine::ScriptedInput& input = *e.GetService<engine::TouchInputSystem>().scripted();
        input.Down(0, point);
        step();
        input.Up(0, point);
        step();
    };
    PlayerController* player = bench::StartBareRoad(e, save.path(), step, tap, error);
    if (player == nullptr) return fail(error);
    player->fanusController->ValueCapacity = 100000;
    FrontStackController& stack = *player->frontStack();
    const float z = player->transform().position().z;
    const engine::Template table = engine::Template::Load("templates/track/table_add.json");
    for (int i = 0; i < kTables; ++i) {
        engine::SceneObject* t =
            engine::Instantiate(table, {0, 0, z + 3.0f + 1.5f * i}, engine::math::Identity());
        auto* w = t ? t->GetComponent<WorkTableObject>() : nullptr;
        if (w == nullptr) return fail("no work table");
        w->mathNumber = 1;
        stack.CollisionHappened(*w);
    }
    for (int i = 0; i < 30; ++i) step();
    // Coins out of the pool and back, as the level's first piles leave it.
    {
        const engine::Template coin = engine::Template::Load("templates/coins/coin.json");
        std::vector<engine::SceneObject*> warm;
        for (int i = 0; i < 2 * kCoins; ++i) warm.push_back(engine::Pool::Spawn(coin));
        for (engine::SceneObject* o : warm)
            if (o != nullptr) engine::Pool::Despawn(*o);
        step();
    }
    // The stream and the zones over it.
    const float pileZ = player->transform().position().z + 24.0f;
    CollectibleObjectScript* coins = nullptr;
    if (stream) {
        auto* pile = Place("templates/track/money_pile.json", {0, 0.13f, pileZ});
        coins = pile ? pile->GetComponent<CollectibleObjectScript>() : nullptr;
        if (coins == nullptr) return fail("no money pile");
        coins->startingStack = kCoins;
        coins->maxStackCount = kCoins + 50;
    }
    // The moving pieces stand far enough ahead that the stack meets none of them while the frames
    // are timed; every one of them keeps moving all the while.
    const float ahead = pileZ + 40.0f;
    const bool placed =
        Place("templates/track/spinning_hand.json", {-3.2f, 0, ahead}, {}, {1, 1, 1}) &&
        Place("templates/track/obstacle_moving.json", {-4.5f, 0, ahead + 6}) &&
        Place("templates/track/saw.json", {4.5f, 0, ahead + 3}) &&
        (!withSpout || Place("templates/track/money_fountain.json", {4.0f, 0, ahead + 8})) &&
        Place("templates/track/coin_scaler.json", {0, 0, pileZ + 14}) &&
        Place("templates/track/vacuum.json", {2.6f, 1.3f, pileZ + 20}, {0, -90, 0},
              {3, 1.5f, 0.55f});
    if (!placed) return fail("a piece did not load");
    if (coins != nullptr) {
        for (int i = 0; i < 600 && !coins->isPicked; ++i) step();
        if (!coins->isPicked) return fail("the stack never reached the pile");
    }
    // A second more: coins on every table, through the scaler and into the glass; the spout's
    // first coins in its jar.
    for (int i = 0; i < 60; ++i) step();

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations) + 1);
    const bool trace = std::getenv("FANUS_BENCH_ALLOC_STACKS") != nullptr;
    if (trace) bench::SetAttribution(true);
    bench::CountOnThisThread();
    const bench::AllocationCounts before = bench::Allocations();
    // Frames that allocated at all: a stream that grows its lists now and then differs from one
    // that allocates every frame.
    int allocatingFrames = 0;
    for (auto _ : state) {
        const uint64_t at0 = bench::Allocations().total;
        const auto t0 = Clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (bench::Allocations().total != at0) ++allocatingFrames;
    }
    const bench::AllocationCounts after = bench::Allocations();
    if (trace) bench::SetAttribution(false);
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return bench::Quantile(times, q); };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["max_us"] = times.back();
    if (coins != nullptr) state.counters["stream"] = static_cast<double>(coins->moneyStacks.size());
    state.counters["glass"] = player->fanusController->NumberOfSpawnedCoins();
    if (auto* spout = e.FindObjectOfType<MoneySpawner>())
        state.counters["spouted"] = spout->numberOfSpawnedCoin;
    if (bench::CountingAllocations()) {
        state.counters["allocs/frame"] =
            static_cast<double>(after.total - before.total) / static_cast<double>(times.size());
        state.counters["alloc_frames"] = allocatingFrames;
    }
    bench::PrintBulletClasses("after the section");
}
BENCHMARK(BM_TrackPieces)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(240)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
