/*
 * Steps an engine in hundredths of a second and checks how far a character moves and turns from
 * its animator's parameters; position and heading carry over between runs within a test, so later
 * expectations build on earlier ones.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Animator.h"
#include "engine/render/RootMotion.h"

namespace engine {
namespace {

// A character moved by its animator's two parameters, the motion on a child as models nest it.
struct RootMotionTest : ::testing::Test {
    Engine e{EngineOptions{.consoleLog = false}};
    SceneObject& body = e.CreateObject("Character");
    Animator& animator = body.AddComponent<Animator>();
    RootMotion& motion = body.AddComponent<RootMotion>();

    void Run(float seconds) {
        // Adding a half before truncating rounds to the nearest step, so a product just under 50
        // still gives 50.
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) e.Step(0.01);
    }
    float Heading() const {
        return math::SignedAngle(math::kForward, body.transform().forward(), math::kUp);
    }
};

TEST_F(RootMotionTest, MovesOnlyWhileTheAnimatorAppliesRootMotion) {
    animator.SetFloat("_speed", 7.0f);
    Run(0.5f);
    EXPECT_EQ(body.transform().position(), Vec3(0.0f)) << "root motion is off";
    animator.SetApplyRootMotion(true);
    Run(1.0f);
    EXPECT_NEAR(body.transform().position().z, 7.0f, 1e-3f);
    EXPECT_NEAR(body.transform().position().x, 0.0f, 1e-5f) << "no blend written: straight on";
    animator.speed = 0.5f;
    Run(1.0f);
    EXPECT_NEAR(body.transform().position().z, 10.5f, 1e-3f) << "at the animator's pace";
}

TEST_F(RootMotionTest, TheBlendTurnsItAtItsRateEitherWay) {
    motion.turnSpeed = 90.0f;
    animator.SetApplyRootMotion(true);
    // Headings add up: 1 turns 45 degrees in half a second, 0.5 holds it, 0.25 takes back 22.5 at
    // half the rate, and 0 takes back a full 45, ending at -22.5.
    for (auto [blend, heading] :
         {std::pair{1.0f, 45.0f}, {0.5f, 45.0f}, {0.25f, 22.5f}, {0.0f, -22.5f}}) {
        animator.SetFloat("_horizontal", blend);
        Run(0.5f);
        EXPECT_NEAR(Heading(), heading, 1e-2f) << "after half a second at " << blend;
    }
    animator.SetFloat("_speed", 2.0f);
    animator.SetFloat("_horizontal", 0.5f);
    Run(1.0f);
    const Vec3 p = body.transform().position();
    // No speed was set during the turns, so this walk starts from the origin.
    EXPECT_NEAR(p.x, 2.0f * std::sin(-22.5f * math::kDeg2Rad), 1e-3f) << "along its heading";
    EXPECT_NEAR(p.z, 2.0f * std::cos(-22.5f * math::kDeg2Rad), 1e-3f);
}

}  // namespace
}  // namespace engine
