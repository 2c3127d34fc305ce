// Drawing tests: they need an X display (CTest runs them under xvfb-run) or SDL's offscreen driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/input/KeyInput.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/SdlPlatform.h"
#include "engine/render/gl/Window.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/render/gl/SharedWindow.h"

namespace engine::gl {
namespace {

const Color kGrey{0.5f, 0.5f, 0.5f, 1};
const Color kYellow{1, 1, 0, 1};

bool Near(const Color& a, const Color& b, float tol = 0.02f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol &&
           std::fabs(a.b - b.b) <= tol;
}

class GlRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = SharedWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->width(), 540);
        ASSERT_EQ(window->height(), 960);
        renderer = &e.GetService<GlRenderer>();
        std::string error;
        ASSERT_TRUE(renderer->Attach(*window, &error)) << error;
        auto& camObj = e.CreateObject("Main Camera");
        camObj.SetTag("MainCamera");
        camera = &camObj.AddComponent<Camera>();
        camera->backgroundColor = kGrey;
        camObj.transform().SetPosition({0, 0, -5});
    }
    // Draws one frame and reads it back, top row first.
    RgbaImage Frame() {
        e.Step(1.0 / 60.0);
        RgbaImage img;
        EXPECT_TRUE(e.GetService<RenderWorld>().ReadFrame(img));
        return img;
    }
    // Pixel at screen coordinates with y up.
    static Color At(const RgbaImage& img, float x, float y) {
        return img.At(static_cast<int>(x), img.height - 1 - static_cast<int>(y));
    }
    MeshRenderer& Cube(Color c) {
        auto& r = e.CreateObject("Cube").AddComponent<MeshRenderer>();
        r.mesh = PrimitiveType::Cube;
        r.material.color = c;
        return r;
    }
    RectTransform& UiChild(Transform& canvas, Rect r) {
        auto& obj = e.CreateObject("Element", &canvas);
        auto& rt = obj.AddComponent<RectTransform>();
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta({r.width, r.height});
        rt.SetAnchoredPosition({r.x, r.y});
        return rt;
    }

    Engine e{EngineOptions{.consoleLog = false}};
    Window* window = nullptr;
    GlRenderer* renderer = nullptr;
    Camera* camera = nullptr;
};

TEST_F(GlRenderTest, RedCubeAtTheCentreOverTheBackground) {
    MeshRenderer& cube = Cube(Color::Red());
    const RgbaImage img = Frame();
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    const Vec3 centre = camera->WorldToScreenPoint(cube.transform().position());
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    const Color c = At(img, centre.x, centre.y);
    EXPECT_GT(c.r, 0.3f) << Str(c);
    EXPECT_LT(c.g, 0.05f) << Str(c);
    EXPECT_LT(c.b, 0.05f) << Str(c);
    for (Vec2 corner : {Vec2{2, 2}, Vec2{537, 957}, Vec2{2, 957}, Vec2{537, 2}}) {
        EXPECT_TRUE(Near(At(img, corner.x, corner.y), kGrey)) << Str(At(img, corner.x, corner.y));
    }
    // The cube's projected edge: a unit cube at depth 4.5 to 5.5; just outside its front face the
    // background shows again.
    const Vec3 edge = camera->WorldToScreenPoint({0.5f, 0, -0.5f});
    EXPECT_TRUE(Near(At(img, edge.x + 3, centre.y), kGrey));
    EXPECT_FALSE(Near(At(img, edge.x - 3, centre.y), kGrey));

    // An emissive face is brighter than the lit one; a hidden renderer leaves the background.
    cube.material.emission = Color(0, 0, 1, 1);
    EXPECT_GT(At(Frame(), centre.x, centre.y).b, 0.9f);
    cube.SetEnabled(false);
    EXPECT_TRUE(Near(At(Frame(), centre.x, centre.y), kGrey));
}

