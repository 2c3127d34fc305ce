// The animated runner told through real fingers: the touch-input system feeds it, it writes the
// animator's two parameters, and the character is clamped to its band and heading.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInput.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/render/Animator.h"
#include "template/controllers/LocomotionRunnerController.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using TamselTemplate::Controllers::LocomotionRunnerController;
namespace math = engine::math;

constexpr double kFrameSeconds = 1.0 / 60.0;
const Vec2 kTouch{270, 480};

// A character facing initialYaw on its first frame, with a touch-input system to feed it.
struct LocomotionWorld {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    engine::SceneObject& body = e.CreateObject("Character");
    engine::Animator& animator = body.AddComponent<engine::Animator>();
    LocomotionRunnerController& runner = body.AddComponent<LocomotionRunnerController>();
    engine::ScriptedInput& input = *e.GetService<engine::TouchInputSystem>().scripted();

    const float initialYaw;

    explicit LocomotionWorld(float yaw = 0.0f) : initialYaw(yaw) {
        e.CreateObject("Input").AddComponent<engine::TouchInput>();
        body.transform().SetRotation(math::Euler(0, yaw, 0));
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.Step(kFrameSeconds);
    }
    float Blend() const { return animator.GetFloat("_horizontal"); }
    // A finger down at kTouch, then held dx pixels to the side of it.
    void Hold(float dx, int id = 0) {
        input.Down(id, kTouch);
        Frames(1);
        input.Move(id, kTouch + Vec2{dx, 0});
        Frames(1);
    }
    // Turned by degrees from the first heading.
    void Turn(float degrees) {
        body.transform().SetRotation(math::Euler(0, initialYaw + degrees, 0));
    }
};

TEST(LocomotionRunnerTest, TheFingersOffsetSinceItWentDownGivesTheBlend) {
    struct Case {
        float clamp, dx, blend;
    };
    for (Case c : {Case{100, 50, 0.75f},
                   {100, -300, 0.0f},
                   {100, 100, 1.0f},
                   {100, -25, 0.375f},
                   {100, 0, 0.5f},
                   {40, 10, 0.625f},
                   // No clamp at all: any offset is a full blend, never a division by zero.
                   {0, 10, 1.0f},
                   {0, -10, 0.0f},
                   {0, 0, 0.5f}}) {
        LocomotionWorld w;
        w.runner.maxHorizontalInputClamp = c.clamp;
        w.input.Down(0, kTouch);
        w.Frames(1);
        EXPECT_FLOAT_EQ(w.Blend(), 0.5f) << "going down only starts the touch";
        EXPECT_TRUE(w.runner.touching());
        w.input.Move(0, kTouch + Vec2{c.dx * 0.5f, 0});
        w.Frames(1);
        w.input.Move(0, kTouch + Vec2{c.dx, 0});
        w.Frames(1);
        EXPECT_FLOAT_EQ(w.Blend(), c.blend) << c.dx << " px with a clamp of " << c.clamp;
        EXPECT_FLOAT_EQ(w.runner.horizontal(), c.blend);
        EXPECT_FLOAT_EQ(w.animator.GetFloat("_speed"), 1.0f) << "the speed every frame";
    }
}

TEST(LocomotionRunnerTest, TheLastFingerOfAFrameWins) {
    LocomotionWorld w;
    w.input.Down(0, kTouch);
    w.input.Down(1, kTouch + Vec2{0, 100});
    w.Frames(1);
    w.input.Move(0, kTouch + Vec2{50, 0});
    w.input.Move(1, kTouch + Vec2{-50, 100});
    w.Frames(1);
    EXPECT_FLOAT_EQ(w.Blend(), 0.25f);
}

