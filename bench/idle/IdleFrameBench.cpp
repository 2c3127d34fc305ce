// Frame cost of the idle area: data/scenes/idle.json booted as the program boots it, the
// character standing in a deposit area with 200 bills on its back and walking a small circle with
// the joystick while the area takes one bill after another; every bill that lands is replaced by
// one from the pool, picked up as a touch would, so the load stays the same. BM_IdleFrame times
// Engine::Step alone and reports the median frame and the heap allocations of a whole steady frame
// (the step and the replacement), counted by AllocationCounter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "bench/Quantile.h"
#include "bench/TempSave.h"
#include "bench/game/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/pool/Pool.h"
#include "idle/CollectableMoney.h"
#include "idle/DepositMoneyArea.h"
#include "idle/MoneySpawner.h"
#include "idle/MoneyStack.h"
#include "template/controllers/GameController.h"

namespace {

using ActionIdleMovement::CollectableMoney;
using ActionIdleMovement::DepositMoneyArea;
using ActionIdleMovement::MoneySpawner;
using ActionIdleMovement::MoneyStack;

constexpr double kDt = 1.0 / 60.0;
constexpr int kCarried = 200;

// The idle scene with the character in its first deposit area, carrying kCarried bills.
class Yard {
public:
    bool Start(engine::Engine& e, std::string& error) {
        if (!fanus::app::Boot(
                e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save_.path(), .scene = "idle"},
                error))
            return false;
        for (int i = 0; i < 10; ++i) e.Step(kDt);
        auto* game = e.FindObjectOfType<TamselTemplate::Controllers::GameController>();
        stack_ = e.FindObjectOfType<MoneyStack>();
        spawner_ = e.FindObjectOfType<MoneySpawner>();
        area_ = e.FindObjectOfType<DepositMoneyArea>();
        input_ = e.GetService<engine::TouchInputSystem>().scripted();
        if (game == nullptr || !game->IsGameStarted || stack_ == nullptr || spawner_ == nullptr ||
            area_ == nullptr || input_ == nullptr || !stack_->Grid) {
            error = "the idle scene did not start with its stack, bills and areas";
            return false;
        }
        // Room for every bill, and an area that never reaches its top level.
        stack_->Grid->MaximumAvailablePosition = 0;
        area_->levels.front().priceToNextLevel = 1 << 30;
        collider_ = stack_->GetComponent<engine::Collider>();
        stack_->transform().SetPosition(area_->transform().position());
        Refill();
        centre_ = {static_cast<float>(e.application.screenWidth) * 0.5f,
                   static_cast<float>(e.application.screenHeight) * 0.5f};
        input_->Down(0, centre_);
        e.Step(kDt);  // the joystick's centre goes where the finger went down
        // Ten seconds in: the ground has its most bills, and the pools, the tweens and the lists
        // have grown to what they need.
        for (int i = 0; i < 600; ++i) Frame(e);
        if (!area_->_isInside || !stack_->_isSpending) {
            error = "the character is not paying into the area: inside " +
                    std::to_string(area_->_isInside) + ", spending " +
                    std::to_string(stack_->_isSpending) + ", carried " +
                    std::to_string(stack_->NumberOfMoney()) + " at " +
                    std::to_string(stack_->transform().position().x) + "," +
                    std::to_string(stack_->transform().position().z) + " area " +
                    std::to_string(area_->transform().position().x) + "," +
                    std::to_string(area_->transform().position().z);
            return false;
        }
        return true;
    }
    // What the player and the yard do in a frame besides the step.
    void Drive() {
        // A circle of about 0.75 units: 20 pixels of knob turning 2 radians a second.
        angle_ += 2.0f * static_cast<float>(kDt);
        input_->Move(0, centre_ + 20.0f * engine::Vec2(std::cos(angle_), std::sin(angle_)));
        Refill();
    }
    void Frame(engine::Engine& e) {
        Drive();
        e.Step(kDt);
    }
    int landed() const { return area_->_currentDepositedMoney; }

private:
    // Each bill that landed is replaced by a pooled one picked up where the character stands.
    void Refill() {
        while (stack_->NumberOfMoney() < kCarried) {
            CollectableMoney* bill = spawner_->Spawn();
            if (bill == nullptr) return;
            bill->OnTriggerEnter(*collider_);
        }
    }

    bench::TempSave save_{"fanus-bench-idle.db"};
    MoneyStack* stack_ = nullptr;
    MoneySpawner* spawner_ = nullptr;
    DepositMoneyArea* area_ = nullptr;
    engine::Collider* collider_ = nullptr;
    engine::ScriptedInput* input_ = nullptr;
    engine::Vec2 centre_{0.0f};
    float angle_ = 0.0f;
};

void BM_IdleFrame(benchmark::State& state) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    Yard yard;
    std::string error;
    if (!yard.Start(e, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    constexpr size_t kSamples = size_t{1} << 20;
    std::vector<double> times(kSamples);
    size_t frames = 0;
    const int landedBefore = yard.landed();
    // Asked to print the stacks of allocations (FANUS_BENCH_ALLOC_STACKS=N), attribute them.
    const bool trace = std::getenv("FANUS_BENCH_ALLOC_STACKS") != nullptr;
    if (trace) bench::SetAttribution(true);
    bench::CountOnThisThread();
    const bench::AllocationCounts before = bench::Allocations();
    for (auto _ : state) {
        yard.Drive();
        const auto t0 = Clock::now();
        e.Step(kDt);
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
    state.counters["bills_landed"] = yard.landed() - landedBefore;
    if (bench::CountingAllocations()) {
        state.counters["allocs/frame"] =
            static_cast<double>(after.total - before.total) / static_cast<double>(frames);
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
