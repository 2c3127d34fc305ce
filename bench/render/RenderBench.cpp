// Frame time of a scene the size of a level, drawn with the game's look at 540x960: the sky, the
// sun and fog of the game scene, the track with its edges, the running character, 500 coins, 20
// work tables and 10 door labels from the model templates of the data folder, and a screen of
// outlined labels and rounded buttons. Each iteration is one whole frame: the engine's step, the
// drawing, glFinish and the swap. Besides the mean, the counters give the spread of the frame
// times: the median, the 10th, 90th and 99th percentiles and the longest frame. It runs with the
// blob shadows and without them. Run under xvfb-run for Mesa's software renderer on an X display.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Quantile.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/render/Animator.h"
#include "engine/render/Light.h"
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

// Builds one fixed level and times whole frames of it. BuildLevel fills the scene through three
// helpers: UiRect for screen elements, Box for plain coloured blocks and Place for templates.
// BM_LevelFrame opens a window, attaches the engine's renderer to it, builds the level, runs some
// untimed frames and then records the length of each timed one. The sorted lengths give the
// percentiles. A window, renderer or template that fails ends the benchmark with an error message
// instead of a result.
RectTransform& UiRect(Engine& e, Transform& parent, Rect r) {
    auto& rt = e.CreateObject("Element", &parent).AddComponent<RectTransform>();
    // With anchors and pivot all at 0,0 the rectangle is a plain offset and size from one corner
    // of the parent: {70, 880, 400, 24} covers 70 to 470 across and 880 to 904 up.
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta({r.width, r.height});
    rt.SetAnchoredPosition({r.x, r.y});
    return rt;
}

// Read by index in the door label loop, which runs to 10, so the list and that count must change
// together.
const char* const kDoorTexts[] = {"x2", "+50", "-20", "x3", "+100", "/2", "x4", "+10", "-5", "x5"};
const Color kOutline{0.17f, 0.17f, 0.23f, 1};

// Throws when the template yields no object; BM_LevelFrame catches this and skips the run, so a
// scene with parts missing is never timed.
SceneObject& Place(const char* templatePath, const Vec3& position) {
    SceneObject* o = Instantiate(Template::Load(templatePath), position, math::Identity());
    if (o == nullptr) throw std::runtime_error(std::string("cannot build ") + templatePath);
    return *o;
}

MeshRenderer& Box(Engine& e, const char* name, const Color& color, const Vec3& position,
                  const Vec3& scale) {
    auto& r = e.CreateObject(name).AddComponent<MeshRenderer>();
    r.material.color = color;
    r.castShadows = false;
    r.transform().SetPosition(position);
    r.transform().SetLocalScale(scale);
    return r;
}

void BuildLevel(Engine& e) {
    // Must run before the first Place, whose template paths are relative to this root. The build
    // has to define FANUS_SOURCE_DIR as a string literal, since it is joined to "/data" at compile
    // time.
    e.GetService<AssetDatabase>().SetRoot(FANUS_SOURCE_DIR "/data");
    auto& camObj = e.CreateObject("Main Camera");
    camObj.SetTag("MainCamera");
    auto& cam = camObj.AddComponent<Camera>();
    cam.fieldOfView = 65;
    cam.backgroundColor = Color(0.494f, 0.784f, 0.973f, 1);
    cam.skyGradient = true;
    cam.horizonColor = Color(0.843f, 0.941f, 1, 1);
    cam.fogStart = 45;
    cam.fogEnd = 150;
    camObj.transform().SetPosition({0, 7, -6});
    camObj.transform().SetRotation(math::Euler(26.57f, 0, 0));
    auto& sun = e.CreateObject("Sun").AddComponent<Light>();
    sun.transform().SetRotation(math::Euler(50, -35, 0));
    sun.settings.intensity = 0.6f;
    sun.settings.hemisphereAmbient = true;
    sun.settings.shadowFadeHeight = 4;

    auto& ground = e.CreateObject("Ground").AddComponent<MeshRenderer>();
    ground.mesh = PrimitiveType::Plane;
    ground.material.color = Color(0.62f, 0.83f, 0.42f, 1);
    ground.castShadows = false;
    ground.transform().SetLocalScale({30, 1, 30});
    // Slightly below y = 0, where the track's upper face lies, so the two surfaces don't share a
    // plane and flicker.
    ground.transform().SetPosition({0, -0.05f, 80});
    Box(e, "Track", Color(0.925f, 0.902f, 0.965f, 1), {0, -0.1f, 50}, {4, 0.2f, 120});
    // Each edge is 0.25 wide and centred 2.125 from the middle, so its inner face is at 2.0,
    // exactly the side of the 4-wide track. It reaches from y = -0.2, level with the track's
    // underside, up to 0.15.
    for (float side : {-1.0f, 1.0f}) {
        Box(e, "Edge", Color(0.725f, 0.682f, 0.859f, 1), {side * 2.125f, -0.025f, 50},
            {0.25f, 0.35f, 120});
    }

    Place("templates/models/character.json", {0, 0, 0.5f})
        .GetComponent<Animator>()
        ->SetFloat("_speed", 1.0f);
    for (int t = 0; t < 20; ++t) {
        Place("templates/models/work_table.json", {0, 0, 2.0f + 1.6f * static_cast<float>(t)});
    }
    // Ten coins to a row and 50 rows. Coin 123 is number 3 in row 12: x = -0.9 + 0.6 = -0.3 and z
    // = 2 + 7.68 = 9.68. The last row, at z = 33.36, ends just past the last table at 32.4.
    for (int c = 0; c < 500; ++c) {
        const float x = -0.9f + 0.2f * static_cast<float>(c % 10);
        const float z = 2.0f + 0.64f * static_cast<float>(c / 10);
        Place("templates/models/coin_small.json", {x, 0.75f, z});
    }
    // Labels alternate left and right, 3 m apart along the track: label 3 stands at x = 1.5, z =
    // 15.
    for (int l = 0; l < 10; ++l) {
        auto& label = e.CreateObject("Door label").AddComponent<Text3D>();
        label.text = kDoorTexts[l];
        label.fontSize = 0.8f;
        label.outlineColor = kOutline;
        label.outlineWidth = 0.14f;
        label.transform().SetPosition(
            {l % 2 == 0 ? -1.5f : 1.5f, 2.0f, 6.0f + 3.0f * static_cast<float>(l)});
    }

    auto& canvasObj = e.CreateObject("Canvas");
    canvasObj.AddComponent<Canvas>();
    Transform& canvas = canvasObj.transform();
    auto& barBack = UiRect(e, canvas, {70, 880, 400, 24}).sceneObject().AddComponent<Image>();
    barBack.color = Color(0, 0, 0, 0.4f);
    barBack.cornerRadius = 12;
    // Shares the rectangle of the dark back and is created after it. At a fill of 0.6 it covers
    // 240 of the 400 units, and a radius of 12, half the height of 24, makes the ends round.
    auto& bar = UiRect(e, canvas, {70, 880, 400, 24}).sceneObject().AddComponent<Image>();
    bar.color = Color(0.3f, 0.9f, 0.3f, 1);
    bar.type = ImageType::Filled;
    bar.fillAmount = 0.6f;
    bar.cornerRadius = 12;
    const char* texts[] = {"LEVEL 3", "1250", "x2", "TAP TO PLAY"};
    const Rect rects[] = {
        {170, 820, 200, 50}, {380, 900, 150, 50}, {20, 900, 100, 50}, {120, 200, 300, 60}};
    // texts and rects are parallel arrays: entry i of one belongs to entry i of the other.
    for (int i = 0; i < 4; ++i) {
        auto& label = UiRect(e, canvas, rects[i]).sceneObject().AddComponent<Label>();
        label.text = texts[i];
        label.fontSize = 36;
        label.alignment = TextAnchor::MiddleCenter;
        label.outlineColor = kOutline;
        label.outlineWidth = 0.16f;
    }
    for (int i = 0; i < 3; ++i) {
        // Buttons are 150 wide at a pitch of 170, leaving gaps of 20; the last one spans 380 to
        // 530, within the 540 width.
        auto& button = UiRect(e, canvas, {40.0f + 170.0f * static_cast<float>(i), 40, 150, 60})
                           .sceneObject()
                           .AddComponent<Image>();
        button.color = Color(0.21f, 0.77f, 0.42f, 1);
        button.cornerRadius = 20;
        button.edgeHeight = 8;
    }
}

