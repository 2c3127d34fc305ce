// The motion helpers with the worked figures: slide periods and sweep times, swing turns,
// followers, pop-ins, time keeping, ragdolls and animator feeds.
#include <gtest/gtest.h>

#include <cmath>

#include "ToolkitWorld.h"
#include "engine/render/Animator.h"
#include "template/helper/AnimatorMoveSync.h"
#include "template/helper/AnimatorSetter.h"
#include "template/helper/DynamicObstacle.h"
#include "template/helper/RagdollKiller.h"
#include "template/helper/RotateAround.h"
#include "template/helper/ScaleUpEffect.h"
#include "template/helper/TargetFollower.h"
#include "template/helper/TimeGod.h"

namespace toolkittest {
namespace {

using namespace TamselTemplate::Helper;
namespace math = engine::math;

constexpr double kPi = 3.14159265358979323846;

// Steps frames of dt until game time reaches t (to within half a frame).
void Until(ToolkitWorld& w, double t, double dt) {
    while (w.engine.time.time + dt * 0.5 < t) w.engine.Step(dt);
}

// Default slide: starts in the middle at game start, reaches 5 units to either side a quarter
// and three quarters of a period of 2 pi / 3 s in, and is back in the middle after a period.
TEST_F(ToolkitWorld, SlideSweepsFiveUnitsEachWayWithAPeriodOfTwoPiOverThree) {
    auto& obj = Object("Slider", {2, 1, 7});
    auto& slide = obj.AddComponent<DynamicObstacle>();
    const double period = 2 * kPi / 3;
    const double dt = period / 400;  // quarter periods fall on frames
    struct Mark {
        double at;  // share of a period
        float x;
        float ratio;
    };
    for (const Mark& m : {Mark{0.25, -3.0f, 1.0f}, Mark{0.5, 2.0f, 0.5f}, Mark{0.75, 7.0f, 0.0f},
                          Mark{1.0, 2.0f, 0.5f}}) {
        Until(*this, m.at * period, dt);
        EXPECT_NEAR(obj.transform().position().x, m.x, 1e-3f) << "at " << m.at << " period";
        EXPECT_NEAR(slide.movementRatio, m.ratio, 1e-4f) << "at " << m.at << " period";
        EXPECT_FLOAT_EQ(obj.transform().position().y, 1.0f);
        EXPECT_FLOAT_EQ(obj.transform().position().z, 7.0f);
    }
}

TEST_F(ToolkitWorld, SlideAlongItsOwnAxisFollowsItsRotation) {
    auto& obj = Object("Slider");
    obj.transform().SetRotation(math::Euler(0, 90, 0));  // own x is world -z
    auto& slide = obj.AddComponent<DynamicObstacle>();
    slide.movementSpace = engine::Space::Self;
    slide.movementAxis = {2, 0, 0};  // normalised on the first frame
    const double dt = (2 * kPi / 3) / 400;
    Until(*this, (2 * kPi / 3) * 0.25, dt);
    const Vec3 p = obj.transform().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 5.0f, 1e-3f);
}

TEST_F(ToolkitWorld, ContinuousSwingTurnsOneDegreePerSecondEitherWay) {
    for (bool reversed : {false, true}) {
        auto& obj = Object("Swing", {0, 0, 0});
        auto& swing = obj.AddComponent<DynamicObstacle>();
        swing.movementType = DynamicObstacle::Types::Rotation;
        swing.reversed = reversed;
        Frames(1, 0.02);  // the first frame places it at angle 0 and then turns
        EXPECT_EQ(swing.orbitCenter(), Vec3(0, 5, 0));
        Frames(499, 0.02);  // 10 s in all
        EXPECT_NEAR(swing.angle, reversed ? -10.0f : 10.0f, 1e-3f);
        // On the circle of radius 5 around the centre, turned about world z.
        const Vec3 v = math::Rotate(math::AngleAxis(swing.angle, math::kForward), {0, 1, 0});
        const Vec3 want = Vec3(0, 5, 0) - v * 5.0f;
        EXPECT_NEAR(math::Distance(obj.transform().position(), want), 0.0f, 1e-4f);
        engine.DestroyImmediate(obj);
    }
}

TEST_F(ToolkitWorld, PingPongSwingStartsAtItsAngleAndStaysWithinHalfTheSwing) {
    auto& obj = Object("Swing");
    auto& swing = obj.AddComponent<DynamicObstacle>();
    swing.movementType = DynamicObstacle::Types::Rotation;
    swing.pingPong = true;
    swing.rotateAngle = 60.0f;
    swing.angle = 15.0f;  // half of the half swing: phase pi / 6
    swing.lookAtOrbit = true;
    engine.Step(1e-6);
    EXPECT_NEAR(swing.angle, 15.0f, 1e-3f);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 800; ++i) {
        engine.Step(0.01);
        lo = std::min(lo, swing.angle);
        hi = std::max(hi, swing.angle);
        const Vec3 toCentre = math::Normalize(swing.orbitCenter() - obj.transform().position());
        ASSERT_NEAR(math::Distance(obj.transform().up(), toCentre), 0.0f, 1e-4f);
    }
    EXPECT_NEAR(lo, -30.0f, 0.01f);
    EXPECT_NEAR(hi, 30.0f, 0.01f);
}

