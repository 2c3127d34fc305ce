/*
 * Checks how a brain on the main camera picks one of several virtual cameras and moves the real
 * camera to it. A test sets up rigs and priorities, steps the engine, then reads the pose and lens
 * that the brain has written to the camera. Changes to a rig, its target or the brain show up only
 * after a step, so each change is followed by one before the camera is read. Time is passed in by
 * hand, which makes blends and damping repeatable.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

constexpr double kDt = 1.0 / 50.0;

// The engine owns the objects and components; the pointers and the references from MakeRig only
// borrow them. The constructor body runs after the member initializers, so the null defaults do
// not overwrite what it stores.
class RigTest : public ::testing::Test {
protected:
    RigTest() {
        auto& camObj = e.CreateObject("Main Camera");
        camObj.SetTag("MainCamera");
        cam = &camObj.AddComponent<Camera>();
        brain = &camObj.AddComponent<CameraBrain>();
        target = &e.CreateObject("Runner").transform();
    }

    // A rig with snapping stages at a fixed pose, unless given targets.
    VirtualCamera& MakeRig(const char* name, int priority, Vec3 position, float fov = 60.0f) {
        auto& obj = e.CreateObject(name);
        obj.transform().SetPosition(position);
        auto& rig = obj.AddComponent<VirtualCamera>();
        rig.priority = priority;
        rig.lens.fieldOfView = fov;
        // Zero damping lets the body reach its place in a single step. Tests that need lag set
        // damping again after this call.
        rig.body.damping = Vec3(0.0f);
        return rig;
    }
    void Run(double seconds) {
        // Adding a half before the cast rounds to the nearest frame count. For 1.0 - kDt this
        // gives 49 even if the division lands just below it.
        const int frames = static_cast<int>(seconds / kDt + 0.5);
        for (int i = 0; i < frames; ++i) e.Step(kDt);
    }
    Vec3 CamPos() const { return cam->transform().position(); }

    Engine e{EngineOptions{.consoleLog = false}};
    Camera* cam = nullptr;
    CameraBrain* brain = nullptr;
    Transform* target = nullptr;
};

TEST_F(RigTest, HighestPriorityWinsAndEqualsKeepTheLiveRig) {
    // With a cut the camera takes the new rig's pose in the same step, so positions can be
    // compared after one frame.
    brain->defaultBlend.style = CameraBlendDefinition::Style::Cut;
    VirtualCamera& low = MakeRig("Low", 1, {0, 0, 0});
    VirtualCamera& high = MakeRig("High", 10, {5, 0, 0});
    VirtualCamera& later = MakeRig("Later", 1, {9, 0, 0});
    e.Step(kDt);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &high);
    EXPECT_TRUE(math::VecEqual(CamPos(), {5, 0, 0}));

    // Everyone equal: the brain keeps the rig it already films.
    high.priority = 1;
    e.Step(kDt);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &high);

    low.priority = 10;
    e.Step(kDt);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &low);
    EXPECT_TRUE(math::VecEqual(CamPos(), {0, 0, 0}));

    // Two rigs at the top: the one live most recently wins.
    high.priority = 10;
    e.Step(kDt);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &low);

    // The live rig going away hands over to the best remaining one.
    low.SetEnabled(false);
    e.Step(kDt);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &high);
    // The reference to this rig is dead after the call and must not be used again. With the low
    // rig disabled as well, only the later one can be chosen.
    e.DestroyImmediate(high.sceneObject());
    e.Step(kDt);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &later);
}

// No rig is live before the first step, so the tie cannot go to the current one and the order of
// enabling decides.
TEST_F(RigTest, AmongNeverLiveEqualsTheLatestEnabledWins) {
    MakeRig("A", 3, {1, 0, 0});
    VirtualCamera& b = MakeRig("B", 3, {2, 0, 0});
    e.Step(kDt);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
}

TEST_F(RigTest, BlendEasesFromTheOldPoseToTheNewOverTheBlendTime) {
    VirtualCamera& a = MakeRig("A", 10, {0, 0, 0}, 40.0f);
    VirtualCamera& b = MakeRig("B", 1, {10, 0, 0}, 80.0f);
    b.transform().SetRotation(math::Euler(0, 90, 0));
    // The first rig has nothing to blend from, so its field of view of 40 applies at once. This
    // step must come before the priorities change, or B would be the first rig and no blend would
    // start.
    e.Step(kDt);
    ASSERT_EQ(brain->ActiveVirtualCamera(), &a);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);

    b.priority = 20;
    // At 0.05 s a step, 0.5 s takes ten steps: two here, three to the middle and five to the end.
    // Half way the values are plain averages: x = 5, field of view (40 + 80) / 2 = 60 and a turn
    // of 45 degrees.
    brain->defaultBlend.time = 0.5f;
    e.Step(0.05);
    e.Step(0.05);  // 0.1 s in: ease-in-out is slow at the start
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_GT(CamPos().x, 0.0f);
    EXPECT_LT(CamPos().x, 1.5f);
    for (int i = 0; i < 3; ++i) e.Step(0.05);  // half way: the ease is symmetric
    EXPECT_NEAR(CamPos().x, 5.0f, 1e-3f);
    EXPECT_NEAR(cam->fieldOfView, 60.0f, 1e-3f);
    EXPECT_NEAR(math::Angle(cam->transform().rotation(), math::Euler(0, 45, 0)), 0.0f, 0.05f);
    for (int i = 0; i < 5; ++i) e.Step(0.05);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_TRUE(math::VecEqual(CamPos(), {10, 0, 0}));
    EXPECT_FLOAT_EQ(cam->fieldOfView, 80.0f);
    EXPECT_NEAR(math::Angle(cam->transform().rotation(), math::Euler(0, 90, 0)), 0.0f, 0.05f);
}

TEST_F(RigTest, BlendInterruptedHalfWayStartsFromTheReachedPose) {
    MakeRig("A", 10, {0, 0, 0});
    VirtualCamera& b = MakeRig("B", 1, {10, 0, 0});
    VirtualCamera& c = MakeRig("C", 1, {10, 10, 0});
    e.Step(kDt);
    b.priority = 20;
    Run(0.25);
    const Vec3 reached = CamPos();
    c.priority = 30;
    e.Step(kDt);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &c);
    // Starting the second blend from B's own pose would throw the camera to about x = 10 in one
    // frame, so the small distance shows that it starts from the half-blended pose.
    EXPECT_LT(math::Distance(CamPos(), reached), 0.1f);
    Run(0.5);
    EXPECT_TRUE(math::VecEqual(CamPos(), {10, 10, 0}));
}

TEST_F(RigTest, FollowOffsetIsKeptWithDamping) {
    VirtualCamera& rig = MakeRig("Rig", 10, {0, 0, 0});
    rig.follow = target;
    rig.body.followOffset = {0, 4, -8};
    rig.body.damping = {0, 0, 1};
    e.Step(kDt);
    EXPECT_TRUE(math::VecEqual(CamPos(), {0, 4, -8}));  // the first frame snaps

    // The wanted z becomes 10 - 8 = 2, which leaves a gap of 10 from the current -8.
    target->SetPosition({2, 0, 10});
    e.Step(kDt);
    // x and y snap; z lags behind and closes 99 % of the gap in the damping time.
    EXPECT_FLOAT_EQ(CamPos().x, 2.0f);
    EXPECT_FLOAT_EQ(CamPos().y, 4.0f);
    EXPECT_GT(CamPos().z, -8.0f);
    EXPECT_LT(CamPos().z, 2.0f - 1.0f);
    // The step above already used one frame of the one second damping time, so 49 more complete
    // it. One percent of the gap of 10 is then left, about 0.1, hence the bounds on both sides.
    Run(1.0 - kDt);
    EXPECT_NEAR(CamPos().z, 2.0f, 0.1f + 1e-3f);
    EXPECT_GT(2.0f - CamPos().z, 0.05f);
    Run(2.0);
    EXPECT_NEAR(CamPos().z, 2.0f, 1e-3f);

    // Bound to the target, the offset turns with it.
    rig.body.binding = RigBody::Binding::TargetLocal;
    rig.body.damping = Vec3(0.0f);
    target->SetRotation(math::Euler(0, 90, 0));
    e.Step(kDt);
    // A yaw of 90 degrees turns the offset (0, 4, -8) into (-8, 4, 0), which added to the target
    // at (2, 0, 10) gives (-6, 4, 10).
    EXPECT_NEAR(math::Distance(CamPos(), {2 - 8, 4, 10}), 0.0f, 1e-4f);
}

TEST_F(RigTest, AimLooksAtTheTargetPlusTheTrackedOffset) {
    VirtualCamera& rig = MakeRig("Rig", 10, {0, 0, 0});
    rig.follow = target;
    rig.lookAt = target;
    rig.body.followOffset = {0, 0, -10};
    // This offset moves only the point looked at; the rig's position still comes from followOffset
    // alone.
    rig.aim.trackedObjectOffset = {0, 10, 0};
    target->SetPosition({0, 0, 5});
    e.Step(kDt);
    // From (0, 0, -5) to (0, 10, 5): 45 degrees up.
    EXPECT_TRUE(math::VecEqual(CamPos(), {0, 0, -5}));
    const Vec3 fwd = cam->transform().forward();
    EXPECT_NEAR(math::Angle(fwd, math::Normalize({0, 1, 1})), 0.0f, 0.05f);
    // The aimed point projects to the screen centre.
    const Vec3 s = cam->WorldToScreenPoint({0, 10, 5});
    EXPECT_NEAR(s.x, 270.0f, 0.05f);
    EXPECT_NEAR(s.y, 480.0f, 0.05f);

    // Without a look-at target the rig keeps its own rotation.
    rig.lookAt = nullptr;
    rig.transform().SetRotation(math::Euler(0, 30, 0));
    e.Step(kDt);
    EXPECT_NEAR(math::Angle(cam->transform().rotation(), math::Euler(0, 30, 0)), 0.0f, 0.05f);
}

TEST_F(RigTest, TimeScaleZeroFreezesTheBlendUnlessUnscaled) {
    MakeRig("A", 10, {0, 0, 0});
    VirtualCamera& b = MakeRig("B", 1, {10, 0, 0});
    e.Step(kDt);
    b.priority = 20;
    // The brain still switches to B at scale zero, so a blend is under way, but its clock gets no
    // time and x stays at 0. Once the brain ignores the scale, the same blend runs on to its end.
    e.time.timeScale = 0.0f;
    Run(1.0);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_FLOAT_EQ(CamPos().x, 0.0f);
    brain->ignoreTimeScale = true;
    Run(0.6);
    EXPECT_TRUE(math::VecEqual(CamPos(), {10, 0, 0}));
}

}  // namespace
}  // namespace engine
