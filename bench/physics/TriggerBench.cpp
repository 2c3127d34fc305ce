// Trigger bookkeeping of a level: 200 trigger boxes along the track (doors, pads, piles) and 50
// bodies (the stacked tables) running through them at 7 m/s, each reporting its enters and exits.
// One iteration is one engine step; the bodies wrap round to the start at the end of the track.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Vec3;

constexpr int kTriggers = 200;
constexpr int kBodies = 50;
constexpr float kTrackLength = 2.0f * kTriggers;
constexpr float kStepSeconds = 0.02f;

class Counter : public engine::Component {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(engine::Collider&) override { ++enters; }
    void OnTriggerExit(engine::Collider&) override { ++exits; }
};

// Kinematic bodies follow their transforms; dynamic ones fly on their own speed.
void BM_TriggersAndMovingBodies(benchmark::State& state) {
    const bool kinematic = state.range(0) != 0;
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    for (int i = 0; i < kTriggers; ++i) {
        engine::SceneObject& t = e.CreateObject("Trigger");
        t.transform().SetPosition({float(i % 3 - 1) * 2.0f, 1.0f, 2.0f * float(i)});
        auto& box = t.AddComponent<engine::BoxCollider>();
        box.size = {1.5f, 2.0f, 0.5f};
        box.isTrigger = true;
        t.AddComponent<Counter>();
    }
    std::vector<engine::SceneObject*> bodies;
    std::vector<Counter*> counters;
    for (int i = 0; i < kBodies; ++i) {
        engine::SceneObject& b = e.CreateObject("Table");
        b.transform().SetPosition({float(i % 5 - 2) * 0.8f, 1.0f, -1.2f * float(i / 5)});
        b.AddComponent<engine::BoxCollider>().size = {0.7f, 0.5f, 0.7f};
        auto& rb = b.AddComponent<engine::Rigidbody>();
        rb.isKinematic = kinematic;
        rb.useGravity = false;
        if (!kinematic) rb.SetVelocity({0, 0, 7});
        counters.push_back(&b.AddComponent<Counter>());
        bodies.push_back(&b);
    }
    e.Step(kStepSeconds);
    for (auto _ : state) {
        for (engine::SceneObject* b : bodies) {
            Vec3 p = b->transform().position();
            if (kinematic) p.z += 7.0f * kStepSeconds;
            if (p.z > kTrackLength) p.z -= kTrackLength + 12.0f;
            if (kinematic || p != b->transform().position()) b->transform().SetPosition(p);
        }
        e.Step(kStepSeconds);
    }
    int enters = 0, exits = 0;
    for (Counter* c : counters) {
        enters += c->enters;
        exits += c->exits;
    }
    state.counters["enters"] = benchmark::Counter(enters, benchmark::Counter::kAvgIterations);
    state.counters["exits"] = benchmark::Counter(exits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TriggersAndMovingBodies)
    ->ArgName("kinematic")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