// Limits (30, 180) at 100 degrees per second: 1.5 s a sweep, up then down, on world y alone.
TEST_F(ToolkitWorld, RotateAroundWithLimitsSweepsInOneAndAHalfSeconds) {
    auto& obj = Object("Fan");
    auto& rot = obj.AddComponent<RotateAround>();
    rot.useLimits = true;
    rot.axis = {1, 0, 0};  // plays no part with limits
    Frames(1, 0.0);
    EXPECT_FLOAT_EQ(rot.currentAngle(), 30.0f);
    Frames(75, 0.02);
    EXPECT_FLOAT_EQ(rot.currentAngle(), 180.0f);
    EXPECT_NEAR(math::Angle(obj.transform().rotation(), math::Euler(0, 180, 0)), 0.0f, 1e-2f);
    Frames(1, 0.02);  // the step past the top turns it round
    EXPECT_FLOAT_EQ(rot.currentAngle(), 180.0f);
    Frames(75, 0.02);
    EXPECT_FLOAT_EQ(rot.currentAngle(), 30.0f);
    EXPECT_NEAR(math::Angle(obj.transform().rotation(), math::Euler(0, 30, 0)), 0.0f, 1e-2f);
}

TEST_F(ToolkitWorld, RotateAroundTurnsAboutItsPivotInFrameOrPhysicsStep) {
    for (bool physics : {false, true}) {
        auto& centre = Object("Centre", {0, 0, 0});
        auto& obj = Object("Arm", {2, 0, 0});
        auto& rot = obj.AddComponent<RotateAround>();
        rot.speed = 90.0f;
        rot.axis = {0, 1, 0};
        rot.space = engine::Space::World;
        rot.pivot = &centre.transform();
        rot.usePhysic = physics;
        Frames(50, 0.02);  // 1 s: a quarter turn about world y
        const Vec3 p = obj.transform().position();
        EXPECT_NEAR(p.x, 0.0f, 0.05f) << (physics ? "physics" : "frame");
        EXPECT_NEAR(std::fabs(p.z), 2.0f, 0.05f) << (physics ? "physics" : "frame");
        engine.DestroyImmediate(obj);
        engine.DestroyImmediate(centre);
    }
}

TEST_F(ToolkitWorld, TargetFollowerKeepsItsOffsetAndEasesWithLerp) {
    auto& target = Object("Target", {1, 0, 0});
    auto& plain = Object("Plain", {1, 2, -3});
    auto& eased = Object("Eased", {1, 0, 0});
    auto& idle = Object("Idle", {9, 9, 9});
    {
        engine::Engine::CreationBatch batch(engine);
        auto& f = plain.AddComponent<TargetFollower>();
        f.target = &target.transform();
        f.followPosition = true;
        f.followRotation = true;
        auto& g = eased.AddComponent<TargetFollower>();
        g.target = &target.transform();
        g.followPosition = true;
        g.followPositionWithLerp = true;
        g.followPositionLerpSpeed = 5.0f;  // a tenth of the way per 0.02 s frame
        idle.AddComponent<TargetFollower>().followPosition = true;
    }
    target.transform().SetPositionAndRotation({11, 0, 0}, math::Euler(0, 45, 0));
    Frames(1, 0.02);
    EXPECT_EQ(plain.transform().position(), Vec3(11, 2, -3));
    EXPECT_NEAR(math::Angle(plain.transform().rotation(), target.transform().rotation()), 0.0f,
                1e-3f);
    EXPECT_NEAR(eased.transform().position().x, 2.0f, 1e-4f);
    EXPECT_EQ(idle.transform().position(), Vec3(9, 9, 9));  // no target: nothing
}