// Meshes wholly outside the view are left out; one reaching in from beyond the edge is drawn.
// Batches of several primitives in one frame each draw in their own place from the one store.
TEST_F(GlRenderTest, MeshesOutsideTheViewAreLeftOutAndEveryBatchDrawsInItsPlace) {
    Cube(Color::Red()).transform().SetPosition({0, 0, -10});  // behind the camera
    Cube(Color::Red()).transform().SetPosition({40, 0, 0});   // far to the right
    MeshRenderer& edge = Cube(Color::Green());
    const Vec3 right = camera->ScreenToWorldPoint({540, 480, 5});
    edge.transform().SetPosition(right + Vec3(0.4f, 0, 0));  // its left side shows
    MeshRenderer& ball = Cube(Color::Blue());
    ball.mesh = PrimitiveType::Sphere;
    ball.transform().SetPosition(camera->ScreenToWorldPoint({150, 480, 5}));
    const RgbaImage img = Frame();
    EXPECT_EQ(renderer->stats().culled, 2);
    EXPECT_EQ(renderer->stats().meshes, 2);
    const Color shown = At(img, 537, 480);
    EXPECT_GT(shown.g, 0.2f) << Str(shown);
    EXPECT_LT(shown.r, 0.05f) << Str(shown);
    const Color blue = At(img, 150, 480);
    EXPECT_GT(blue.b, 0.2f) << Str(blue);
    EXPECT_LT(blue.r, 0.05f) << Str(blue);
    EXPECT_TRUE(Near(At(img, 270, 480), kGrey)) << Str(At(img, 270, 480));
}

// A round mesh small on the screen is drawn with fewer sides, still in its place; one under a
// pixel across is left out. The camera sees 831 pixels a unit at a depth of 1.
TEST_F(GlRenderTest, SmallRoundMeshesAreDrawnCoarserAndSpecksAreLeftOut) {
    const struct {
        float scale;  // of a sphere 5 ahead: its bounds' radius 0.87 spans 144 pixels at 1
        int coarse, culled;
    } cases[] = {{1.0f, 0, 0}, {0.05f, 1, 0}, {0.02f, 1, 0}, {0.002f, 0, 1}};
    MeshRenderer& ball = Cube(Color::Blue());
    ball.mesh = PrimitiveType::Sphere;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        ball.transform().SetLocalScale(Vec3(c.scale));
        const RgbaImage img = Frame();
        EXPECT_EQ(renderer->stats().coarse, c.coarse);
        EXPECT_EQ(renderer->stats().culled, c.culled);
        EXPECT_EQ(renderer->stats().meshes, 1 - c.culled);
        const Color middle = At(img, 270, 480);
        if (c.culled == 0) {
            EXPECT_GT(middle.b, 0.2f) << Str(middle);
        }
    }
}

// Wholly in the full fog a mesh is left out where the background there is the fog colour (no
// sky, or under the horizon of one); shadows fade with the fog over the ground.
TEST_F(GlRenderTest, WhatTheFogHidesWhollyIsLeftOutAndShadowsFadeInIt) {
    camera->fogStart = 5;
    camera->fogEnd = 15;
    MeshRenderer& far = Cube(Color::Red());
    far.transform().SetPosition({0, 0, 20});  // 25 from the eye: its bounds end 24.1 away
    Frame();
    EXPECT_EQ(renderer->stats().culled, 1);
    far.transform().SetPosition({0, 0, 5});  // 10 away: half in the fog
    EXPECT_FALSE(Near(At(Frame(), 270, 480), kGrey));
    EXPECT_EQ(renderer->stats().culled, 0);

    // Before a sky, a fogged shape above the eye shows against the sky's colours.
    camera->skyGradient = true;
    far.transform().SetPosition({0, 1, 20});
    Frame();
    EXPECT_EQ(renderer->stats().culled, 0);
    far.transform().SetPosition({0, -1, 20});
    Frame();
    EXPECT_EQ(renderer->stats().culled, 1);

    // A ball over white ground in a white fog: its shadow is half as dark halfway into the fog,
    // and gone beyond it.
    camera->skyGradient = false;
    camera->backgroundColor = Color::White();
    camera->transform().SetPosition({0, 8, 0});
    camera->transform().SetRotation(math::Euler(90, 0, 0));
    camera->fogStart = camera->fogEnd = 0;
    auto& floor = e.CreateObject("Floor").AddComponent<MeshRenderer>();
    floor.mesh = PrimitiveType::Plane;
    floor.material.color = Color::Black();
    floor.material.emission = Color::White();
    floor.castShadows = false;
    far.mesh = PrimitiveType::Sphere;
    far.transform().SetPosition({0, 3, 2});
    const Vec3 under = camera->WorldToScreenPoint({0, 0, 2});  // 8.25 from the eye
    auto shade = [&] { return 1.0f - At(Frame(), under.x, under.y).r; };
    const float clear = shade();
    EXPECT_GT(clear, 0.2f);
    camera->fogEnd = 16.5f;
    EXPECT_NEAR(shade(), clear * 0.5f, 0.02f);
    camera->fogEnd = 8;
    EXPECT_NEAR(shade(), 0.0f, 0.01f);
    EXPECT_EQ(renderer->stats().shadows, 0);
}

