/*
 * Checks the row of tables ahead of the player: how it starts, grows, loses tables and moves the
 * camera's field of view. Tables join and leave through direct calls to the stack controller or to
 * a table's OnTriggerEnter, after which the list, the follow links and the field of view are read.
 * Entry 0 is the constant table, which follows the player, and each later table follows the one
 * before it, so a removal has to relink its neighbours. The fixture builds a camera rig with a
 * FovIncreaser before the level starts; the last test does without it.
 */
#include <gtest/gtest.h>

#include "engine/camera/VirtualCamera.h"
#include "engine/text/Text3D.h"
#include "game/track/FrontStackController.h"
#include "template/controllers/FovIncreaser.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;
using TamselTemplate::Controllers::FovIncreaser;

struct FrontStackTest : ::testing::Test {
    RoadWorld w;
    // Declared after w and before fov, since each of these members is made from the one above it.
    engine::VirtualCamera& rig = w.Object("Rig").AddComponent<engine::VirtualCamera>();
    FovIncreaser& fov = rig.sceneObject().AddComponent<FovIncreaser>();

    WorkTableObject& Table(engine::Vec3 at = {}) {
        return w.Place<WorkTableObject>("templates/table.json", at);
    }
    // Plain pointers, so that one comparison checks both which tables are in the stack and their
    // order.
    std::vector<WorkTableObject*> Stack() const {
        std::vector<WorkTableObject*> out;
        for (auto& t : w.stack->frontStack) out.push_back(t.Get());
        return out;
    }
};

TEST_F(FrontStackTest, EveryLevelStartsWithTheConstantTableFollowingThePlayer) {
    // The table's number is the stored upgrade plus one: 0 gives +1 here, and 2 gives +3 in the
    // next test.
    w.engine.store().SetInt("PlayerTableUpgrade", 0);
    w.StartLevel();
    ASSERT_EQ(w.stack->frontStack.size(), 1u);
    WorkTableObject& c = *w.stack->frontStack[0];
    EXPECT_TRUE(c.isPLayerConstantTable);
    EXPECT_EQ(c.mathOperation, WorkTableObject::mathSystem::Additive);
    EXPECT_EQ(c.mathNumber, 1);
    EXPECT_EQ(c.sceneObject().GetComponentInChildren<engine::Text3D>()->text, "+1");
    EXPECT_EQ(c.followTransform.Get(), &w.playerObject->transform());
    EXPECT_FLOAT_EQ(c.followDistance, 1.5f + 1.125f);
    EXPECT_FLOAT_EQ(c.transform().position().z, 1.5f) << "placed at followDistance, then eases out";
    engine::Ref<WorkTableObject> old = &c;
    w.game->WinGame();
    // Loading a level again rebuilds the stack. The frame after it lets the old table's
    // destruction take effect before the Ref is tested.
    w.game->OnNewLevelLoaded.Invoke();
    w.Frames(1);
    EXPECT_FALSE(old) << "the old stack is destroyed";
    ASSERT_EQ(w.stack->frontStack.size(), 1u);
}

TEST_F(FrontStackTest, TheBoughtTableUpgradeShowsWhenTheGameStarts) {
    w.Frames(2);
    w.game->OnNewLevelLoaded.Invoke();
    // Stored after the level was loaded, so the constant table already exists and StartGame has to
    // bring its number up to date.
    w.engine.store().SetInt("PlayerTableUpgrade", 2);  // bought on the start screen
    w.game->StartGame();
    EXPECT_EQ(w.stack->frontStack[0]->mathNumber, 3);
    EXPECT_EQ(w.stack->frontStack[0]->sceneObject().GetComponentInChildren<engine::Text3D>()->text,
              "+3");
}

TEST_F(FrontStackTest, AJoiningTableFollowsTheLastOneOnceWithOneSoundAndHaptic) {
    w.StartLevel();
    w.stack->stackIncreaseSound = RoadWorld::Clip("join");
    WorkTableObject& c = *w.stack->frontStack[0];
    auto& t = Table({0, 0, 8});
    w.stack->CollisionHappened(t);
    w.stack->CollisionHappened(t);  // reported again, by the player and a table in one frame
    EXPECT_EQ(Stack(), (std::vector<WorkTableObject*>{&c, &t}));
    EXPECT_EQ(t.followTransform.Get(), &c.transform());
    EXPECT_FLOAT_EQ(t.followDistance, 1.5f);
    EXPECT_EQ(w.Played(engine::HapticPreset::SoftImpact), 1);
    EXPECT_EQ(w.Sounds("join"), 1);
    // One step of 5 above the starting 40, not two: the repeated report changed nothing.
    EXPECT_FLOAT_EQ(w.stack->currentFov, 45.0f);
}