TEST_F(ToolkitWorld, ScaleUpPopsInFromZeroAndADisableCompletesIt) {
    auto& obj = Object("Pop");
    obj.transform().SetLocalScale({2, 2, 2});
    auto& pop = obj.AddComponent<ScaleUpEffect>();
    EXPECT_EQ(obj.transform().localScale(), Vec3(0.0f));
    Frames(15, 0.02);  // 0.3 of 0.5 s
    const float mid = obj.transform().localScale().x;
    EXPECT_GT(mid, 0.5f);
    EXPECT_LT(mid, 2.5f);  // out-back overshoots a little
    pop.SetEnabled(false);
    EXPECT_EQ(obj.transform().localScale(), Vec3(2, 2, 2));
    Frames(30, 0.02);
    EXPECT_EQ(obj.transform().localScale(), Vec3(2, 2, 2));
    // Every re-enable pops in again, to the scale of the first enable.
    pop.SetEnabled(true);
    EXPECT_EQ(obj.transform().localScale(), Vec3(0.0f));
    Frames(30, 0.02);
    EXPECT_NEAR(obj.transform().localScale().x, 2.0f, 1e-4f);
}

TEST_F(ToolkitWorld, TimeGodUndoesAPauseOnTheNextFrame) {
    Object("TimeGod").AddComponent<TimeGod>();
    Frames(1);
    engine::Time::SetTimeScale(0.0f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    Frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    engine::Time::SetTimeScale(1.00005f);  // within the tolerance: left alone
    Frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 1.00005f);
}

TEST_F(ToolkitWorld, RagdollFallsOnDieAndReturnsToItsPoseOnRevive) {
    auto& root = Object("Ragdoll");
    auto& bone = Object("Bone", {0, 3, 0}, &root);
    bone.AddComponent<engine::BoxCollider>();
    auto& body = bone.AddComponent<engine::Rigidbody>();
    auto& killer = root.AddComponent<RagdollKiller>();
    EXPECT_EQ(killer.boneCount(), 1u);
    EXPECT_TRUE(body.isKinematic);
    Frames(10, 0.02);
    EXPECT_FLOAT_EQ(bone.transform().position().y, 3.0f);
    killer.forcePerBone = {0, 0, 500};
    killer.Die();
    EXPECT_FALSE(body.isKinematic);
    Frames(20, 0.02);
    EXPECT_GT(bone.transform().position().z, 0.5f);
    EXPECT_LT(bone.transform().position().y, 3.0f);
    killer.Revive();
    EXPECT_TRUE(body.isKinematic);
    EXPECT_EQ(body.velocity(), Vec3(0.0f));
    EXPECT_EQ(bone.transform().localPosition(), Vec3(0, 3, 0));
}

TEST_F(ToolkitWorld, AnimatorSetterSetsItsParameterOnCreation) {
    struct Case {
        AnimatorSetter::ParameterType type;
        const char* name;
    };
    for (const Case& c : {Case{AnimatorSetter::ParameterType::Float, "f"},
                          Case{AnimatorSetter::ParameterType::Int, "i"},
                          Case{AnimatorSetter::ParameterType::Boolean, "b"},
                          Case{AnimatorSetter::ParameterType::Trigger, "t"}}) {
        auto& obj = Object("Animated");
        auto& animator = obj.AddComponent<engine::Animator>();
        {
            engine::Engine::CreationBatch batch(engine);  // the fields are set before creation
            auto& setter = obj.AddComponent<AnimatorSetter>();
            setter.parameterName = c.name;
            setter.parameterType = c.type;
            setter.floatValue = 2.5f;
            setter.intValue = 7;
            setter.booleanValue = true;
        }
        EXPECT_EQ(animator.GetFloat("f"),
                  c.type == AnimatorSetter::ParameterType::Float ? 2.5f : 0);
        EXPECT_EQ(animator.GetInt("i"), c.type == AnimatorSetter::ParameterType::Int ? 7 : 0);
        EXPECT_EQ(animator.GetBool("b"), c.type == AnimatorSetter::ParameterType::Boolean);
        EXPECT_EQ(animator.IsTriggerSet("t"), c.type == AnimatorSetter::ParameterType::Trigger);
    }
}

TEST_F(ToolkitWorld, AnimatorMoveSyncFeedsTheSpeed) {
    auto& walker = Object("Walker");
    auto& animator = walker.AddComponent<engine::Animator>();
    auto& sync = walker.AddComponent<AnimatorMoveSync>();
    sync.syncFactor = 0.5f;
    Frames(3, 0.02);
    EXPECT_EQ(animator.GetFloat("_speed"), 0.0f);  // standing
    walker.transform().SetPosition({0, 0, 0.1f});
    Frames(1, 0.02);
    EXPECT_NEAR(animator.GetFloat("_speed"), 0.1f / 0.02f * 0.5f, 1e-3f);
    engine::Time::SetTimeScale(0.0f);  // paused: no division by a zero step
    Frames(1, 0.02);
    EXPECT_EQ(animator.GetFloat("_speed"), 0.0f);
}

}  // namespace
}  // namespace toolkittest