// A camera rendered aside over black and over white: the background takes each colour, an
// opaque cube is the same in both (so the coverage black.r - white.r + 1 is 1 there and 0 on the
// background), UI is left out, and the screen's own frame is untouched.
TEST_F(GlRenderTest, CameraRenderedAsideOverAGivenBackground) {
    Cube(Color::Red());
    auto& canvasObj = e.CreateObject("Canvas");
    canvasObj.AddComponent<Canvas>();
    UiChild(canvasObj.transform(), {0, 0, 540, 100}).sceneObject().AddComponent<Image>().color =
        Color::Green();
    const RgbaImage screen = Frame();
    RgbaImage black, white;
    camera->backgroundColor = Color::Black();
    ASSERT_TRUE(e.GetService<RenderWorld>().RenderCamera(*camera, black));
    camera->backgroundColor = Color::White();
    ASSERT_TRUE(e.GetService<RenderWorld>().RenderCamera(*camera, white));
    ASSERT_EQ(black.width, 540);
    ASSERT_EQ(black.height, 960);
    auto alpha = [&](float x, float y) {
        return At(black, x, y).r * 255 - At(white, x, y).r * 255 + 255;
    };
    EXPECT_NEAR(alpha(270, 480), 255, 0.5f) << "the cube";
    EXPECT_GT(At(black, 270, 480).r, 0.3f);
    EXPECT_NEAR(alpha(5, 900), 0, 0.5f) << "the background";
    EXPECT_NEAR(alpha(5, 50), 0, 0.5f) << "no UI in a camera's render";
    RgbaImage after;
    ASSERT_TRUE(e.GetService<RenderWorld>().ReadFrame(after));
    EXPECT_EQ(after, screen);
}

TEST_F(GlRenderTest, TransparentMaterialBlendsWithWhatIsBehind) {
    MeshRenderer& glass = Cube(Color(0, 0, 1, 0.5f));
    glass.material.transparent = true;
    glass.material.emission = Color(0, 0, 0, 1);
    e.GetService<RenderWorld>().light.ambient = Color(1, 1, 1, 1);
    e.GetService<RenderWorld>().light.intensity = 0;
    const Color c = At(Frame(), 270, 480);
    EXPECT_TRUE(Near(c, Color(0.25f, 0.25f, 0.75f), 0.03f)) << Str(c);
}

