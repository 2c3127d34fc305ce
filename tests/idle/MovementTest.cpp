// The floating joystick and the walk it drives: the knob's offset and its clamp to the rim, the
// character's speed and turn, and one subscription however often the game starts.
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "tests/idle/IdleWorld.h"

namespace idletest {
namespace {

using Movement = IdleWorld;

TEST_F(Movement, TheKnobFollowsTheFingerWithinTheRangeAndHidesWhenLifted) {
    int starts = 0, ends = 0, updates = 0;
    joystick.OnJoystickStart.Subscribe([&] { ++starts; });
    joystick.OnJoystickEnd.Subscribe([&] { ++ends; });
    joystick.OnJoystickUpdate.Subscribe([&](Vec2) { ++updates; });
    Frames(1);
    EXPECT_FALSE(joystick.center->sceneObject().activeSelf());
    EXPECT_FALSE(joystick.knob->sceneObject().activeSelf());

    // Down at (200, 300): both graphics there, shown; the down frame's update reads (0, 0).
    Down({200, 300});
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(joystick.center->sceneObject().activeSelf());
    EXPECT_TRUE(joystick.knob->sceneObject().activeSelf());
    ExpectVec(joystick.center->transform().position(), {200, 300, 0});
    EXPECT_EQ(joystick.joystickVector, Vec2(0, 0));

    // The range is maximumRange (1) x the centre's width (100 pixels).
    struct Case {
        const char* what;
        Vec2 finger;
        Vec2 vector;
    };
    for (const Case& c :
         {Case{"inside the range", {230, 340}, {30, 40}},
          Case{"beyond it: on the rim, in the drag's direction", {500, 700}, {60, 80}},
          Case{"exactly on the rim: not scaled", {260, 380}, {60, 80}},
          Case{"beyond it to the left", {-800, 300}, {-100, 0}}}) {
        Drag(c.finger);
        EXPECT_NEAR(joystick.joystickVector.x, c.vector.x, 1e-3f) << c.what;
        EXPECT_NEAR(joystick.joystickVector.y, c.vector.y, 1e-3f) << c.what;
        ExpectVec(joystick.knob->transform().position(), {200 + c.vector.x, 300 + c.vector.y, 0});
        ExpectVec(joystick.center->transform().position(), {200, 300, 0});
    }
    Drag({230, 340});
    EXPECT_FLOAT_EQ(joystick.Magnitude(), 50.0f);
    ExpectVec(joystick.Direction(), {0.6f, 0.8f, 0.0f});

    // Lifted: hidden, the vector reset, and no update after the end.
    const int updatesBefore = updates;
    Up({230, 340});
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(updates, updatesBefore + 1);  // the up frame's own update, before the end
    EXPECT_FALSE(joystick.center->sceneObject().activeSelf());
    EXPECT_FALSE(joystick.knob->sceneObject().activeSelf());
    EXPECT_EQ(joystick.joystickVector, Vec2(0, 0));
    EXPECT_EQ(joystick.Magnitude(), 0.0f);
    ExpectVec(joystick.Direction(), Vec3(0.0f));
    Frames(3);
    EXPECT_EQ(updates, updatesBefore + 1);
}

TEST_F(Movement, ASecondFingerMovesTheCentreAndTheLastUpdateDecidesTheKnob) {
    Frames(1);
    Down({100, 100}, 0);
    Input().Down(1, {400, 500});
    Frames(1);
    ExpectVec(joystick.center->transform().position(), {400, 500, 0});
    // Both fingers update every frame, in the order they went down: the second one last.
    Input().Move(0, {120, 100});
    Input().Move(1, {400, 530});
    Frames(1);
    EXPECT_EQ(joystick.joystickVector, Vec2(0, 30));
}

TEST_F(Movement, BeforeTheGameStartsTheJoystickShowsButTheCharacterStays) {
    Frames(1);
    Down({270, 300});
    for (int i = 0; i < 30; ++i) Drag({300, 340});
    EXPECT_TRUE(joystick.knob->sceneObject().activeSelf());
    EXPECT_EQ(joystick.joystickVector, Vec2(30, 40));
    ExpectVec(character.transform().position(), Vec3(0.0f));
    EXPECT_FLOAT_EQ(engine::math::Angle(character.transform().rotation(), engine::math::Identity()),
                    0.0f);
}

TEST_F(Movement, DraggingUpWalksAlongPlusZAtTheKnobsDistanceTimesTheSpeed) {
    Frames(1);
    game.StartGame();
    Down({270, 300});
    // 40 pixels up at movementSpeed 2: 80 units a second, 40 units in half a second.
    Drag({270, 340});
    const Vec3 start = character.transform().position();
    for (int i = 0; i < 30; ++i) Drag({270, 340});
    ExpectVec(character.transform().position() - start, {0, 0, 40}, 1e-2f);
    EXPECT_FLOAT_EQ(engine::math::Angle(character.transform().rotation(), engine::math::Identity()),
                    0.0f);

    // Past the rim the knob stays at 100 pixels: at most 200 units a second.
    const Vec3 before = character.transform().position();
    for (int i = 0; i < 30; ++i) Drag({270, 1300});
    ExpectVec(character.transform().position() - before, {0, 0, 100}, 1e-2f);

    // Lifted, the character stops where it is.
    Up({270, 1300});
    const Vec3 stopped = character.transform().position();
    Frames(10);
    ExpectVec(character.transform().position(), stopped);
}

TEST_F(Movement, AHalfTurnAtTheDefaultTurningSpeedTakesPointEighteenSeconds) {
    Frames(1);
    game.StartGame();
    character.transform().SetRotation(engine::math::Euler(0, 180, 0));
    // 1000 degrees a second: 10 degrees in a frame of 0.01 s, so 17 frames leave 10 degrees
    // (the down frame's offset is zero, and a zero direction looks along +z too)...
    Down({270, 300}, 0, 0.01);
    for (int i = 0; i < 16; ++i) Drag({270, 350}, 0, 0.01);
    const engine::Quat facingUp = engine::math::LookRotation({0, 0, 1});
    EXPECT_NEAR(engine::math::Angle(character.transform().rotation(), facingUp), 10.0f, 0.05f);
    // ...and the 18th, at 0.18 s, ends the turn facing +z.
    Drag({270, 350}, 0, 0.01);
    EXPECT_FLOAT_EQ(engine::math::Angle(character.transform().rotation(), facingUp), 0.0f);
    ExpectVec(character.transform().forward(), {0, 0, 1});
}

TEST_F(Movement, EveryGameStartLeavesOneSubscriptionPerMovementController) {
    Frames(1);
    for (int i = 0; i < 3; ++i) {
        game.StartGame();
        game.WinGame();
    }
    game.StartGame();
    EXPECT_EQ(joystick.OnJoystickUpdate.size(), 1u);

    // One walk per update, not four: 40 pixels up for half a second is 40 units.
    Down({270, 300});
    Drag({270, 340});
    const Vec3 start = character.transform().position();
    for (int i = 0; i < 30; ++i) Drag({270, 340});
    ExpectVec(character.transform().position() - start, {0, 0, 40}, 1e-2f);

    // A second character, destroyed before the joystick, drops out of its event by itself.
    auto& other = engine.CreateObject("Other");
    other.AddComponent<IdleMovementController>();
    Frames(1);
    game.WinGame();
    game.StartGame();
    EXPECT_EQ(joystick.OnJoystickUpdate.size(), 2u);
    engine.Destroy(other);
    for (int i = 0; i < 5; ++i) Drag({270, 340});
    EXPECT_EQ(joystick.OnJoystickUpdate.size(), 1u);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
}  // namespace idletest
