// Frame time of a scene the size of a level: 500 coins (cylinders), 20 work tables, 10 world labels
// and a screen of UI, drawn at 540x960. Each iteration is one whole frame: the engine's step, the
// drawing, glFinish and the swap. Besides the mean, the counters give the spread of the frame
// times: the median, the 10th, 90th and 99th percentiles and the longest frame. Run under xvfb-run
// for Mesa's software renderer on an X display.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace engine;

RectTransform& UiRect(Engine& e, Transform& parent, Rect r) {
    auto& rt = e.CreateObject("Element", &parent).AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.sizeDelta = {r.width, r.height};
    rt.SetAnchoredPosition({r.x, r.y});
    return rt;
}

const char* const kDoorTexts[] = {"x2", "+50", "-20", "x3", "+100", "/2", "x4", "+10", "-5", "x5"};

void BuildLevel(Engine& e) {
    auto& camObj = e.CreateObject("Main Camera");
    camObj.SetTag("MainCamera");
    auto& cam = camObj.AddComponent<Camera>();
    cam.backgroundColor = Color(0.55f, 0.75f, 0.95f, 1);
    camObj.transform().SetPosition({0, 9, -9});
    camObj.transform().SetRotation(math::Euler(35, 0, 0));

    auto& ground = e.CreateObject("Track").AddComponent<MeshRenderer>();
    ground.mesh = PrimitiveType::Plane;
    ground.material.color = Color(0.8f, 0.8f, 0.75f, 1);
    ground.transform().SetLocalScale({1, 1, 12});
    ground.transform().SetPosition({0, 0, 50});

    for (int t = 0; t < 20; ++t) {
        auto& table = e.CreateObject("Table").AddComponent<MeshRenderer>();
        table.mesh = PrimitiveType::Cube;
        table.material.color = Color(0.6f, 0.4f, 0.25f, 1);
        table.transform().SetPosition({0, 0.5f, 2.0f + 1.6f * static_cast<float>(t)});
        table.transform().SetLocalScale({2.2f, 1, 1.2f});
    }
    for (int c = 0; c < 500; ++c) {
        auto& coin = e.CreateObject("Coin").AddComponent<MeshRenderer>();
        coin.mesh = PrimitiveType::Cylinder;
        coin.material.color = Color(1.0f, 0.82f, 0.2f, 1);
        coin.material.emission = Color(0.15f, 0.1f, 0, 1);
        const float x = -0.9f + 0.2f * static_cast<float>(c % 10);
        const float z = 2.0f + 0.64f * static_cast<float>(c / 10);
        coin.transform().SetPosition({x, 1.05f, z});
        coin.transform().SetLocalScale({0.15f, 0.02f, 0.15f});
    }
    for (int l = 0; l < 10; ++l) {
        auto& label = e.CreateObject("Door label").AddComponent<Text3D>();
        label.text = kDoorTexts[l];
        label.fontSize = 0.8f;
        label.transform().SetPosition(
            {l % 2 == 0 ? -1.5f : 1.5f, 2.0f, 6.0f + 3.0f * static_cast<float>(l)});
    }

    auto& canvasObj = e.CreateObject("Canvas");
    canvasObj.AddComponent<Canvas>();
    Transform& canvas = canvasObj.transform();
    auto& barBack = UiRect(e, canvas, {70, 880, 400, 24}).sceneObject().AddComponent<Image>();
    barBack.color = Color(0, 0, 0, 0.4f);
    auto& bar = UiRect(e, canvas, {70, 880, 400, 24}).sceneObject().AddComponent<Image>();
    bar.color = Color(0.3f, 0.9f, 0.3f, 1);
    bar.type = ImageType::Filled;
    bar.fillAmount = 0.6f;
    const char* texts[] = {"LEVEL 3", "$ 1250", "x2", "TAP TO PLAY"};
    const Rect rects[] = {
        {170, 820, 200, 50}, {380, 900, 150, 50}, {20, 900, 100, 50}, {120, 200, 300, 60}};
    for (int i = 0; i < 4; ++i) {
        auto& label = UiRect(e, canvas, rects[i]).sceneObject().AddComponent<Label>();
        label.text = texts[i];
        label.fontSize = 36;
        label.alignment = TextAnchor::MiddleCenter;
    }
    for (int i = 0; i < 3; ++i) {
        auto& button = UiRect(e, canvas, {40.0f + 170.0f * static_cast<float>(i), 40, 150, 60})
                           .sceneObject()
                           .AddComponent<Image>();
        button.color = Color(0.2f, 0.2f, 0.25f, 0.9f);
    }
}

void BM_LevelFrame(benchmark::State& state) {
    gl::WindowOptions o;
    o.title = "render bench";
    o.resizable = false;
    o.vsync = false;
    std::string error;
    auto window = gl::Window::Open(o, &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    {
        Engine e{EngineOptions{.consoleLog = false}};
        auto& renderer = e.GetService<gl::GlRenderer>();
        if (!renderer.Attach(*window, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        BuildLevel(e);
        // Warm up: shaders, mesh buffers and glyphs are made on the first frames.
        for (int i = 0; i < 10; ++i) {
            e.Step(1.0 / 60.0);
            window->Present();
        }
        std::vector<double> frames;
        frames.reserve(4096);
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            e.Step(1.0 / 60.0);
            window->gl().Finish();
            window->Present();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(frames.begin(), frames.end());
        auto at = [&](double q) {
            return frames[std::min(frames.size() - 1,
                                   static_cast<size_t>(q * static_cast<double>(frames.size())))];
        };
        state.counters["median_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["p10_ms"] = at(0.1);
        state.counters["p90_ms"] = at(0.9);
        state.counters["max_ms"] = frames.back();
        state.counters["meshes"] = renderer.stats().meshes;
        state.counters["draw_calls"] = renderer.stats().drawCalls;
        state.counters["glyphs"] = renderer.stats().glyphs;
        state.SetLabel(window->driver() + ", " + window->rendererName());
        renderer.Detach();
    }
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
