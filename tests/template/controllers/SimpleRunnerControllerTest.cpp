/*
 * Runs the simple runner inside a small game world and checks its position and yaw after a known
 * number of fixed frames. Each test gets the runner from Runner(), opens the game with
 * gc.StartGame() where movement is wanted, then feeds sideways input through Drag or lets frames
 * pass. Forward motion comes from the frames or physics steps, sideways motion from the drags. The
 * end-game flag on the same body stops both.
 */
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "template/controllers/PlayerCharacter.h"
#include "template/controllers/SimpleRunnerController.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Controllers::GameController;
using TamselTemplate::Controllers::RotationMethods;
using TamselTemplate::Controllers::SimpleRunnerController;
using TamselTemplate::Controllers::UpdateMethods;

// Stands in for the game's player controller beside the runner.
class EndGameFlag : public engine::Component, public TamselTemplate::Controllers::PlayerCharacter {
public:
    bool inEndGame = false;
    bool IsInEndGame() const override { return inEndGame; }
    TamselTemplate::Controllers::LevelFanus* CarriedFanus() const override { return nullptr; }
    engine::SceneObject* MoneyField() const override { return nullptr; }
    void SwitchOffFullEffect() override {}
};

constexpr double kDt = 1.0 / 60.0;

// Members are initialised from top to bottom, so the world has to stay first: the controller, the
// body and the flag are all created in it. autoStart is off, which leaves each test to decide when
// the game begins.
struct RunnerTest : ::testing::Test {
    FlowWorld w;
    GameController& gc = w.Controller([](GameController& g) { g.autoStart = false; });
    engine::SceneObject& body = w.Object("Player");
    EndGameFlag& flag = body.AddComponent<EndGameFlag>();

    SimpleRunnerController& Runner(UpdateMethods method = UpdateMethods::Transform) {
        // Lives until the return, so the optional rigidbody, the runner and its update method are
        // all set within one batch.
        engine::Engine::CreationBatch batch(w.engine);
        if (method == UpdateMethods::Physic) {
            auto& rb = body.AddComponent<engine::Rigidbody>();
            rb.isKinematic = true;
        }
        auto& r = body.AddComponent<SimpleRunnerController>();
        r.updateMethod = method;
        return r;
    }
    engine::Vec3 Position() const { return body.transform().position(); }
    // One frame, then a drag of dx pixels measured against that frame's time.
    void Drag(SimpleRunnerController& r, float dx) {
        w.Frames(1, kDt);
        r.FingerUpdate(dx);
    }
};

TEST_F(RunnerTest, RunsForwardOnlyWhileGameplayRunsAndNotPaused) {
    auto& r = Runner();
    w.Seconds(0.5, kDt);
    EXPECT_FLOAT_EQ(Position().z, 0.0f) << "no run before the game starts";
    EXPECT_FLOAT_EQ(r.cachedMoveSpeed, 7.0f);
    gc.StartGame();
    // 60 frames of 1/60 s at speed 7 cover 7 units.
    w.Frames(60, kDt);
    EXPECT_NEAR(Position().z, 7.0f, 1e-3f);
    r.Pause();
    w.Frames(30, kDt);
    EXPECT_NEAR(Position().z, 7.0f, 1e-3f);
    Drag(r, 0.0f);  // sideways input still works while paused
    r.Continue();
    // Continue has already lifted the pause, so this flag alone keeps the next 30 frames from
    // adding 3.5 units.
    flag.inEndGame = true;
    w.Frames(30, kDt);
    EXPECT_NEAR(Position().z, 7.0f, 1e-3f) << "the end-game run moves the player itself";
}

TEST_F(RunnerTest, DragsMoveSidewaysBySensitivityAndFrameTime) {
    auto& r = Runner();
    gc.StartGame();
    Drag(r, 30.0f);
    // 30 px x 0.8 sensitivity x 1/60 s = 0.4 units.
    EXPECT_NEAR(Position().x, 30.0f * 0.8f * kDt, 1e-5f);
    Drag(r, -30.0f);
    EXPECT_NEAR(Position().x, 0.0f, 1e-5f);
}

TEST_F(RunnerTest, ClampedInputLimitsOneFramesDrag) {
    auto& r = Runner();
    r.clampMaxInput = true;
    // Widened so that the band does not stop the drag first: 300 px are cut to 100, which is 1.33
    // units and already past the default edge at 1.
    r.movementRange = 10.0f;
    gc.StartGame();
    Drag(r, 300.0f);
    EXPECT_NEAR(Position().x, 100.0f * 0.8f * kDt, 1e-5f);
    Drag(r, -100.0f);
    EXPECT_NEAR(Position().x, 0.0f, 1e-5f);
}

TEST_F(RunnerTest, BandEdgeHoldsExactlyAndAddsNoYaw) {
    auto& r = Runner();
    r.rotationMethod = RotationMethods::Rotate;
    r.rotationSensitivity = 100.0f;
    // With any deceleration, the frame inside each Drag would lower the yaw and the equality check
    // below would fail.
    r.rotationDeceleration = 0.0f;
    r.maxRotationAngle = 90.0f;
    gc.StartGame();
    for (int i = 0; i < 20; ++i) Drag(r, 5000.0f);
    EXPECT_FLOAT_EQ(Position().x, 1.0f);
    const float yaw = r.currentRotationAngle();
    Drag(r, 5000.0f);
    EXPECT_FLOAT_EQ(Position().x, 1.0f);
    EXPECT_FLOAT_EQ(r.currentRotationAngle(), yaw) << "no yaw against the edge";
    // 60 px back is 0.8 units, enough to leave the edge, and the yaw follows again.
    Drag(r, -60.0f);
    EXPECT_LT(Position().x, 1.0f);
    EXPECT_LT(r.currentRotationAngle(), yaw);
}