TEST_F(FrontStackTest, FieldOfViewStepsWithTheStackBetweenItsBounds) {
    w.StartLevel();
    // The lens needs time to reach its value, while currentFov, the value it moves towards,
    // changes at once with each join or removal.
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(rig.lens.fieldOfView, 40.0f);
    std::vector<WorkTableObject*> tables;
    for (int i = 0; i < 7; ++i) {
        tables.push_back(&Table({0, 0, 5.0f + i}));
        w.stack->CollisionHappened(*tables.back());
        // The fifth join: 40 + 5 x 5 = 65. The sixth gives 70, and the seventh leaves it there
        // because 70 is the upper bound.
        if (i == 4) {
            EXPECT_FLOAT_EQ(w.stack->currentFov, 65.0f);
        }
        if (i == 5) {
            EXPECT_FLOAT_EQ(w.stack->currentFov, 70.0f) << "reached at the sixth join";
        }
    }
    EXPECT_FLOAT_EQ(w.stack->currentFov, 70.0f);
    w.stack->RemoveFromStack(*tables[3]);
    // The step is taken from the current value and not worked out from the number of tables: six
    // joined tables remain, which gave 70 on the way up, yet the result is 70 - 5 = 65.
    EXPECT_FLOAT_EQ(w.stack->currentFov, 65.0f);
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(rig.lens.fieldOfView, 65.0f);
    w.stack->RemoveFromStack(*tables[3]);  // not in the stack any more
    EXPECT_FLOAT_EQ(w.stack->currentFov, 65.0f);
}

TEST_F(FrontStackTest, AnObstacleTakesOutOneTableAndTheStackClosesUp) {
    w.StartLevel();
    WorkTableObject& c = *w.stack->frontStack[0];
    auto& a = Table({0, 0, 5});
    auto& b = Table({0, 0, 6});
    auto& d = Table({0, 0, 7});
    for (auto* t : {&a, &b, &d}) w.stack->CollisionHappened(*t);
    w.Frames(1);
    auto& obstacle = w.Object("Saw");
    obstacle.SetTag("Obstacle");
    auto& hit = obstacle.AddComponent<engine::BoxCollider>();
    b.OnTriggerEnter(hit);
    c.OnTriggerEnter(hit);  // the constant table passes obstacles untouched
    EXPECT_EQ(Stack(), (std::vector<WorkTableObject*>{&c, &a, &d}));
    // The link skips the removed table: d followed b and now follows a.
    EXPECT_EQ(d.followTransform.Get(), &a.transform());
    EXPECT_EQ(c.followTransform.Get(), &w.playerObject->transform());
    // Still the constant table's own 1.5 + 1.125, not the plain 1.5 of a table that joins.
    EXPECT_FLOAT_EQ(c.followDistance, 2.625f);
    EXPECT_FALSE(b.followTransform);
    // Without its collider the removed table cannot be hit or picked up again.
    EXPECT_FALSE(b.GetComponent<engine::Collider>()->enabled());
}

TEST_F(FrontStackTest, StackedTablesPickUpFreeTablesAndFreeTablesIgnoreEverything) {
    w.StartLevel();
    WorkTableObject& c = *w.stack->frontStack[0];
    auto& free1 = Table({0, 0, 5});
    auto& free2 = Table({0, 0, 6});
    w.Frames(1);
    free1.OnTriggerEnter(*free2.GetComponent<engine::Collider>());
    EXPECT_EQ(w.stack->frontStack.size(), 1u) << "a free table touching anything does nothing";
    // The two heights differ, 0.3 here and 0.2 for c, so the check below can tell whose height was
    // used. x and z stay as they were.
    free2.transform().SetPosition({0.4f, 0.3f, 6});
    c.transform().SetPosition({0, 0.2f, 3});
    c.OnTriggerEnter(*free2.GetComponent<engine::Collider>());
    EXPECT_EQ(Stack(), (std::vector<WorkTableObject*>{&c, &free2}));
    EXPECT_TRUE(engine::math::VecEqual(free2.transform().position(), {0.4f, 0.2f, 6}))
        << "joins at the height of the table that took it";
    c.OnTriggerEnter(*free2.GetComponent<engine::Collider>());  // stacked now: not pickable
    EXPECT_EQ(w.stack->frontStack.size(), 2u);
    // The next table is the one towards the player, so the constant table has none and gives null.
    EXPECT_EQ(free2.ReturnNextTable(), &c);
    EXPECT_EQ(c.ReturnNextTable(), nullptr);
}

TEST(FrontStackWithoutRigTest, AMissingFovIncreaserIsSaidOnce) {
    // A world of its own rather than the fixture, which would put a FovIncreaser into the scene.
    RoadWorld w;
    w.StartLevel();
    for (int i = 0; i < 3; ++i) {
        w.stack->CollisionHappened(w.Place<WorkTableObject>("templates/table.json", {}));
    }
    const std::string warning =
        "There is no FovIncreaser in the scene; the front stack leaves the field of view as it is";
    int n = 0;
    // Counts exact matches only, so other warnings do not disturb the result.
    for (const auto& l : w.Lines(engine::LogLevel::Warning)) n += l == warning ? 1 : 0;
    EXPECT_EQ(n, 1);
    // The constant table and three joined ones: the stack grows as usual without the FovIncreaser.
    EXPECT_EQ(w.stack->frontStack.size(), 4u);
}

}  // namespace