TEST_F(GlRenderTest, UiIsDrawnInItsRectanglesWithTheFill) {
    auto& canvasObj = e.CreateObject("Canvas");
    canvasObj.AddComponent<Canvas>();
    auto& bar = UiChild(canvasObj.transform(), {100, 100, 200, 40});
    auto& image = bar.sceneObject().AddComponent<Image>();
    image.color = Color::Green();
    image.type = ImageType::Filled;
    image.fillAmount = 0.25f;  // from the left: x 100 to 150
    auto& labelRt = UiChild(canvasObj.transform(), {300, 700, 200, 80});
    auto& label = labelRt.sceneObject().AddComponent<Label>();
    label.text = "HIH";
    label.fontSize = 60;
    label.alignment = TextAnchor::MiddleCenter;
    label.color = Color::White();

    const RgbaImage img = Frame();
    EXPECT_TRUE(Near(At(img, 110, 120), Color::Green()));
    EXPECT_TRUE(Near(At(img, 145, 135), Color::Green()));
    EXPECT_TRUE(Near(At(img, 160, 120), kGrey));
    EXPECT_TRUE(Near(At(img, 110, 95), kGrey));

    // The label's white pixels all fall inside its rectangle, and there are some.
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const Color c = img.At(x, y);
            if (c.r < 0.9f || c.g < 0.9f || c.b < 0.9f) continue;
            const float sy = static_cast<float>(img.height - 1 - y);
            const bool in = x >= 300 && x < 500 && sy >= 700 && sy < 780;
            (in ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);

    // A wholly clear backdrop over the whole screen is not drawn at all.
    const int quads = renderer->stats().spriteQuads;
    auto& backdrop = UiChild(canvasObj.transform(), {0, 0, 540, 960});
    backdrop.sceneObject().AddComponent<Image>().color = Color::Clear();
    EXPECT_EQ(Frame(), img);
    EXPECT_EQ(renderer->stats().spriteQuads, quads);
    backdrop.sceneObject().GetComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    EXPECT_LT(At(Frame(), 5, 5).r, kGrey.r - 0.1f);
    EXPECT_GT(renderer->stats().spriteQuads, quads);
}

TEST_F(GlRenderTest, AStretchedMeshIsLitByItsTrueSurface) {
    // A sphere squashed to a flat lens, seen and lit from straight above: its surface there
    // faces nearly up (0.98 at 0.3 off the middle), as the unsquashed normals would not.
    camera->transform().SetPosition({0, 6, 0});
    camera->transform().SetRotation(math::Euler(90, 0, 0));
    auto& lens = e.CreateObject("Lens").AddComponent<MeshRenderer>();
    lens.mesh = PrimitiveType::Sphere;
    lens.material.color = Color::White();
    lens.castShadows = false;
    lens.transform().SetLocalScale({1, 0.25f, 1});
    lens.transform().SetRotation(math::Euler(0, 30, 0));
    auto& light = e.GetService<RenderWorld>().light;
    light.direction = math::kDown;
    light.ambient = Color::Black();
    const Vec3 at = camera->WorldToScreenPoint({0.3f, 0, 0});
    const float n = 3.2f / std::sqrt(0.6f * 0.6f + 3.2f * 3.2f);
    const Color c = At(Frame(), at.x, at.y);
    EXPECT_NEAR(c.r, n, 0.03f) << Str(c);
}

TEST_F(GlRenderTest, BlobShadowLiesUnderAFloatingMesh) {
    // A white floor seen from above, and a ball floating off to one side of the view.
    camera->transform().SetPosition({0, 8, 0});
    camera->transform().SetRotation(math::Euler(90, 0, 0));
    auto& floor = e.CreateObject("Floor").AddComponent<MeshRenderer>();
    floor.mesh = PrimitiveType::Plane;
    floor.material.color = Color::White();
    floor.material.emission = Color::White();
    floor.transform().SetLocalScale({5, 1, 5});
    floor.castShadows = false;
    auto& ball = e.CreateObject("Ball").AddComponent<MeshRenderer>();
    ball.mesh = PrimitiveType::Sphere;
    ball.transform().SetPosition({0, 3, 2});

    const Vec3 under = camera->WorldToScreenPoint({0, 0, 2});
    const Vec3 away = camera->WorldToScreenPoint({0, 0, -2});
    const Color shaded(0.7f, 0.7f, 0.7f);
    const RgbaImage img = Frame();
    EXPECT_TRUE(Near(At(img, under.x, under.y), shaded, 0.03f)) << Str(At(img, under.x, under.y));
    EXPECT_TRUE(Near(At(img, away.x, away.y), Color::White()));

    e.GetService<RenderWorld>().light.blobShadows = false;
    EXPECT_TRUE(Near(At(Frame(), under.x, under.y), Color::White()));
    e.GetService<RenderWorld>().light.blobShadows = true;
    ball.castShadows = false;
    EXPECT_TRUE(Near(At(Frame(), under.x, under.y), Color::White()));

    // A blob shadow on an object above the ball stands for it, as a jar's does for its coins.
    ball.castShadows = true;
    auto& jar = e.CreateObject("Jar");
    jar.transform().SetPosition({0, 3, -2});
    jar.AddComponent<BlobShadow>();
    ball.transform().SetParent(&jar.transform(), true);
    const RgbaImage covered = Frame();
    EXPECT_EQ(renderer->stats().shadows, 1);
    EXPECT_TRUE(Near(At(covered, under.x, under.y), Color::White()));
    EXPECT_FALSE(Near(At(covered, away.x, away.y), Color::White()));
}