void BM_LevelFrame(benchmark::State& state) {
    gl::WindowOptions o;
    o.title = "render bench";
    o.resizable = false;
    // With vsync on, the swap would wait for the display and the frame times would show its
    // refresh rate rather than the cost of drawing.
    o.vsync = false;
    std::string error;
    auto window = gl::Window::Open(o, &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    {
        // The inner block destroys the engine before the window, on the early returns too, so the
        // window outlives everything that draws into it.
        Engine e{EngineOptions{.consoleLog = false}};
        auto& renderer = e.GetService<gl::GlRenderer>();
        if (!renderer.Attach(*window, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        try {
            BuildLevel(e);
            // The second run leaves the blob shadows out: the difference is what they cost.
            e.FindObjectOfType<Light>()->settings.blobShadows = state.range(0) != 0;
        } catch (const std::exception& x) {
            state.SkipWithError(x.what());
            return;
        }
        // Warm up: shaders, mesh buffers and glyphs are made on the first frames.
        for (int i = 0; i < 10; ++i) {
            e.Step(1.0 / 60.0);
            window->Present();
        }
        std::vector<double> frames;
        // Keeps the vector from reallocating inside the timed loop for the first 4096 frames.
        frames.reserve(4096);
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            // The game advances by the same 1/60 s however long the real frame took, so slow and
            // fast machines simulate equal steps.
            e.Step(1.0 / 60.0);
            // GL may only queue commands; waiting for them here puts the drawing itself inside the
            // measured time, not just its submission.
            window->gl().Finish();
            window->Present();
            // The clock is read before push_back stores the value, so the storing counts in the
            // benchmark's own mean but not in this frame's entry.
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        // Sorting must come before the counters: it puts the longest frame last, where back()
        // reads it.
        std::sort(frames.begin(), frames.end());
        const auto at = [&](double q) { return bench::Quantile(frames, q); };
        state.counters["median_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["p10_ms"] = at(0.1);
        state.counters["p90_ms"] = at(0.9);
        state.counters["max_ms"] = frames.back();
        // The renderer's figures are read once after the loop, not averaged over the frames.
        state.counters["meshes"] = renderer.stats().meshes;
        state.counters["draw_calls"] = renderer.stats().drawCalls;
        state.counters["glyphs"] = renderer.stats().glyphs;
        state.counters["shadows"] = renderer.stats().shadows;
        // Times depend heavily on the driver, so its name goes with the result.
        state.SetLabel(window->driver() + ", " + window->rendererName());
        // Comes after the last use of renderer.stats() and while the window is still open.
        renderer.Detach();
    }
}
// Each argument gets a window, engine and level of its own. The minimum of 5 s gathers more
// frames, which the outer percentiles need to be steady.
BENCHMARK(BM_LevelFrame)
    ->ArgName("shadows")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