TEST_F(RunnerTest, ConstraintsHoldInsideTheBandAndReset) {
    auto& r = Runner();
    gc.StartGame();
    w.Frames(1, kDt);
    // Narrower than the default band of 1 on either side, which the same drags reach again after
    // the reset.
    r.SetMovementConstraints(-0.3f, 0.3f);
    for (int i = 0; i < 10; ++i) Drag(r, 5000.0f);
    EXPECT_FLOAT_EQ(Position().x, 0.3f);
    for (int i = 0; i < 10; ++i) Drag(r, -5000.0f);
    EXPECT_FLOAT_EQ(Position().x, -0.3f);
    r.ResetMovementConstraints();
    for (int i = 0; i < 10; ++i) Drag(r, -5000.0f);
    EXPECT_FLOAT_EQ(Position().x, -1.0f);
}

TEST_F(RunnerTest, YawStaysAtItsLimitAndDecaysAtTheDecelerationRate) {
    auto& r = Runner();
    r.rotationMethod = RotationMethods::Rotate;
    r.rotationDeceleration = 10.0f;
    r.maxRotationAngle = 20.0f;
    gc.StartGame();
    r.ChangeRotation(50.0f);
    EXPECT_FLOAT_EQ(r.currentRotationAngle(), 20.0f);
    r.ChangeRotation(5.0f);
    EXPECT_FLOAT_EQ(r.currentRotationAngle(), 20.0f);
    w.Frames(60, kDt);  // 10 degrees back in one second
    EXPECT_NEAR(r.currentRotationAngle(), 10.0f, 1e-3f);
    // The body still shows the yaw from before this frame's decay, so it trails the stored angle
    // by one frame: 10 + 10/60 = 10.17 degrees. The tolerance is tight enough to tell the two
    // apart.
    EXPECT_NEAR(engine::math::ToEuler(body.transform().rotation()).y, 10.0f + 10.0f * kDt, 1e-2f);
    // 70 frames would take off 11.7 degrees with only 10 left, so this checks that the decay stops
    // at zero instead of swinging to the other side.
    w.Frames(70, kDt);
    EXPECT_FLOAT_EQ(r.currentRotationAngle(), 0.0f);
}

TEST_F(RunnerTest, DisabledRotationNeitherTurnsNorDecays) {
    auto& r = Runner();
    gc.StartGame();
    // The rotation method is left at its default here. The angle is still stored, but no frame
    // turns the body by it or wears it down.
    r.ChangeRotation(30.0f);
    w.Frames(60, kDt);
    EXPECT_FLOAT_EQ(r.currentRotationAngle(), 30.0f);
    EXPECT_TRUE(engine::math::VecEqual(engine::math::ToEuler(body.transform().rotation()), {}));
}

TEST_F(RunnerTest, InputBeforeTheGameAndDuringTheEndGameChangesNothing) {
    auto& r = Runner();
    Drag(r, 80.0f);
    EXPECT_FLOAT_EQ(Position().x, 0.0f);
    gc.StartGame();
    flag.inEndGame = true;
    Drag(r, 80.0f);
    EXPECT_FLOAT_EQ(Position().x, 0.0f);
    EXPECT_FLOAT_EQ(r.currentRotationAngle(), 0.0f);
}

// The physics method moves in the physics step only: one step of 0.02 s moves 7 x 0.02, and a
// frame without a step moves nothing, before the game starts nothing moves at all.
TEST_F(RunnerTest, PhysicsMethodMovesOncePerPhysicsStepAndNotBeforeTheGame) {
    Runner(UpdateMethods::Physic);
    // These 10 steps would add 1.4 units if the runner moved before the start.
    w.Frames(10, 0.02);
    EXPECT_FLOAT_EQ(Position().z, 0.0f);
    gc.StartGame();
    w.Frames(50, 0.02);
    EXPECT_NEAR(Position().z, 7.0f, 2e-3f);
}

TEST_F(RunnerTest, MoveSpeedNeverFallsBelowTheFloor) {
    auto& r = Runner();
    w.Frames(1, kDt);
    // 7 - 4 = 3 stands, then 3 - 4 = -1 is raised to the floor of 2. From there even +5 has no
    // effect until ResetMoveSpeed restores 7.
    r.IncreaseMoveSpeed(-4.0f);
    EXPECT_FLOAT_EQ(r.cachedMoveSpeed, 3.0f);
    r.IncreaseMoveSpeed(-4.0f);
    EXPECT_FLOAT_EQ(r.cachedMoveSpeed, 2.0f);
    r.IncreaseMoveSpeed(5.0f);
    EXPECT_FLOAT_EQ(r.cachedMoveSpeed, 2.0f) << "stays at the floor until reset";
    r.ResetMoveSpeed();
    EXPECT_FLOAT_EQ(r.cachedMoveSpeed, 7.0f);
}

TEST_F(RunnerTest, SelfSpaceRunsAlongTheInitialForward) {
    // Turned before the runner is added, so that this is the heading it starts with. A yaw of 90
    // degrees points forward along +x and right along -z.
    body.transform().SetRotation(engine::math::Euler(0, 90, 0));
    auto& r = Runner();
    r.movementSpace = engine::Space::Self;
    gc.StartGame();
    w.Frames(60, kDt);
    EXPECT_NEAR(Position().x, 7.0f, 1e-3f);
    EXPECT_NEAR(Position().z, 0.0f, 1e-3f);
    EXPECT_TRUE(engine::math::VecEqual(r.Right(), {0, 0, -1}));
}

}  // namespace
