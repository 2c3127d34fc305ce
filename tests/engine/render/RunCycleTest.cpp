#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Animator.h"
#include "engine/render/RunCycle.h"

namespace engine {
namespace {

// A figure with hips and shoulders on pivots, an animator on the root and the cycle on a child,
// as the character template nests them.
class RunCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& root = e.CreateObject("Character");
        animator = &root.AddComponent<Animator>();
        auto& rig = e.CreateObject("Rig", &root.transform());
        Transform& body = e.CreateObject("Body", &rig.transform()).transform();
        body.SetLocalPosition({0, 0.1f, 0});
        auto pivot = [&](const char* name) -> Transform& {
            return e.CreateObject(name, &body).transform();
        };
        cycle = &rig.AddComponent<RunCycle>();
        cycle->leftLeg = &pivot("LegL");
        cycle->rightLeg = &pivot("LegR");
        cycle->leftArm = &pivot("ArmL");
        cycle->rightArm = &pivot("ArmR");
        cycle->body = &body;
        // An arm resting a little away from the body keeps that pose under the swing.
        cycle->leftArm->SetLocalRotation(math::AngleAxis(10, math::kForward));
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) e.Step(0.01);
    }
    // How far forward a hanging limb points, in degrees (its end moves along +z).
    static float Forward(const Transform* pivot) {
        const Vec3 end = math::Rotate(pivot->localRotation(), math::kDown);
        return std::atan2(end.z, -end.y) * math::kRad2Deg;
    }
    float Bob() const { return cycle->body->localPosition().y - 0.1f; }

    Engine e{EngineOptions{.consoleLog = false}};
    Animator* animator = nullptr;
    RunCycle* cycle = nullptr;
};

TEST_F(RunCycleTest, StandsStillUntilTheSpeedIsSet) {
    Run(0.5f);
    EXPECT_FLOAT_EQ(cycle->phase(), 0.0f);
    EXPECT_NEAR(Forward(cycle->leftLeg.Get()), 0.0f, 1e-4f);
    EXPECT_NEAR(Bob(), 0.0f, 1e-6f);
    // No animator anywhere above: still standing, no complaint.
    auto& loose = e.CreateObject("Loose").AddComponent<RunCycle>();
    loose.leftLeg = cycle->leftLeg;
    Run(0.2f);
    EXPECT_FLOAT_EQ(loose.weight(), 0.0f);
}

TEST_F(RunCycleTest, LegsSwingOppositeAndArmsAgainstTheirLegsAtTheSetPace) {
    animator->SetFloat("_speed", 1.0f);
    float widest = 0, highest = 0, lowest = 1;
    bool oppositeEverywhere = true;
    for (int i = 0; i < 100; ++i) {
        e.Step(0.01);
        const float l = Forward(cycle->leftLeg.Get()), r = Forward(cycle->rightLeg.Get());
        oppositeEverywhere &=
            std::fabs(l + r) < 1e-3f && std::fabs(Forward(cycle->rightArm.Get()) - l) < 1e-3f;
        widest = std::max(widest, std::fabs(l));
        highest = std::max(highest, Bob());
        lowest = std::min(lowest, Bob());
    }
    EXPECT_TRUE(oppositeEverywhere);
    EXPECT_NEAR(widest, 35.0f, 0.5f);
    EXPECT_NEAR(highest, 0.05f, 1e-3f);
    EXPECT_NEAR(lowest, 0.0f, 1e-3f);
    // 2.5 steps in the second, half a turn each: 1.25 turns.
    EXPECT_NEAR(cycle->phase(), std::fmod(2.5f * math::kPi, 2 * math::kPi), 1e-3f);
    // The resting arm keeps its sideways tilt while it swings.
    const Vec3 hand = math::Rotate(cycle->leftArm->localRotation(), math::kDown);
    EXPECT_NEAR(std::atan2(hand.x, -hand.y) * math::kRad2Deg, 10.0f, 1.0f);
}

TEST_F(RunCycleTest, PaceFollowsTheSpeedUpToItsCap) {
    const struct {
        float speed;
        float turnsPerSecond;
    } cases[] = {{0.5f, 0.625f}, {2.0f, 2.5f}, {10.0f, 2.5f}, {-1.0f, 1.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        animator->SetFloat("_speed", c.speed);
        const float before = cycle->phase();
        e.Step(0.01);
        float turned = cycle->phase() - before;
        if (turned < 0) turned += 2 * math::kPi;
        EXPECT_NEAR(turned / (2 * math::kPi) / 0.01f, c.turnsPerSecond, 1e-2f);
    }
    // A slow speed swings only part of the way.
    animator->SetFloat("_speed", 0.5f);
    Run(0.5f);
    EXPECT_NEAR(cycle->weight(), 0.5f, 1e-4f);
}

TEST_F(RunCycleTest, StoppingEasesTheLimbsBackToRest) {
    animator->SetFloat("_speed", 1.0f);
    Run(0.3f);
    ASSERT_GT(std::fabs(Forward(cycle->leftLeg.Get())), 10.0f);
    animator->SetFloat("_speed", 0.0f);
    e.Step(0.05);
    EXPECT_GT(cycle->weight(), 0.0f);  // on its way, not snapped
    Run(cycle->blendTime);
    EXPECT_FLOAT_EQ(cycle->weight(), 0.0f);
    EXPECT_NEAR(Forward(cycle->leftLeg.Get()), 0.0f, 1e-4f);
    EXPECT_NEAR(Bob(), 0.0f, 1e-6f);
    EXPECT_NEAR(math::Angle(cycle->leftArm->localRotation(), math::AngleAxis(10, math::kForward)),
                0.0f, 0.05f);
}

}  // namespace
}  // namespace engine
