// Costs of the data layer: loading a scene file of 1,000 objects (parse, check, build, wire, run
// the creation calls, replacing the scene before it) and copying a 20-object template.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "TestComponents.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/JsonText.h"
#include "engine/data/SceneManager.h"

namespace {

// One object of a level: a placed object with two components, one of them pointing at another
// object of the file; every tenth carries a component with one field of every kind.
std::string ObjectText(int i, int count) {
    std::string s = fmt::format(
        R"({{"id": "o{0}", "name": "Object {0}", "tag": "Prop",
      "transform": {{"position": [{1}, 0, {2}], "rotation": [0, {3}, 0]}},
      "components": [{{"type": "Probe", "speed": 2.5, "other": {{"ref": "o{4}"}}}},
                     {{"type": "Target", "hits": 1}})",
        i, i % 5, i * 2, i % 360, (i + 1) % count);
    if (i % 10 == 0) {
        s += R"(, {"type": "Everything", "flag": true, "count": 7, "ratio": 0.5, "label": "x2",
          "mode": "Fast", "offset": [1, 2, 3], "turn": [0, 90, 0], "tint": [1, 0.5, 0],
          "weights": [0.25, 0.5], "slots": [1, 2, 3], "price": {"type": 1, "costs": [10, 20]},
          "stock": {"gold": 2}, "target": {"ref": "o0"},
          "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
          "onCount": [{"target": {"ref": "o0"}, "component": "Target", "method": "Count"}]})";
    }
    return s + "]}";
}

// count objects as roots of ten children each (a root and nine children per group).
std::string SceneText(int count) {
    std::string s = "{\"objects\": [\n";
    for (int i = 0; i < count; i += 10) {
        if (i > 0) s += ",\n";
        std::string root = ObjectText(i, count);
        root.pop_back();
        root += ", \"children\": [";
        for (int k = 1; k < 10 && i + k < count; ++k) {
            if (k > 1) root += ", ";
            root += ObjectText(i + k, count);
        }
        s += root + "]}";
    }
    return s + "\n]}";
}

// A root and 19 children, each pointing at the root or at its neighbour inside the template.
std::string TemplateText() {
    std::string s = R"({"id": "root", "name": "Coin stack", "components": [
      {"type": "Probe", "other": {"ref": "c1"}}, {"type": "Relay",
       "onInt": [{"target": {"ref": "c2"}, "component": "Target", "method": "Count"}]}],
      "children": [)";
    for (int k = 1; k < 20; ++k) {
        if (k > 1) s += ", ";
        std::string other = k % 2 ? std::string("root") : fmt::format("c{}", k - 1);
        s += fmt::format(
            R"({{"id": "c{0}", "name": "Coin {0}", "transform": {{"position": [0, {0}, 0]}},
          "components": [{{"type": "Probe", "speed": 3, "other": {{"ref": "{1}"}}}},
                         {{"type": "Target"}}]}})",
            k, other);
    }
    return s + "]}";
}

class Data {
public:
    Data() : e({.consoleLog = false}) {
        db().SetRoot("/nonexistent/fanus-bench-data");
        db().AddFile("scenes/level.json", SceneText(1000));
        db().AddFile("templates/stack.json", TemplateText());
        e.GetService<engine::SceneManager>().SetBuildList({"scenes/level.json"});
    }
    engine::AssetDatabase& db() { return e.GetService<engine::AssetDatabase>(); }
    bool Load() { return e.GetService<engine::SceneManager>().LoadScene(0); }
    engine::Engine e;
};

// Cold: the file is read, parsed and checked each time. The scene replaced is the same size.
void BM_LoadScene1000(benchmark::State& state) {
    Data d;
    if (!d.Load() || d.e.AllObjects().size() != 1000) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (auto _ : state) {
        // Dropping the cached file is not part of a load.
        state.PauseTiming();
        d.db().ClearCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(d.Load());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

// Warm: the compiled file is cached, so only the objects are built (a scene loaded again).
void BM_LoadScene1000Cached(benchmark::State& state) {
    Data d;
    if (!d.Load()) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(d.Load());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadScene1000Cached)->Unit(benchmark::kMillisecond);

// The parse alone of the same file (about 300 KB) into the tree the loader compiles.
void BM_ParseScene1000(benchmark::State& state) {
    const std::string text = SceneText(1000);
    std::vector<engine::DataError> errors;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::ParseDoc("scenes/level.json", text, errors));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseScene1000)->Unit(benchmark::kMillisecond);

// Copies are destroyed, untimed, every batch so that the engine stays small.
template <class MakeCopy>
void CopyLoop(benchmark::State& state, engine::Engine& e, MakeCopy make) {
    constexpr int kBatch = 256;
    std::vector<engine::SceneObject*> copies;
    copies.reserve(kBatch);
    for (auto _ : state) {
        engine::SceneObject* c = make();
        benchmark::DoNotOptimize(c);
        copies.push_back(c);
        if (copies.size() == kBatch) {
            state.PauseTiming();
            for (engine::SceneObject* o : copies) e.DestroyImmediate(*o);
            copies.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 20);
}

void BM_InstantiateTemplate20(benchmark::State& state) {
    Data d;
    engine::Template t = engine::Template::Load("templates/stack.json");
    engine::SceneObject* probe = t ? engine::Instantiate(t) : nullptr;
    if (probe == nullptr || probe->transform().childCount() != 19) {
        state.SkipWithError("the template did not load");
        return;
    }
    d.e.DestroyImmediate(*probe);
    engine::Vec3 at(1, 2, 3);
    CopyLoop(state, d.e, [&] { return engine::Instantiate(t, at, engine::math::Identity()); });
}
BENCHMARK(BM_InstantiateTemplate20)->Unit(benchmark::kMicrosecond);

// A copy of a live object of the same shape.
void BM_InstantiateLive20(benchmark::State& state) {
    Data d;
    engine::Template t = engine::Template::Load("templates/stack.json");
    engine::SceneObject* original = t ? engine::Instantiate(t) : nullptr;
    if (original == nullptr) {
        state.SkipWithError("the template did not load");
        return;
    }
    CopyLoop(state, d.e, [&] { return engine::Instantiate(*original); });
}
BENCHMARK(BM_InstantiateLive20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
