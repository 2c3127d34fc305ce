/*
 * Drives the camera components with a real engine and a real game controller. Game events change
 * the camera status, the status raises or lowers the priority of the rigs listed under it, and the
 * brain shows one of the raised rigs. The ratio aligner and the lens tween work on a single rig
 * instead, changing its offsets or its field of view as frames pass. A test builds its rigs first,
 * then the component that acts on them, and steps frames where the result depends on time.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "template/controllers/CameraController.h"
#include "template/controllers/CameraRatioAligner.h"
#include "template/controllers/FoVSetter.h"
#include "template/controllers/FovIncreaser.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using namespace TamselTemplate::Controllers;

// Members are built in the order they are declared, and the later ones use the earlier: the world
// comes first, and the touch input exists before the game controller is created. Moving a line
// here changes the scene the components wake up in.
struct CameraRigTest : ::testing::Test {
    FlowWorld w;
    engine::TouchInput& input = w.Input();
    // With autoStart on, announcing a new level would start the game by itself. It is off so that
    // the tests decide when gameplay begins, and so that the start camera can be seen after
    // OnNewLevelLoaded.
    GameController& gc = w.Controller([](GameController& g) { g.autoStart = false; });
    engine::SceneObject& cameraObject = [this]() -> engine::SceneObject& {
        auto& o = w.Object("Main Camera");
        o.SetTag("MainCamera");
        o.AddComponent<engine::Camera>();
        o.AddComponent<engine::CameraBrain>();
        return o;
    }();
    engine::SceneObject& runner = w.Object("Runner");

    engine::VirtualCamera& Rig(const char* name) {
        auto& rig = w.Object(name).AddComponent<engine::VirtualCamera>();
        rig.follow = &runner.transform();
        rig.lookAt = &runner.transform();
        return rig;
    }
    // The batch holds back the controller's creation step until this function returns, so the step
    // finds the list of rigs already filled. One status may appear more than once in the list.
    CameraController& Controller(std::vector<std::pair<CameraStatus, engine::VirtualCamera*>> t) {
        engine::Engine::CreationBatch batch(w.engine);
        auto& c = w.Object("CameraController").AddComponent<CameraController>();
        for (auto& [status, rig] : t) c.virtualCameras.push_back({status, rig});
        return c;
    }
};

TEST_F(CameraRigTest, StatusFollowsTheGameEventsAndSetsPriorities) {
    auto& start = Rig("start");
    auto& inGame = Rig("inGame");
    auto& inGame2 = Rig("inGame2");
    auto& win = Rig("win");
    auto& c = Controller({{CameraStatus::StartCamera, &start},
                          {CameraStatus::InGameCamera, &inGame},
                          {CameraStatus::InGameCamera, &inGame2},
                          {CameraStatus::WinCamera, &win}});
    w.Frames(1);
    EXPECT_EQ(c.CurrentStatus(), CameraStatus::StartCamera);
    EXPECT_EQ(start.priority, CameraController::ACTIVE_VALUE);
    EXPECT_EQ(inGame.priority, CameraController::PASSIVE_VALUE);
    EXPECT_EQ(c.brain.Get(), cameraObject.GetComponent<engine::CameraBrain>());
    ASSERT_EQ(c.MainCamera(), cameraObject.GetComponent<engine::Camera>());

    gc.StartGame();
    EXPECT_EQ(c.CurrentStatus(), CameraStatus::InGameCamera);
    // Written as plain numbers, so a change to ACTIVE_VALUE or PASSIVE_VALUE shows up here too.
    EXPECT_EQ(inGame.priority, 10);
    EXPECT_EQ(inGame2.priority, 10) << "two entries of one status are both active";
    EXPECT_EQ(start.priority, 1);
    w.Frames(1);
    // Both rigs have priority 10, and the test leaves open which of them the brain prefers.
    EXPECT_EQ(
        c.brain->ActiveVirtualCamera() == &inGame || c.brain->ActiveVirtualCamera() == &inGame2,
        true);
    gc.WinGame();
    EXPECT_EQ(win.priority, 10);
    EXPECT_EQ(inGame.priority, 1);
    gc.OnNewLevelLoaded.Invoke();
    EXPECT_EQ(c.CurrentStatus(), CameraStatus::StartCamera);

    // A status without a rig is still accepted: it becomes the current one and every listed rig
    // drops to the passive priority.
    c.SetCameraStatus(CameraStatus::SpeedCamera);  // no entry carries it
    for (auto* rig : {&start, &inGame, &inGame2, &win}) EXPECT_EQ(rig->priority, 1);
    EXPECT_EQ(c.CurrentStatus(), CameraStatus::SpeedCamera);
}

TEST_F(CameraRigTest, TargetsAreSetOnTheRigsOfAStatus) {
    auto& a = Rig("a");
    auto& b = Rig("b");
    auto& c = Controller({{CameraStatus::WinCamera, &a}, {CameraStatus::LostCamera, &b}});
    auto& other = w.Object("Other");
    // Each call changes one target of one status, so the other target and the other rig must still
    // point at the runner. No frame is stepped, so the change has to be immediate.
    c.SetFollowTarget(CameraStatus::WinCamera, &other.transform());
    c.SetLookAtTarget(CameraStatus::LostCamera, &other.transform());
    EXPECT_EQ(a.follow.Get(), &other.transform());
    EXPECT_EQ(a.lookAt.Get(), &runner.transform());
    EXPECT_EQ(b.lookAt.Get(), &other.transform());
    EXPECT_EQ(b.follow.Get(), &runner.transform());
}

TEST_F(CameraRigTest, PositionInCameraFieldIsStrictOnTheEdges) {
    w.Frames(1);
    auto* camera = cameraObject.GetComponent<engine::Camera>();
    // The screen is 540 by 960 here, so this is its middle, 10 units in front of the camera.
    const engine::Vec3 centre = camera->ScreenToWorldPoint({270, 480, 10});
    EXPECT_TRUE(CameraController::IsPositionInCameraField(centre));
    auto in = [&](float x, float y) {
        return CameraController::IsPositionInCameraField(camera->ScreenToWorldPoint({x, y, 10}));
    };
    // Half a pixel inside each of the four edges counts as in the field, and half a pixel outside
    // does not.
    EXPECT_TRUE(in(0.5f, 480) && in(539.5f, 480) && in(270, 0.5f) && in(270, 959.5f));
    EXPECT_FALSE(in(-0.5f, 480) || in(540.5f, 480) || in(270, -0.5f) || in(270, 960.5f));
    // Without a main camera the answer is false, even for the point that was inside a moment ago.
    w.engine.DestroyImmediate(cameraObject);
    EXPECT_FALSE(CameraController::IsPositionInCameraField(centre));
}

TEST_F(CameraRigTest, RatioAlignerFollowsAShareOfTheSidewaysMotion) {
    auto& rig = Rig("inGame");
    rig.body.followOffset = {0, 7, -6};
    rig.aim.trackedObjectOffset = {0, 0, 8};
    auto& aligner = rig.sceneObject().AddComponent<CameraRatioAligner>();
    aligner.ratio = 0.25f;
    runner.transform().SetPosition({0.5f, 0, 0});
    w.Frames(1);
    gc.StartGame();
    EXPECT_EQ(aligner.aim.Get(), &runner.transform());
    EXPECT_FLOAT_EQ(aligner.initialX(), 0.5f);
    runner.transform().SetPosition({1.5f, 0, 3});
    w.Frames(1);
    // The runner moved 1.0 sideways, from 0.5 to 1.5. With a ratio of 0.25 the offset takes back
    // the other three quarters: -(1 - 0.25) * 1.0 = -0.75. The rig therefore ends at x = 1.5 -
    // 0.75 = 0.75, a quarter of a unit from where it began. The look-at offset shifts equally, so
    // the view does not turn.
    EXPECT_FLOAT_EQ(rig.body.followOffset.x, -0.75f);
    EXPECT_FLOAT_EQ(rig.aim.trackedObjectOffset.x, -0.75f);
    EXPECT_FLOAT_EQ(rig.body.followOffset.y, 7.0f);
}

TEST_F(CameraRigTest, RatioAlignerLeavesARigWithTwoTargets) {
    auto& rig = Rig("inGame");
    auto& other = w.Object("Other");
    rig.lookAt = &other.transform();
    auto& aligner = rig.sceneObject().AddComponent<CameraRatioAligner>();
    // A ratio of 0 cancels the whole sideways motion, so an aligner still at work would set the
    // offset to -1 at the end of this test. That makes the final check for 0 meaningful.
    aligner.ratio = 0.0f;
    w.Frames(1);
    gc.StartGame();
    EXPECT_EQ(w.Errors(),
              std::vector<std::string>{"Camera follow and look at target must be equal"});
    w.Frames(1);
    EXPECT_EQ(rig.sceneObject().GetComponent<CameraRatioAligner>(), nullptr);
    EXPECT_TRUE(rig.isActiveAndEnabled()) << "the rig stays and follows normally";
    runner.transform().SetPosition({1, 0, 0});
    w.Frames(1);
    EXPECT_FLOAT_EQ(rig.body.followOffset.x, 0.0f);
}

TEST_F(CameraRigTest, FovIncreaserTweensTheLensAndFoVSetterReadsTheTuning) {
    auto& rig = Rig("inGame");
    rig.lens.fieldOfView = 40.0f;
    auto& fov = rig.sceneObject().AddComponent<FovIncreaser>();
    auto& setter = rig.sceneObject().AddComponent<FoVSetter>();
    w.Frames(1);
    EXPECT_FLOAT_EQ(setter.fov(), 65.0f);
    EXPECT_EQ(setter.rig(), &rig);
    fov.SetFOVAmount(50.0f);
    // The lens is on its way from 40 to 50 after a quarter of a second and has arrived by 0.55 s,
    // which bounds the tween's length without fixing its curve.
    w.Seconds(0.25);
    EXPECT_GT(rig.lens.fieldOfView, 44.0f);
    EXPECT_LT(rig.lens.fieldOfView, 50.0f);
    w.Seconds(0.3);
    EXPECT_FLOAT_EQ(rig.lens.fieldOfView, 50.0f);
    EXPECT_FLOAT_EQ(fov.currentValue(), 50.0f);
    EXPECT_FLOAT_EQ(rig.lens.fieldOfView, 40.0f + 10.0f) << "FoVSetter changes nothing";
    // The tuning object is added after the setter was created, and fov() still picks up its value,
    // so it is looked up on request. Without one the answer was 65.
    auto& params = w.Params();
    params.inGameCameraFov = 70.0f;
    EXPECT_FLOAT_EQ(setter.fov(), 70.0f);
}

}  // namespace