// Rows of the frame (y up) holding a pixel of at least the given brightness.
std::pair<int, int> LitRows(const RgbaImage& img, float brightness) {
    int low = img.height, high = -1;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (img.At(x, img.height - 1 - y).r < brightness) continue;
            low = std::min(low, y);
            high = std::max(high, y);
        }
    }
    return {low, high};
}

TEST_F(GlRenderTest, ScaledUiTextGrowsWithItsRectangle) {
    // A label punched to twice its size, as the money counter is: its letters double in height.
    auto& canvasObj = e.CreateObject("Canvas");
    canvasObj.AddComponent<Canvas>();
    auto& rt = UiChild(canvasObj.transform(), {40, 300, 200, 60});
    auto& label = rt.sceneObject().AddComponent<Label>();
    label.text = "HIH";
    label.fontSize = 30;
    label.alignment = TextAnchor::MiddleCenter;
    label.color = Color::White();
    const auto [low1, high1] = LitRows(Frame(), 0.9f);
    rt.transform().SetLocalScale({2, 2, 1});
    const auto [low2, high2] = LitRows(Frame(), 0.9f);
    ASSERT_GT(high1, low1);
    const float ratio = static_cast<float>(high2 - low2) / static_cast<float>(high1 - low1);
    EXPECT_NEAR(ratio, 2.0f, 0.15f);
    // Scaled from its lower left corner, the rectangle now runs from 300 to 420 up.
    EXPECT_GE(low2, 300);
    EXPECT_LT(high2, 420);
}

// Counts the pixels of a frame close to a colour, in a screen rectangle (y up).
int CountNear(const RgbaImage& img, const Color& c, const Rect& r, float tol = 0.1f) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
            n += Near(img.At(x, img.height - 1 - y), c, tol) ? 1 : 0;
        }
    }
    return n;
}

TEST_F(GlRenderTest, WorldTextAndParticlesAppearWhereTheyAre) {
    // 3D text one unit high, above the view axis, facing the camera.
    auto& text = e.CreateObject("Door label").AddComponent<Text3D>();
    text.text = "x2";
    text.color = Color::Green();
    text.transform().SetPosition({0, 1.5f, 0});
    // A burst of still, opaque yellow particles below it.
    auto& fx = e.CreateObject("Sparks").AddComponent<ParticleEffect>();
    fx.playOnAwake = false;
    fx.startSpeed = 0;
    fx.startSize = 0.6f;
    fx.startColor = fx.endColor = kYellow;
    fx.startLifetime = 10;
    fx.transform().SetPosition({0, -1.5f, 0});
    fx.Emit(5);

    const RgbaImage img = Frame();
    const Vec3 t = camera->WorldToScreenPoint({0, 1.5f, 0});
    const Vec3 p = camera->WorldToScreenPoint({0, -1.5f, 0});
    const Rect around{t.x - 80, t.y - 60, 160, 120};
    EXPECT_GT(CountNear(img, Color::Green(), around), 100);
    EXPECT_GT(CountNear(img, kYellow, {p.x - 20, p.y - 20, 40, 40}), 1000);
    // Nothing of either in the other's half of the screen.
    EXPECT_EQ(CountNear(img, Color::Green(), {0, 0, 540, 480}), 0);
    EXPECT_EQ(CountNear(img, kYellow, {0, 480, 540, 480}), 0);

    fx.Clear();
    text.text.clear();
    const RgbaImage empty = Frame();
    EXPECT_EQ(CountNear(empty, Color::Green(), around), 0);
    EXPECT_EQ(CountNear(empty, kYellow, {p.x - 20, p.y - 20, 40, 40}), 0);
}

