// The capture tools: the frame grabber's files, folders, timing and alpha, through a stand-in
// renderer; and the small construction and debug aids.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/input/KeyInput.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/tools/AddMoneyGameController.h"
#include "game/tools/CubeStacker.h"
#include "game/tools/FingerSimulator.h"
#include "game/tools/IconPreview.h"
#include "game/tools/MoneyCounterDebugScript.h"
#include "game/tools/Photographer.h"
#include "game/tools/PostprocessingBlur.h"
#include "game/tools/SelfDestroyer.h"
#include "game/tools/TransparentBackgroundShooter.h"
#include "template/controllers/GameController.h"
#include "template/managers/GameManager.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::RgbaImage;
using engine::Vec3;

// Draws an 8 x 6 frame: the camera's background, an opaque red block and, at (0, 0), a grey
// that covers half of what lies behind it.
class StandInRenderer : public engine::FrameSource {
public:
    // Counts the camera renders, from which a test can tell how many passes a saved picture took.
    int renders = 0;
    // Reading back a finished frame is not offered, so the pictures can come from RenderCamera
    // alone.
    bool ReadFrame(RgbaImage&) override { return false; }
    bool RenderCamera(engine::Camera& cam, RgbaImage& out) override {
        ++renders;
        out = RgbaImage(8, 6);
        const Color bg = cam.backgroundColor;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) out.Set(x, y, bg);
        // The block covers x 2 to 4 and y 2 to 3 and ignores the background, as an opaque object
        // does.
        for (int y = 2; y < 4; ++y)
            for (int x = 2; x < 5; ++x)
                out.Set(x, y, Color(200 / 255.0f, 10 / 255.0f, 10 / 255.0f));
        // Half of grey 128 plus half of the background: about 64 over black and 191 over white.
        // The difference of about half the range is what the alpha is worked out from.
        const float g = 0.5f * (128 / 255.0f);
        out.Set(0, 0, Color(g + 0.5f * bg.r, g + 0.5f * bg.g, g + 0.5f * bg.b));
        return true;
    }
};

struct CaptureTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    StandInRenderer renderer;
    // The process id and the test's name are part of the folder, so tests that run at the same
    // time do not write into each other's files.
    fs::path dir = fs::temp_directory_path() /
                   ("fanus-capture-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());

    CaptureTest() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine.application.screenWidth = 8;
        engine.application.screenHeight = 6;
        engine.GetService<engine::RenderWorld>().SetFrameSource(&renderer);
    }
    ~CaptureTest() override {
        // Members are destroyed in reverse order, so the renderer goes before the engine does. The
        // engine must let go of the pointer first, or it would hold one to a dead object.
        engine.GetService<engine::RenderWorld>().SetFrameSource(nullptr);
        fs::remove_all(dir);
    }
    TransparentBackgroundShooter& Shooter() {
        // The batch holds back the start of the new components until it ends with this function.
        // The shooter chooses its folder when it starts, so the base name has to be set before
        // that, and the caller finds the folder already chosen.
        engine::Engine::CreationBatch batch(engine);
        auto& cam = engine.CreateObject("Main Camera");
        cam.AddComponent<engine::Camera>();
        auto& s = cam.AddComponent<TransparentBackgroundShooter>();
        s.folderBaseName = (dir / "Screenshots").string();
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60.0);
    }
};

// Defaults: 24 frames over one second of game time, 0000 shot.png to 0023 shot.png.
TEST_F(CaptureTest, DefaultsCaptureOneSecondInTwentyFourFiles) {
    auto& shooter = Shooter();
    EXPECT_EQ(shooter.folderName, (dir / "Screenshots").string());
    // The capture rate is in force as soon as the shooter exists, before a first frame has been
    // stepped.
    EXPECT_EQ(engine::Time::captureFramerate(), 24);
    Frames(30);
    EXPECT_TRUE(shooter.done);
    EXPECT_EQ(shooter.videoFrame, 24);
    for (int i = 0; i < 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%04d shot.png", i);
        EXPECT_TRUE(fs::exists(dir / "Screenshots" / name)) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "Screenshots" / "0024 shot.png"));
    EXPECT_EQ(TransparentBackgroundShooter::FramePath("F", 7), "F/0007 shot.png");
    // Each of the 24 pictures needs two renders, one over black and one over white.
    EXPECT_EQ(renderer.renders, 48);
    // Frame n is taken at the end of a frame of game time (n + 1) / 24.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Rendered frame 24"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "Complete! 24 videoframes rendered. File names are 0 indexed)"));
    EXPECT_EQ(engine::Time::captureFramerate(), 0) << "game time runs free again";
    // Of the 30 steps, 25 advance the time by 1/24 whatever length they are given, as the capture
    // rate is set. The last 5 count with their own 1/60 again.
    EXPECT_NEAR(engine.time.time, 25.0 / 24.0 + 5.0 / 60.0, 1e-6);

    // A second run writes into a new folder, the base name followed by 1.
    auto& again = Shooter();
    EXPECT_EQ(again.folderName, (dir / "Screenshots1").string());
    Frames(2);
    EXPECT_TRUE(fs::exists(dir / "Screenshots1" / "0000 shot.png"));
}

