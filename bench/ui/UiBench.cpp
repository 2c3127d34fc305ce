// Cost of hit-testing one finger against a screen of 200 UI elements: a 10 x 20 grid of images
// on a full-screen canvas, every fourth one turned a little, as a busy menu would be; and of
// laying them out again, all of them or one that moved.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 20;

struct Screen {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::UISystem* ui = nullptr;

    Screen() {
        engine::SceneObject& root = engine.CreateObject("Canvas");
        root.AddComponent<engine::Canvas>();
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kColumns; ++col) {
                engine::SceneObject& o = engine.CreateObject("Cell", &root.transform());
                auto& rt = o.AddComponent<engine::RectTransform>();
                rt.SetAnchorMin({0, 0});
                rt.SetAnchorMax({0, 0});
                rt.SetPivot({0.5f, 0.5f});
                rt.SetSizeDelta({44, 40});
                rt.SetAnchoredPosition({27.0f + col * 54.0f, 24.0f + row * 48.0f});
                if ((row * kColumns + col) % 4 == 0) o.transform().Rotate({0, 0, 15});
                o.AddComponent<engine::Image>();
            }
        }
        engine.Step(0.02);
        ui = &engine.GetService<engine::UISystem>();
    }
};

// A point in a gap between cells: every element is tested and none is hit.
void BM_HitTestMiss200(benchmark::State& state) {
    Screen s;
    if (s.ui->Elements().size() != kRows * kColumns) state.SkipWithError("wrong element count");
    const engine::Vec2 gap{54.0f, 48.0f};
    for (auto _ : state) benchmark::DoNotOptimize(s.ui->Raycast(gap));
}
BENCHMARK(BM_HitTestMiss200);

// Fingers spread over the screen, most of them on a cell.
void BM_HitTestSpread200(benchmark::State& state) {
    Screen s;
    std::vector<engine::Vec2> points;
    for (int i = 0; i < 64; ++i) points.push_back({float((i * 97) % 540), float((i * 151) % 960)});
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.ui->Raycast(points[i]));
        i = (i + 1) % points.size();
    }
}
BENCHMARK(BM_HitTestSpread200);

// The first hit-test after the screen changed also lays out the 200 elements again.
void BM_RelayoutAndHitTest200(benchmark::State& state) {
    Screen s;
    const engine::Vec2 gap{54.0f, 48.0f};
    for (auto _ : state) {
        s.ui->Invalidate();
        benchmark::DoNotOptimize(s.ui->Raycast(gap));
    }
}
BENCHMARK(BM_RelayoutAndHitTest200);

// One element of the 200 moved (a punched or sliding icon): only it is laid out again.
void BM_MoveOneAndHitTest200(benchmark::State& state) {
    Screen s;
    const engine::Vec2 gap{54.0f, 48.0f};
    engine::Transform& cell = s.ui->Elements()[kColumns * kRows / 2].graphic->transform();
    const engine::Vec3 home = cell.localPosition();
    float dx = 0;
    for (auto _ : state) {
        dx = dx == 0 ? 1.0f : 0.0f;
        cell.SetLocalPosition(home + engine::Vec3(dx, 0, 0));
        benchmark::DoNotOptimize(s.ui->Raycast(gap));
    }
}
BENCHMARK(BM_MoveOneAndHitTest200);

}  // namespace

BENCHMARK_MAIN();
