// The post-process blur: a camera with a blur radius is drawn through the horizontal and vertical
// passes, its hard edges become ramps, and a camera without one is drawn as before.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "tests/engine/render/gl/SharedWindow.h"

namespace engine::gl {
namespace {

class BlurTest : public ::testing::Test {
protected:
    void SetUp() override {
        Window* window = SharedWindow();
        ASSERT_NE(window, nullptr);
        renderer = &e.GetService<GlRenderer>();
        std::string error;
        ASSERT_TRUE(renderer->Attach(*window, &error)) << error;
        world = &e.GetService<RenderWorld>();
        // A white unlit cube on black: every pixel of the sharp frame is 0 or 1.
        world->light.intensity = 0;
        world->light.ambient = Color(0, 0, 0, 1);
        world->light.blobShadows = false;
        auto& cube = e.CreateObject("Cube").AddComponent<MeshRenderer>();
        cube.mesh = PrimitiveType::Cube;
        cube.material.color = Color(0, 0, 0, 1);
        cube.material.emission = Color::White();
        auto& camObj = e.CreateObject("Main Camera");
        camObj.SetTag("MainCamera");
        camera = &camObj.AddComponent<Camera>();
        camera->backgroundColor = Color(0, 0, 0, 1);
        camObj.transform().SetPosition({0, 0, -5});
        right = static_cast<int>(camera->WorldToScreenPoint({0.5f, 0, -0.5f}).x);
        top = static_cast<int>(camera->WorldToScreenPoint({0, 0.5f, -0.5f}).y);
    }
    RgbaImage Frame() {
        e.Step(1.0 / 60.0);
        RgbaImage img;
        EXPECT_TRUE(world->ReadFrame(img));
        return img;
    }
    // Red at screen pixel (x, y), y up.
    static float Red(const RgbaImage& img, int x, int y) { return img.At(x, img.height - 1 - y).r; }
    // The pixels strictly between dark and bright within 12 of the cube's right edge on the
    // middle row, and of its top edge on the middle column.
    int Ramp(const RgbaImage& img) const {
        int n = 0;
        for (int d = -12; d <= 12; ++d) {
            for (float v : {Red(img, right + d, 480), Red(img, 270, top + d)})
                n += v > 0.1f && v < 0.9f;
        }
        return n;
    }

    Engine e{EngineOptions{.consoleLog = false}};
    GlRenderer* renderer = nullptr;
    RenderWorld* world = nullptr;
    Camera* camera = nullptr;
    int right = 0, top = 0;
};

TEST_F(BlurTest, ABlurredCameraSmoothsItsEdgesAndASharpOneIsUntouched) {
    const RgbaImage sharp = Frame();
    EXPECT_EQ(renderer->stats().blurredCameras, 0);
    EXPECT_LE(Ramp(sharp), 2) << "a hard edge: at most a pixel of coverage on each";
    EXPECT_GT(Red(sharp, right - 3, 480), 0.95f);
    EXPECT_LT(Red(sharp, right + 3, 480), 0.05f);

    world->SetBlur(*camera, 8);
    EXPECT_FLOAT_EQ(world->BlurRadius(*camera), 8);
    const RgbaImage blurred = Frame();
    EXPECT_EQ(renderer->stats().blurredCameras, 1);
    // Across both edges a ramp of about the blur's width, falling steadily outwards, half way at
    // the edge itself; the cube's middle and the far background keep their colours.
    EXPECT_GE(Ramp(blurred), 16);
    for (int d = -12; d < 12; ++d) {
        EXPECT_GE(Red(blurred, right + d, 480) + 0.01f, Red(blurred, right + d + 1, 480)) << d;
        EXPECT_GE(Red(blurred, 270, top + d) + 0.01f, Red(blurred, 270, top + d + 1)) << d;
    }
    EXPECT_NEAR(Red(blurred, right, 480), 0.5f, 0.15f);
    EXPECT_NEAR(Red(blurred, 270, top), 0.5f, 0.15f);
    EXPECT_GT(Red(blurred, 270, 480), 0.98f);
    EXPECT_LT(Red(blurred, 5, 5), 0.02f);
    EXPECT_GT(Red(blurred, right - 6, 480), Red(blurred, right + 6, 480));
    EXPECT_LT(Red(blurred, right - 6, 480), 0.99f) << "six pixels in still feels the dark";

    // A camera rendered aside (the capture tools) is blurred as on screen.
    RgbaImage aside;
    ASSERT_TRUE(world->RenderCamera(*camera, aside));
    EXPECT_NEAR(Red(aside, right, 480), Red(blurred, right, 480), 0.02f);

    // A wider radius spreads further; back at 0 the frame is the sharp one to the pixel.
    world->SetBlur(*camera, 20);
    EXPECT_GT(Ramp(Frame()), Ramp(blurred));
    world->SetBlur(*camera, 0);
    EXPECT_FLOAT_EQ(world->BlurRadius(*camera), 0);
    EXPECT_EQ(Frame(), sharp);
    EXPECT_EQ(renderer->stats().blurredCameras, 0);
}

// A blurred camera drawn over another blurs what shows through it: the lower camera's blue
// background is kept, not replaced by the red one of the camera over it.
TEST_F(BlurTest, ACameraOverAnotherBlursWhatItDrawsOver) {
    camera->backgroundColor = Color(0, 0, 1, 1);
    auto& overObj = e.CreateObject("Over");
    overObj.transform().SetPosition({0, 0, -5});
    Camera& over = overObj.AddComponent<Camera>();
    over.depth = 1;
    over.backgroundColor = Color(1, 0, 0, 1);
    world->SetBlur(over, 8);
    const RgbaImage img = Frame();
    EXPECT_EQ(renderer->stats().blurredCameras, 1);
    const Color corner = img.At(5, 5);
    EXPECT_GT(corner.b, 0.98f);
    EXPECT_LT(corner.r, 0.02f);
    EXPECT_GE(Ramp(img), 16) << "the cube's edges";
}

// A camera destroyed while blurred leaves no blur behind for the next camera.
TEST_F(BlurTest, ADestroyedCameraTakesItsBlurAlong) {
    world->SetBlur(*camera, 8);
    e.DestroyImmediate(camera->sceneObject());
    auto& camObj = e.CreateObject("Main Camera");
    camObj.SetTag("MainCamera");
    camera = &camObj.AddComponent<Camera>();
    camera->backgroundColor = Color(0, 0, 0, 1);
    camObj.transform().SetPosition({0, 0, -5});
    EXPECT_FLOAT_EQ(world->BlurRadius(*camera), 0);
    EXPECT_LE(Ramp(Frame()), 2);
    EXPECT_EQ(renderer->stats().blurredCameras, 0);
}

}  // namespace
}  // namespace engine::gl