// The leftmost and rightmost screen columns holding a pixel close to c (-1, -1 when none).
std::pair<int, int> ColumnsNear(const RgbaImage& img, const Color& c) {
    int lo = -1, hi = -1;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (!Near(img.At(x, y), c, 0.1f)) continue;
            if (lo < 0 || x < lo) lo = x;
            hi = std::max(hi, x);
        }
    }
    return {lo, hi};
}

TEST_F(GlRenderTest, AWorldTextWiderThanItsRoomShrinksToItAndAShortOneIsLeftAlone) {
    auto& text = e.CreateObject("Door label").AddComponent<Text3D>();
    text.color = Color::Green();
    text.transform().SetPosition({0, 1.5f, 0});
    const float room =
        camera->WorldToScreenPoint({1, 1.5f, 0}).x - camera->WorldToScreenPoint({-1, 1.5f, 0}).x;
    auto width = [&](const char* words, float maxWidth) {
        text.text = words;
        text.maxWidth = maxWidth;
        const auto [lo, hi] = ColumnsNear(Frame(), Color::Green());
        return lo < 0 ? 0.0f : static_cast<float>(hi - lo + 1);
    };
    const float free = width("UPGRADE", 0.0f);
    ASSERT_GT(free, room * 1.5f) << "the words need more than the room";
    const float fitted = width("UPGRADE", 2.0f);
    EXPECT_LE(fitted, room + 1.0f);
    EXPECT_GT(fitted, room * 0.8f);
    EXPECT_FLOAT_EQ(width("x2", 2.0f), width("x2", 0.0f));
}

TEST_F(GlRenderTest, AFigureThatShrinksToFitStaysInItsRectangleAndAShortOneIsLeftAlone) {
    auto& canvasObj = e.CreateObject("Canvas");
    canvasObj.AddComponent<Canvas>();
    auto& rt = UiChild(canvasObj.transform(), {220, 400, 100, 80});
    auto& label = rt.sceneObject().AddComponent<Label>();
    label.fontSize = 60;
    label.alignment = TextAnchor::MiddleCenter;
    label.color = Color::Green();
    auto columns = [&](const char* figure, bool fit) {
        label.text = figure;
        label.shrinkToFit = fit;
        const auto [lo, hi] = ColumnsNear(Frame(), Color::Green());
        return std::pair{lo, hi};
    };
    const auto [freeLo, freeHi] = columns("25000", false);
    ASSERT_LT(freeLo, 220) << "the figure needs more than its room";
    ASSERT_GE(freeHi, 320);
    const auto [lo, hi] = columns("25000", true);
    EXPECT_GE(lo, 219);
    EXPECT_LE(hi, 321);
    EXPECT_GT(hi - lo, 80);
    EXPECT_EQ(columns("42", true), columns("42", false));
}