TEST(LocomotionRunnerTest, AfterReleaseTheBlendReturnsToStraightAtItsRate) {
    LocomotionWorld w;
    w.runner.movementSpeed = 7.0f;
    w.Hold(100);
    ASSERT_FLOAT_EQ(w.Blend(), 1.0f);
    w.input.Up(0, kTouch + Vec2{100, 0});
    w.Frames(1);  // the lifting frame already eases back
    EXPECT_FALSE(w.runner.touching());
    w.Frames(7);
    EXPECT_NEAR(w.Blend(), 1.0f - 8 * kFrameSeconds * 2, 1e-5f);
    w.Frames(7);
    EXPECT_NEAR(w.Blend(), 0.5f, 1e-5f) << "0.25 s at 2 per second";
    w.Frames(1);
    EXPECT_FLOAT_EQ(w.Blend(), 0.5f);
    w.Frames(5);
    EXPECT_FLOAT_EQ(w.Blend(), 0.5f) << "and stays";
    EXPECT_FLOAT_EQ(w.animator.GetFloat("_speed"), 7.0f);
}

// Turned 30 degrees right, the blend steers left until the heading is within 10 degrees, then
// goes back to straight, and the heading snaps to the first one as the blend gets there.
TEST(LocomotionRunnerTest, StraighteningSteersBackAndSnapsToTheFirstHeading) {
    LocomotionWorld w;
    w.runner.straightenToInitialRotation = true;
    w.Turn(30);
    EXPECT_NEAR(w.runner.HeadingAngle(), 30.0f, 1e-3f) << "positive to the right";
    w.Frames(15);
    EXPECT_NEAR(w.Blend(), 0.25f, 1e-5f) << "towards 0 at 1 per second";
    w.Turn(-30);
    w.Frames(12);
    EXPECT_NEAR(w.Blend(), 0.45f, 1e-5f) << "turned left: towards 1";
    w.Turn(5);
    int frames = 0;
    for (; frames < 60 && w.Blend() != 0.5f; ++frames) {
        EXPECT_NEAR(w.runner.HeadingAngle(), 5.0f, 1e-3f) << "kept until the blend is straight";
        w.Frames(1);
    }
    EXPECT_NEAR(frames, 3, 1) << "within 10 degrees: back to 0.5 at 1 per second";
    EXPECT_TRUE(math::VecEqual(w.body.transform().forward(), math::kForward)) << "snapped";
    w.Frames(3);
    EXPECT_FLOAT_EQ(w.Blend(), 0.5f);
}

TEST(LocomotionRunnerTest, PositionAndHeadingAreHeldWithinTheirLimits) {
    LocomotionWorld w(90.0f);  // headings count from the first frame's: here along +x
    w.runner.clampHorizontalAlignment = true;
    w.runner.movementRange = 3.0f;
    w.runner.clampRotation = true;
    w.body.transform().SetPosition({2.5f, 0, 4});
    w.Frames(1);
    EXPECT_EQ(w.body.transform().position(), Vec3(1.5f, 0, 4));
    w.body.transform().SetPosition({-4, 0, 4});
    w.Frames(1);
    EXPECT_EQ(w.body.transform().position(), Vec3(-1.5f, 0, 4));
    w.body.transform().SetPosition({1.2f, 0, 4});
    for (auto [turn, held] : {std::pair{60.0f, 45.0f}, {-50.0f, -45.0f}, {20.0f, 20.0f}}) {
        w.Turn(turn);
        w.Frames(1);
        EXPECT_NEAR(w.runner.HeadingAngle(), held, 1e-3f) << turn;
    }
    EXPECT_FLOAT_EQ(w.body.transform().position().x, 1.2f) << "inside the band: left alone";
    EXPECT_FLOAT_EQ(w.body.transform().forward().y, 0.0f) << "about world up only";

    LocomotionWorld off;
    off.body.transform().SetPosition({400, 0, 0});
    off.Turn(80);
    off.Frames(1);
    EXPECT_FLOAT_EQ(off.body.transform().position().x, 400.0f) << "no clamps by default";
    EXPECT_NEAR(off.runner.HeadingAngle(), 80.0f, 1e-3f);
}

}  // namespace