// Over black and over white the background differs by all of its range (alpha 0), an opaque
// object not at all (alpha 255), and a half-covering grey by half.
TEST_F(CaptureTest, AlphaIsZeroOnTheBackgroundAndFullOnAnOpaqueObject) {
    Shooter();
    Frames(2);
    RgbaImage png;
    std::string error;
    ASSERT_TRUE(engine::ReadPng((dir / "Screenshots" / "0000 shot.png").string(), png, &error))
        << error;
    ASSERT_EQ(png.width, 8);
    ASSERT_EQ(png.height, 6);
    auto px = [&](int x, int y) {
        // A pixel is four bytes, red, green, blue and alpha, and rows follow each other without
        // gaps, so (3, 2) starts at byte (2 * 8 + 3) * 4 = 76.
        const uint8_t* p = &png.pixels[static_cast<size_t>(y * 8 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(7, 5), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(px(3, 2), (std::vector<int>{200, 10, 10, 255}));
    const auto half = px(0, 0);
    EXPECT_NEAR(half[3], 128, 1);
    // Over black the pixel is about 64, and dividing by the alpha of one half gives back the 128
    // of the grey itself. The division also doubles the rounding error, hence the wider tolerance
    // than for the alpha.
    EXPECT_NEAR(half[0], 128, 2);
}

TEST(TransparentBackground, CompositeOfTheTwoBackgrounds) {
    struct Case {
        const char* label;
        int black, white;  // one grey level over each background
        int r, a;
    };
    // Alpha is 255 less the difference between the two pictures, and the colour is the black
    // picture's value divided by that alpha. For the last case this is 255 - (255 - 64) = 64 and
    // then 64 / 64, full white. In the second case the alpha is 0, where no division is possible,
    // and the colour has to come out as 0.
    for (const Case& c :
         {Case{"pure black over both is opaque black", 0, 0, 0, 255},
          Case{"the backgrounds themselves are clear", 0, 255, 0, 0},
          Case{"opaque grey", 90, 90, 90, 255}, Case{"a quarter of white", 64, 255, 255, 64}}) {
        RgbaImage b(1, 1), w(1, 1), out;
        for (int i = 0; i < 3; ++i) {
            b.pixels[i] = static_cast<uint8_t>(c.black);
            w.pixels[i] = static_cast<uint8_t>(c.white);
        }
        TransparentBackgroundShooter::Composite(b, w, out);
        EXPECT_EQ(out.pixels[0], c.r) << c.label;
        EXPECT_EQ(out.pixels[3], c.a) << c.label;
    }
}

TEST_F(CaptureTest, WithoutARendererNothingIsCapturedAndTheReasonIsLogged) {
    engine.GetService<engine::RenderWorld>().SetFrameSource(nullptr);
    auto& shooter = Shooter();
    Frames(3);
    EXPECT_TRUE(shooter.done);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Cannot render the capture cameras: no renderer draws this game"));
    // The folder is made before the first render is tried, so it exists but stays empty. The
    // capture rate has to be given back on this path too, or the game would go on in steps of 1/24
    // second.
    EXPECT_TRUE(fs::is_empty(dir / "Screenshots"));
    EXPECT_EQ(engine::Time::captureFramerate(), 0);
}

struct AidsTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::KeyInput& keys = engine.GetService<engine::KeyInput>();
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
};

TEST_F(AidsTest, CubeStackerAddsACopyHigherOnEverySpace) {
    engine.GetService<engine::AssetDatabase>().AddFile("templates/cube.json",
                                                       R"({"name": "Cube", "active": false})");
    auto& stacker = engine.CreateObject("Stacker").AddComponent<CubeStacker>();
    stacker.transform().SetPosition({1, 0, 0});
    stacker.objectTemplate = engine::Template::Load("templates/cube.json");
    // The key is released for a frame between the presses, so that the second one counts as a new
    // press and not as the same key held down.
    for (int i = 0; i < 2; ++i) {
        keys.Press(engine::KeyCode::Space);
        Frames(1);
        keys.Release(engine::KeyCode::Space);
        Frames(1);
    }
    std::vector<Vec3> at;
    for (auto* o : engine.AllObjects())
        if (o->name == "Cube") {
            // The template is inactive, so the stacker has to switch its copies on itself.
            EXPECT_TRUE(o->activeSelf());
            at.push_back(o->transform().position());
        }
    // The copies take x from the stacker at 1, and the height goes up by one for each press, from
    // 4 to 5.
    EXPECT_EQ(at, (std::vector<Vec3>{{1, 4, 0}, {1, 5, 0}}));
}

TEST_F(AidsTest, FingerFollowsTheMouseAndShrinksWhilePressed) {
    auto& finger = engine.CreateObject("Finger").AddComponent<FingerSimulator>();
    Frames(1);
    keys.SetMousePosition({100, 50});
    keys.Press(engine::KeyCode::LeftShift);
    // The fraction is 10 * 0.02 = 0.2 of the distance left, which from the origin to (100, 50)
    // gives (20, 10).
    Frames(1);  // a fifth of the way at 10 per second and 0.02 s
    EXPECT_NEAR(finger.transform().position().x, 20.0f, 1e-4f);
    EXPECT_NEAR(finger.transform().position().y, 10.0f, 1e-4f);
    keys.Release(engine::KeyCode::LeftShift);
    Frames(1);
    // Sampled one frame after the release and compared three frames later. The mouse is still far
    // away, so a finger that followed without the key would have moved on.
    const Vec3 stopped = finger.transform().position();
    Frames(3);
    EXPECT_EQ(finger.transform().position(), stopped);

    keys.Press(engine::KeyCode::LeftControl);
    // Ten frames make 0.2 seconds, enough for the change of size to finish in either direction.
    // The flag is tested along with the scale, as it tells in which of the two states the finger
    // is.
    Frames(10);
    EXPECT_TRUE(finger.fingerScaled);
    EXPECT_NEAR(finger.transform().localScale().x, 0.5f, 1e-4f);
    keys.Release(engine::KeyCode::LeftControl);
    Frames(10);
    EXPECT_FALSE(finger.fingerScaled);
    EXPECT_NEAR(finger.transform().localScale().x, 1.0f, 1e-4f);
}

TEST_F(AidsTest, MoneyAidsAndSmallHelpers) {
    engine.CreateObject("GC").AddComponent<TamselTemplate::Controllers::GameController>();
    auto& gm = engine.CreateObject("GM").AddComponent<TamselTemplate::Managers::GameManager>();
    auto& label = engine.CreateObject("Label").AddComponent<engine::Label>();
    auto& counter = engine.CreateObject("Counter").AddComponent<MoneyCounterDebugScript>();
    counter.moneyText = &label;
    // One frame lets the new components start before they are used.
    Frames(1);
    auto& gc = *TamselTemplate::Controllers::GameController::Request();
    // The balance is compared with what it was before, so the test does not depend on the money
    // the controller starts with.
    const int before = gc.Money;
    engine.CreateObject("Add").AddComponent<AddMoneyGameController>().AddGameMoney();
    EXPECT_EQ(gc.Money, before + 100);
    gm.SetLevelMoney(42);
    counter.UpdateText();
    EXPECT_EQ(label.text, "42");

    auto& preview = engine.CreateObject("Preview");
    {
        // The inner block ends the batch before the checks. The preview builds its children when
        // it starts, so the icons have to be listed by then.
        engine::Engine::CreationBatch batch(engine);
        preview.AddComponent<IconPreview>().icons = {"ui/a.png", "ui/b.png"};
    }
    ASSERT_EQ(preview.transform().childCount(), 2);
    EXPECT_EQ(preview.transform().GetChild(1)->sceneObject().name, "icon1");
    EXPECT_EQ(preview.transform().GetChild(1)->sceneObject().GetComponent<engine::Image>()->sprite,
              "ui/b.png");

    engine::Ref<engine::SceneObject> gone = &engine.CreateObject("Gone");
    gone->AddComponent<SelfDestroyer>().DestroySelf();
    Frames(1);
    EXPECT_FALSE(gone);

    // In a running game the photographer does nothing.
    engine.CreateObject("Photographer").AddComponent<Photographer>().folderPath = "/nonexistent/x";
    keys.Press(engine::KeyCode::S);
    Frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// The blur follows its field from frame to frame and goes with the component; the drawing itself
// is shown by the renderer's own tests.
TEST_F(AidsTest, PostprocessingBlurDrivesItsCamerasBlur) {
    auto& world = engine.GetService<engine::RenderWorld>();
    auto& camObj = engine.CreateObject("Main Camera");
    auto& cam = camObj.AddComponent<engine::Camera>();
    auto& blur = camObj.AddComponent<PostprocessingBlur>();
    // Read before any frame has been stepped, so the radius must have been handed over when the
    // component was added.
    EXPECT_FLOAT_EQ(world.BlurRadius(cam), 4.0f) << "the default, from the first frame";
    // A changed field is picked up in the next frame, so a step is needed before the render world
    // shows it.
    blur.radius = 12.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(world.BlurRadius(cam), 12.5f);
    blur.radius = -3.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(world.BlurRadius(cam), 0.0f) << "below zero is sharp";
    blur.radius = 6.0f;
    Frames(1);
    // Switching the component off and on acts at once, with no frame between. The field keeps its
    // 6 while the blur is off, and that value returns with it.
    blur.SetEnabled(false);
    EXPECT_FLOAT_EQ(world.BlurRadius(cam), 0.0f);
    blur.SetEnabled(true);
    EXPECT_FLOAT_EQ(world.BlurRadius(cam), 6.0f);
    engine.DestroyImmediate(blur);
    EXPECT_FLOAT_EQ(world.BlurRadius(cam), 0.0f);

    // The sink is added just before the case it is for, so it holds no messages from the steps
    // above. The error comes from adding the component, without a frame being stepped.
    auto& log = engine.log.AddSink<engine::RecordingSink>();
    engine.CreateObject("Plain").AddComponent<PostprocessingBlur>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "PostprocessingBlur: no camera on 'Plain'; nothing is blurred"));
}

}  // namespace