TEST_F(GlRenderTest, TextIsLaidOutAgainOnlyWhenItChanges) {
    auto& canvasObj = e.CreateObject("Canvas");
    canvasObj.AddComponent<Canvas>();
    auto& rt = UiChild(canvasObj.transform(), {40, 300, 300, 80});
    auto& label = rt.sceneObject().AddComponent<Label>();
    label.text = "$ 1250";
    label.fontSize = 40;
    label.color = Color::White();
    auto& door = e.CreateObject("Door label").AddComponent<Text3D>();
    door.text = "x2";

    Frame();
    EXPECT_EQ(renderer->stats().textLayouts, 2);
    Frame();
    EXPECT_EQ(renderer->stats().textLayouts, 0);
    rt.transform().SetLocalPosition(rt.transform().localPosition() + Vec3(0, 100, 0));
    door.transform().SetPosition({0, 1, 0});
    const RgbaImage moved = Frame();
    EXPECT_EQ(renderer->stats().textLayouts, 0);  // moved, not laid out again
    EXPECT_GT(CountNear(moved, Color::White(), {40, 400, 300, 80}), 100);

    label.text = "$ 1260";
    Frame();
    EXPECT_EQ(renderer->stats().textLayouts, 1);
    label.fontSize = 30;
    Frame();
    EXPECT_EQ(renderer->stats().textLayouts, 1);

    // What the cache draws is what a fresh layout draws.
    label.fontSize = 40;
    Frame();
    const RgbaImage cached = Frame();
    EXPECT_EQ(renderer->stats().textLayouts, 0);
    std::string error;
    ASSERT_TRUE(renderer->Attach(*window, &error)) << error;
    const RgbaImage fresh = Frame();
    EXPECT_EQ(renderer->stats().textLayouts, 2);
    EXPECT_TRUE(cached == fresh);
    EXPECT_FALSE(cached == moved);
}

class OverlayProbe : public Component {
public:
    void OnGUI() override { GUI::Label({10, 10, 300, 40}, "FPS 60", GUIStyle{.fontSize = 30}); }
};

TEST_F(GlRenderTest, OverlayLabelsSitFromTheTopLeftOverTheScene) {
    auto& wall = Cube(Color::Black());
    wall.transform().SetLocalScale({20, 20, 1});
    e.CreateObject("Probe").AddComponent<OverlayProbe>();
    const RgbaImage img = Frame();
    int lit = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 310; ++x) lit += img.At(x, y).r > 0.9f ? 1 : 0;
    }
    EXPECT_GT(lit, 50);
    // Nothing drawn at the same place measured from the bottom.
    for (int y = img.height - 50; y < img.height - 10; ++y) {
        for (int x = 10; x < 310; ++x) ASSERT_LT(img.At(x, y).r, 0.9f);
    }
}

TEST_F(GlRenderTest, ScreenshotFileEqualsTheFrameReadBack) {
    Cube(Color(0.2f, 0.6f, 0.9f, 1)).transform().SetRotation(math::Euler(20, 30, 0));
    e.GetService<RenderWorld>().statusText = "Paused";
    e.GetService<RenderWorld>().statusHint = "Tap to resume";
    const RgbaImage frame = Frame();
    // The pause banner dims the frame, darkens a band across the middle more and writes its
    // text in white there, its hint under it.
    EXPECT_TRUE(Near(At(frame, 5, 480), Color(0.179f, 0.179f, 0.179f), 0.03f))
        << Str(At(frame, 5, 480));
    EXPECT_GT(CountNear(frame, Color::White(), {0, 430, 540, 100}), 200);
    EXPECT_GT(CountNear(frame, Color::White(), {0, 378, 540, 44}), 100);
    EXPECT_TRUE(Near(At(frame, 5, 700), Color(0.325f, 0.325f, 0.325f), 0.03f))
        << Str(At(frame, 5, 700));
    const auto path = std::filesystem::temp_directory_path() /
                      ("fanus_shot_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(WritePng(path.string(), frame, &error)) << error;
    RgbaImage file;
    ASSERT_TRUE(ReadPng(path.string(), file, &error)) << error;
    std::filesystem::remove(path);
    EXPECT_EQ(file.width, 540);
    EXPECT_EQ(file.height, 960);
    EXPECT_TRUE(file == frame);
}

// The SDL platform on the shared window: what the window's events do, and the frame loop.
class SdlPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = SharedWindow();
        ASSERT_NE(window, nullptr);
        platform = std::make_unique<SdlPlatform>(e, *window);
        platform->PumpEvents();  // whatever the display sent before the test
    }
    void Push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
    void PushFocus(Uint8 what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = what;
        ev.window.windowID = SDL_GetWindowID(window->sdlWindow());
        Push(ev);
    }

    Engine e{EngineOptions{.consoleLog = false}};
    Window* window = nullptr;
    std::unique_ptr<SdlPlatform> platform;
};

TEST_F(SdlPlatformTest, KeysTouchesFocusAndACloseReachTheEngine) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F5;
    Push(key);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 10;
    press.button.y = 20;
    Push(press);
    PushFocus(SDL_WINDOWEVENT_FOCUS_LOST);
    platform->PumpEvents();
    EXPECT_FALSE(e.application.focused);
    EXPECT_FALSE(e.application.quitRequested);
    e.Step(1.0 / 60.0);
    EXPECT_TRUE(e.GetService<KeyInput>().GetKeyDown(KeyCode::F5));
    // The mouse went down, then lifted with the lost focus: one touch on this frame.
    ASSERT_EQ(e.GetService<TouchInputSystem>().fingers().size(), 1u);

    PushFocus(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    platform->PumpEvents();
    EXPECT_TRUE(e.application.focused);
    EXPECT_TRUE(e.application.quitRequested);
}

TEST_F(SdlPlatformTest, ACountedRunTakesFixedStepsAndStopsWhenTold) {
    std::vector<int> frames;
    FrameLoopOptions o;
    o.frames = 3;
    EXPECT_TRUE(platform->Run(o, [&](int frame) {
        frames.push_back(frame);
        return true;
    }));
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e.time.frameCount, 3);
    EXPECT_NEAR(e.time.unscaledTime, 3.0 / 60.0, 1e-9);

    // A failing frame ends the run, and a close asked for ends it before the next frame.
    frames.clear();
    EXPECT_FALSE(platform->Run(o, [&](int frame) {
        frames.push_back(frame);
        return frame < 2;
    }));
    EXPECT_EQ(frames, (std::vector<int>{1, 2}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_TRUE(platform->Run(o, [&](int) {
        ADD_FAILURE() << "a frame ran after the close";
        return true;
    }));
    EXPECT_EQ(e.time.frameCount, 5);
}

// F in the game flips the application's flag; the platform makes the window follow it, and back
// in the window it has its size again.
TEST_F(SdlPlatformTest, TheWindowFollowsTheApplicationsFullScreenFlag) {
    EXPECT_FALSE(e.application.fullScreen) << "taken from the window as it is";
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdlWindow(), &w, &h);
    FrameLoopOptions o;
    o.frames = 1;
    e.application.fullScreen = true;
    ASSERT_TRUE(platform->Run(o));
    EXPECT_TRUE(window->fullScreen());
    e.application.fullScreen = false;
    ASSERT_TRUE(platform->Run(o));
    EXPECT_FALSE(window->fullScreen());
    int w2 = 0, h2 = 0;
    SDL_GetWindowSize(window->sdlWindow(), &w2, &h2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
}

// A recorded session: open-ended, yet every frame is the fixed step, the engine's clock is the one
// it had (stepped by the frames), and the frames keep to the step's pace.
TEST_F(SdlPlatformTest, AnOpenEndedRunOfFixedStepsKeepsTheClockAndItsPace) {
    FrameLoopOptions o;
    o.fixedSteps = true;
    o.fixedStep = 1.0 / 50.0;
    const double clockBefore = e.RealNow();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(platform->Run(o, [&](int frame) {
        EXPECT_FLOAT_EQ(e.time.unscaledDeltaTime, 1.0f / 50.0f);
        if (frame == 10) e.application.quitRequested = true;
        return true;
    }));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(e.time.frameCount, 10);
    EXPECT_NE(dynamic_cast<ManualClock*>(&e.clock()), nullptr);
    EXPECT_NEAR(e.RealNow() - clockBefore, 10.0 / 50.0, 1e-9);
    // Ten frames of 20 ms, the tenth ending the run before its pause.
    EXPECT_GE(seconds, 9 * 0.02 * 0.9);
}

// Run on its own by CTest in sanitizer builds, which expects the leak check to report it: the
// suppressions the window code carries for the driver (LeakCheck.cpp) must not hide a leak of
// ours.
TEST(LeakCanary, DISABLED_LeaksOneBlock) {
    auto* leaked = new std::vector<int>(4, 7);
    leaked = nullptr;
    EXPECT_EQ(leaked, nullptr);
}

}  // namespace
}  // namespace engine::gl
