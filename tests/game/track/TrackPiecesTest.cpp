// The track pieces one contact at a time: the contacts are handed to the pieces directly, so each
// edge case of a piece is told on its own.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/pool/Pool.h"
#include "engine/render/Gizmos.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/tween/Tween.h"
#include "game/track/BarricadeCollisionManager.h"
#include "game/track/DownPadScript.h"
#include "game/track/JumpPadScript.h"
#include "game/track/LevelEndCOllider.h"
#include "game/track/Obstacle.h"
#include "game/track/PoolController.h"
#include "game/track/RoadCollider.h"
#include "game/track/SpinningHandGrabber.h"
#include "game/track/SpringObstacle.h"
#include "game/track/StackBooster.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

// Plays single contacts against the track pieces on a small road world and checks what each one
// leaves behind. A test places pieces from templates, hands a collider straight to OnTriggerEnter
// of the piece, table or player, then advances time with Frames or Seconds until tweens and
// delayed steps have run. Results are read from the stack, the transforms, the player's movement
// limits, the haptics played and the log. The test framework builds a new fixture for each test,
// so nothing carries over. Tests that need stacked tables call Stack first, since it also starts
// the level.
struct TrackPiecesTest : ::testing::Test {
    RoadWorld w;

    // The table is only placed, not stacked; it stays free until it is passed to
    // CollisionHappened, a difference the divider test relies on.
    WorkTableObject& Table(engine::Vec3 at = {}) {
        return w.Place<WorkTableObject>("templates/table.json", at);
    }
    // The constant table and n more, stacked.
    std::vector<WorkTableObject*> Stack(int n) {
        // The level has to start first, because the constant table is read from frontStack[0] on
        // the next line.
        w.StartLevel();
        std::vector<WorkTableObject*> out{w.stack->frontStack[0].Get()};
        // Tables join in order of distance, so an index in the returned vector is also the index
        // in the stack: Stack(3) gives four entries, with the constant table at 0.
        for (int i = 0; i < n; ++i) {
            out.push_back(&Table({0, 0, 5.0f + i}));
            w.stack->CollisionHappened(*out.back());
        }
        w.Frames(1);
        return out;
    }
    JumpPadScript& Pad(engine::Vec3 at = {0, 0, 30}) {
        return w.Place<JumpPadScript>("templates/pieces/jump_pad.json", at);
    }
    // A bare trigger with the tag, for contacts handed over by hand.
    engine::Collider& Touch(const std::string& tag, engine::Vec3 at = {}) {
        // The object gets no piece component, so a receiver that looks for one finds only the tag
        // and the trigger.
        engine::SceneObject& o = w.Object(tag);
        o.SetTag(tag);
        o.transform().SetPosition(at);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        return box;
    }
    // The collider is dereferenced unchecked, so the table template must carry one.
    static engine::Collider& Box(WorkTableObject& t) { return *t.GetComponent<engine::Collider>(); }
    // Lets the haptics limiter's interval pass, so that the next request plays.
    void Pause() { w.Seconds(0.3); }
    // True for any running tween on the transform, not just an upward one, and false again once it
    // ends. Ask right after the contact, before letting time pass.
    static bool Rising(const WorkTableObject& t) {
        return engine::tween::IsTweening(t.transform());
    }
};

TEST_F(TrackPiecesTest, APadsFirstTableContactLiftsTheTablesAheadOfIt) {
    auto tables = Stack(3);
    JumpPadScript& pad = Pad();
    auto& box = *pad.box();
    // The contact goes to the table, with the pad's box as the other side; the table finds the pad
    // and clears its isFirst.
    tables[1]->OnTriggerEnter(box);
    EXPECT_FALSE(pad.isFirst);
    EXPECT_EQ((std::vector<bool>{Rising(*tables[0]), Rising(*tables[1]), Rising(*tables[2]),
                                 Rising(*tables[3])}),
              (std::vector<bool>{false, true, true, true}))
        << "element 1 rises itself, elements 2 and 3 with it";
    // Long enough for the rise to finish, so the heights below are final values and not points on
    // the way.
    w.Seconds(0.6);
    for (int i : {1, 2, 3}) EXPECT_FLOAT_EQ(tables[i]->transform().position().y, 1.0f);
    tables[2]->OnTriggerEnter(box);  // not the first contact any more: only itself
    w.Seconds(0.6);
    // The lift is relative to where the table is: it stood at 1 and the pad adds 1, giving 2,
    // while table 3 stays at 1.
    EXPECT_FLOAT_EQ(tables[2]->transform().position().y, 2.0f);
    EXPECT_FLOAT_EQ(tables[3]->transform().position().y, 1.0f);

    // A new pad has its own isFirst, still set, so this is again a first contact, now by the last
    // table of the stack.
    JumpPadScript& last = Pad({0, 0, 40});
    tables[3]->OnTriggerEnter(*last.box());
    EXPECT_FALSE(Rising(*tables[2])) << "the last table lifts no other";
    EXPECT_TRUE(Rising(*tables[3]));
}

TEST_F(TrackPiecesTest, ThePlayersSecondPadContactStillLiftsAndNarrowsTheRange) {
    auto tables = Stack(1);
    // The pad stands off centre at x = 0.5 so that a range around the pad can be told from one
    // around the road: the limits become 0.5 - 1 = -0.5 and 0.5 + 1 = 1.5.
    JumpPadScript& pad = Pad({0.5f, 0, 30});
    w.player->OnTriggerEnter(*pad.box());
    EXPECT_TRUE(Rising(*tables[0])) << "the first contact lifts the stack from element 0 on";
    EXPECT_TRUE(Rising(*tables[1]));
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(w.playerObject->transform().position().y, 1.0f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -0.5f);
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 1.5f);
    // Without this reset the limits of the first contact would still stand, and the check after
    // the second contact would pass even if that contact narrowed nothing.
    w.runner->ResetMovementConstraints();
    w.player->OnTriggerEnter(*pad.box());
    EXPECT_FALSE(Rising(*tables[0])) << "a second contact skips the stack";
    w.Seconds(0.6);
    // The second lift starts from the height reached by the first, 1 + 1 = 2, though the stack is
    // not lifted with the player again.
    EXPECT_FLOAT_EQ(w.playerObject->transform().position().y, 2.0f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -0.5f);

    pad.isFullArea = true;
    // The range is opened again so that an unchanged left limit of -1.5 can be seen after the
    // contact with the full-width pad.
    w.runner->ResetMovementConstraints();
    w.player->OnTriggerEnter(*pad.box());
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.5f) << "a pad across the road leaves the range";
}

// In the authoring view a pad shows where it takes things: up (or down) by its height, then on.
TEST_F(TrackPiecesTest, PadsDrawTheirHeightAndTheWayOn) {
    Pad({1, 0, 30});
    w.Place<DownPadScript>("templates/pieces/down_pad.json", {0, 2, 40});
    auto& gizmos = w.engine.GetService<engine::GizmoWorld>();
    // Shapes are gathered without running a frame, so the lines show the pads as placed.
    gizmos.Collect();
    std::vector<std::pair<engine::Vec3, engine::Vec3>> lines;
    for (const auto& s : gizmos.shapes())
        if (s.kind == engine::GizmoShape::Kind::Line) lines.emplace_back(s.center, s.end);
    using V = engine::Vec3;
    // Each pad gives two joined lines: the jump pad goes from y 0 up to 1, the down pad from y 2
    // down to 1, and both then go one unit on along z. The order follows the order of placing.
    EXPECT_EQ(lines, (std::vector<std::pair<V, V>>{{V(1, 0, 30), V(1, 1, 30)},
                                                   {V(1, 1, 30), V(1, 1, 31)},
                                                   {V(0, 2, 40), V(0, 1, 40)},
                                                   {V(0, 1, 40), V(0, 1, 41)}}));
}

TEST_F(TrackPiecesTest, ABoosterRaisesATableOnceButIsFeltEveryTime) {
    auto tables = Stack(1);
    auto& booster = w.Place<StackBooster>("templates/pieces/booster.json", {0, 0, 30});
    // Building the stack may have used up the haptics limiter's interval, so it has to pass before
    // the first counted touch.
    Pause();
    // A baseline is taken because the world counts every impact since it was made; only the
    // difference belongs to the booster.
    const int before = w.Played(engine::HapticPreset::SoftImpact);
    booster.OnTriggerEnter(Box(*tables[1]));
    EXPECT_TRUE(booster.boostParticle->isPlaying());
    EXPECT_TRUE(engine::math::VecEqual(booster.boostParticle->transform().position(),
                                       tables[1]->transform().position()));
    // Without this wait the limiter could swallow the second request, and the count would say
    // nothing about the booster.
    Pause();
    booster.OnTriggerEnter(Box(*tables[1]));
    // The number goes from 1 to 4 at the first touch, and the second touch leaves it there; a
    // repeated boost would give 7.
    EXPECT_EQ(tables[1]->mathNumber, 4) << "+3 once to +4";
    EXPECT_EQ(w.Played(engine::HapticPreset::SoftImpact) - before, 2);
    // The haptics were compared before this contact, so it bears only on the size of
    // boostedTables.
    booster.OnTriggerEnter(Touch("Player"));
    EXPECT_EQ(booster.boostedTables.size(), 1u) << "only tables count";
}

TEST_F(TrackPiecesTest, AHandHoldsOneTableNeverTheConstantOneAndLetsGoOnlyWhenFull) {
    auto tables = Stack(2);
    // The throw area must exist before the hand's first frame, since a hand that finds none then
    // grabs nothing from there on.
    Touch("ThrowArea", {10, 0, 0});
    engine::SceneObject& pivot = w.Place("templates/pieces/hand.json", {2, 0, 30});
    // The component sits below the template's root, so it is looked up among the children of the
    // pivot.
    auto& hand = *pivot.GetComponentInChildren<SpinningHandGrabber>();
    w.Frames(1);
    engine::Collider& area = Touch("ThrowArea", {10, 0, 0});
    hand.OnTriggerEnter(area);  // empty: nothing to throw
    EXPECT_FALSE(hand.isFull);
    hand.OnTriggerEnter(Box(*tables[0]));
    EXPECT_FALSE(hand.isFull) << "the constant table is never taken";
    hand.OnTriggerEnter(Box(*tables[2]));
    // This table is still on the stack and could be taken, so only the hand being full turns it
    // away.
    hand.OnTriggerEnter(Box(*tables[1]));
    EXPECT_EQ(hand.currentlyHeldTable.Get(), tables[2]) << "one table at a time";
    // The grabbed table has left the stack: three entries became two, the constant table and table
    // 1.
    EXPECT_EQ(w.stack->frontStack.size(), 2u);
    EXPECT_EQ(tables[1]->followTransform.Get(), &tables[0]->transform());
    hand.OnTriggerEnter(area);
    EXPECT_FALSE(hand.isFull);
    EXPECT_EQ(tables[2]->transform().parent(), nullptr) << "thrown off the hand";
    // Once it is no longer kinematic the body can be moved by physics, which the throw depends on.
    EXPECT_FALSE(tables[2]->GetComponent<engine::Rigidbody>()->isKinematic);
    // The reference turns false when its object is destroyed, which a plain pointer cannot show.
    // From here on tables[2] must not be dereferenced.
    engine::Ref<WorkTableObject> thrown = tables[2];
    // Covers the 0.5 s wait after the throw and the dissolving that follows it.
    w.Seconds(1.1);
    EXPECT_FALSE(thrown) << "dissolved 0.5 s after the throw";
}

TEST_F(TrackPiecesTest, AHandWithNoThrowAreaSaysSoAndGrabsNothing) {
    auto tables = Stack(1);
    engine::SceneObject& pivot = w.Place("templates/pieces/hand.json", {2, 0, 30});
    auto& hand = *pivot.GetComponentInChildren<SpinningHandGrabber>();
    // The missing throw area is reported when the hand starts, so a frame must run before the log
    // is read.
    w.Frames(1);
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              std::vector<std::string>{"SpinningHandGrabber on 'Hand': no object is tagged "
                                       "\"ThrowArea\", so a grabbed table would never be let go; "
                                       "the hand grabs nothing"});
    hand.OnTriggerEnter(Box(*tables[1]));
    EXPECT_FALSE(hand.isFull);
    // The offered table is still stacked beside the constant one, so the refusal costs the player
    // nothing.
    EXPECT_EQ(w.stack->frontStack.size(), 2u);
}

// The push is along the spring's own right axis: a spring turned round mirrors the sideways push
// and the spin. It is turned once, whatever touched the spring first (the constant table is only
// passed over), so a second touch does not turn it back.
TEST(TrackSpringTest, ASpringThrowsTheFirstOtherTableAlongItsOwnRightOnce) {
    struct Case {
        const char* label;
        float yaw;
        engine::Vec3 push;
        float torque;
    };
    // Half a turn about the vertical axis sends right to left, so x goes from 300 to -300 and the
    // torque from 40 to -40, while the upward 600 and the 200 along the road stay as they are.
    for (const Case& c : {Case{"facing the road", 0, {300, 600, 200}, 40},
                          Case{"turned round", 180, {-300, 600, 200}, -40}}) {
        // Each case needs a fresh world, since the contacts use up a spring and take a table off
        // the stack.
        RoadWorld world;
        world.StartLevel();
        auto& a = world.Place<WorkTableObject>("templates/table.json", {0, 0, 5});
        auto& b = world.Place<WorkTableObject>("templates/table.json", {0, 0, 6});
        world.stack->CollisionHappened(a);
        world.stack->CollisionHappened(b);
        world.Frames(1);
        auto& spring = world.Place<SpringObstacle>("templates/pieces/spring.json", {0, 0, 30});
        spring.transform().SetRotation(engine::math::Euler(0, c.yaw, 0));
        world.Frames(1);
        // The constant table comes first on purpose: it must neither trigger the spring nor count
        // as the touch that turns its push round.
        spring.OnTriggerEnter(*world.stack->frontStack[0]->GetComponent<engine::Collider>());
        EXPECT_FALSE(spring._isTriggered) << c.label << ": the constant table passes";
        spring.OnTriggerEnter(*b.GetComponent<engine::Collider>());
        EXPECT_TRUE(spring._isTriggered) << c.label;
        // Turning a vector by a rotation leaves small rounding errors, so the difference is held
        // under a bound, not tested for equality.
        EXPECT_LT(engine::math::Magnitude(spring.tableForce - c.push), 1e-3f) << c.label;
        EXPECT_NEAR(spring.torqueForce, c.torque, 1e-3f) << c.label;
        // Table a is still stacked, so it would be thrown if the spring acted twice. Three entries
        // lost only b, which leaves two.
        spring.OnTriggerEnter(*a.GetComponent<engine::Collider>());
        EXPECT_EQ(world.stack->frontStack.size(), 2u) << c.label << ": one table, once";
        world.Frames(1);
        EXPECT_GT(spring._springModel->GetBlendShapeWeight(0), 0.0f) << c.label << ": compressing";
        // Taken while the spring still exists, so that its destruction can be seen after the wait;
        // 0.75 + 0.3 = 1.05 s fits in the 1.2 s below.
        engine::Ref<SpringObstacle> alive = &spring;
        world.Seconds(1.2);
        EXPECT_FALSE(alive) << c.label << ": 0.75 s bounce, 0.3 s shrink, gone";
    }
}

TEST_F(TrackPiecesTest, AnObstacleIsFeltAndStays) {
    auto& saw = w.Place<Obstacle>("templates/pieces/obstacle.json", {0, 0, 30});
    w.Frames(1);
    saw.GetDestroyed();
    EXPECT_EQ(w.Played(engine::HapticPreset::HeavyImpact), 1);
    // A removal might take effect only at the end of a frame, so one more runs before the obstacle
    // is asked whether it is alive.
    w.Frames(1);
    EXPECT_TRUE(saw.IsAlive());
}

// The first entry of the stack decides the lane (a free table lying in it does not): the other
// lane piece goes; a table is held on that side and the player is moved after the stack; the
// player entering first is held by its own contact.
TEST_F(TrackPiecesTest, TheFirstEntryIntoADividerDecidesTheLane) {
    auto tables = Stack(1);
    auto& divider = w.Place<BarricadeCollisionManager>("templates/pieces/divider.json", {0, 0, 30});
    // It lies at the x of the left lane but was never stacked, so its contact must not close
    // either side.
    WorkTableObject& free = Table({-0.8f, 0, 35});
    w.Frames(1);
    // The first argument is the lane that was entered and the second is what entered it; the lane
    // closed is the one not passed.
    divider.CloseOtherColliderAndClampMovement(*divider.rightBlock, Box(free));
    EXPECT_TRUE(divider.leftBlock->activeSelf()) << "a free table in a lane decides nothing";
    EXPECT_TRUE(divider.rightBlock->activeSelf());
    divider.CloseOtherColliderAndClampMovement(*divider.leftBlock, Box(*tables[1]));
    EXPECT_FALSE(divider.rightBlock->activeSelf());
    EXPECT_TRUE(divider.leftBlock->activeSelf());
    // Table and player are moved into the lane over time, so positions and limits are read only
    // after the slide has ended.
    w.Seconds(0.3);
    EXPECT_FLOAT_EQ(tables[1]->maxMoveRange, -0.8f) << "held left of -offsetFromCenter";
    EXPECT_FLOAT_EQ(tables[1]->transform().position().x, -0.8f) << "slid into the lane";
    // For a left lane only the right limit comes in, to 0.8; the left one keeps its full -1.5. The
    // value differs from the table's -0.8 because the player follows the stack here and did not
    // enter by itself.
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 0.8f) << "the player is held by midMovement";
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.5f);

    // The first divider has already lost a lane, so the player's own entry needs a fresh one.
    auto& other = w.Place<BarricadeCollisionManager>("templates/pieces/divider.json", {0, 0, 50});
    w.Frames(1);
    // Clears the limits left by the first divider, so that the left limit checked below can only
    // come from this one.
    w.runner->ResetMovementConstraints();
    other.CloseOtherColliderAndClampMovement(*other.rightBlock,
                                             *w.playerObject->GetComponent<engine::Collider>());
    EXPECT_FALSE(other.leftBlock->activeSelf());
    w.Seconds(0.3);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), 0.8f) << "the player's own entry: +offsetFromCenter";
}

TEST_F(TrackPiecesTest, ADividerWithoutLanesSaysSoAndHoldsNothing) {
    auto tables = Stack(1);
    engine::SceneObject& lane = w.Object("Lane");
    // The manager is added in code with neither lane set, on the same object as the RoadCollider,
    // so the lane does find a manager and its contact is passed on.
    auto& divider = lane.AddComponent<BarricadeCollisionManager>();
    auto& box = lane.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    auto& road = lane.AddComponent<RoadCollider>();
    w.Frames(1);
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              (std::vector<std::string>{
                  "BarricadeCollisionManager on 'Lane': 'rightBlock' is not set: the divider has "
                  "no such lane",
                  "BarricadeCollisionManager on 'Lane': 'leftBlock' is not set: the divider has "
                  "no such lane"}));
    road.OnTriggerEnter(Box(*tables[1]));  // no crash, and the table is held on its side
    EXPECT_FLOAT_EQ(tables[1]->maxMoveRange, 0.0f);
    (void)divider;

    engine::SceneObject& stray = w.Object("Stray lane");
    auto& orphan = stray.AddComponent<RoadCollider>();
    orphan.OnTriggerEnter(Box(*tables[1]));
    // The same contact is repeated to show that the complaint is not written again for each table
    // entering the lane.
    orphan.OnTriggerEnter(Box(*tables[1]));
    const std::string said =
        "RoadCollider on 'Stray lane': there is no BarricadeCollisionManager on it or above it, so "
        "the lane holds nothing";
    // The log still holds the two errors about the unset blocks, so only lines equal to this
    // message are counted.
    int n = 0;
    for (const auto& l : w.Lines(engine::LogLevel::Error)) n += l == said;
    EXPECT_EQ(n, 1) << "said once";
}

// The layout of the pool's parts, with the default sizes and with others: the walls sit half a
// wall outside the basin, the side supports a whole wall.
TEST_F(TrackPiecesTest, APoolLaysItsPartsOutFromItsSizes) {
    using V = engine::Vec3;
    // The five sizes are copied to Width, Depth, Height, WallDepth and WallAddition in that order;
    // the vectors after them are the expected local positions.
    struct Case {
        float W, D, H, T, A;
        V wall0, wall2, right, back, bottom, hole;
    };
    // In the second case the side wall is at (3 + 0.25) / 2 = 1.625, the end wall at -(4 + 0.25) /
    // 2 = -2.125, the side support at 1.5 + 0.25 = 1.75 and the bottom at -(1.5 + 0.125) = -1.625.
    // The hole sits 0.2 above half depth, -0.75 + 0.2 = -0.55; that 0.2 is fixed, since the wall
    // here is 0.25 thick.
    for (const Case& c : {Case{1,
                               1,
                               1,
                               0.2f,
                               1,
                               {0.6f, -0.5f, 0},
                               {0, -0.5f, -0.6f},
                               {0.7f, 0.5f, 0},
                               {0, 0.5f, -0.6f},
                               {0, -1.1f, 0},
                               {0, -0.3f, 0}},
                          Case{3,
                               4,
                               1.5f,
                               0.25f,
                               0.5f,
                               {1.625f, -0.75f, 0},
                               {0, -0.75f, -2.125f},
                               {1.75f, 0.25f, 0},
                               {0, 0.25f, -2.125f},
                               {0, -1.625f, 0},
                               {0, -0.55f, 0}}}) {
        engine::SceneObject& o = w.Object("Pool");
        auto& pool = o.AddComponent<PoolController>();
        pool.Width = c.W;
        pool.Depth = c.D;
        pool.Height = c.H;
        pool.WallDepth = c.T;
        pool.WallAddition = c.A;
        // The pool has no parts yet, so this call both makes them and lays them out. The sizes
        // must be set before it.
        pool.OnBake();
        EXPECT_TRUE(engine::math::VecEqual(pool.Walls[0]->localPosition(), c.wall0));
        // The wall's length is on its own x axis and the quarter turn checked next lays it along
        // z, which is why Depth comes first in the scale of a side wall.
        EXPECT_TRUE(engine::math::VecEqual(pool.Walls[0]->localScale(), V(c.D, c.H, c.T)));
        EXPECT_NEAR(engine::math::ToEuler(pool.Walls[0]->localRotation()).y, 90.0f, 1e-3f);
        EXPECT_TRUE(
            engine::math::VecEqual(pool.Walls[1]->localPosition(), V(-c.wall0.x, c.wall0.y, 0)));
        EXPECT_TRUE(engine::math::VecEqual(pool.Walls[2]->localPosition(), c.wall2));
        EXPECT_TRUE(
            engine::math::VecEqual(pool.Walls[3]->localPosition(), V(0, c.wall2.y, -c.wall2.z)));
        EXPECT_TRUE(engine::math::VecEqual(pool.Walls[3]->localScale(), V(c.W, c.H, c.T)));
        EXPECT_TRUE(engine::math::VecEqual(pool.RightSupport->localPosition(), c.right));
        EXPECT_TRUE(
            engine::math::VecEqual(pool.LeftSupport->localPosition(), V(-c.right.x, c.right.y, 0)));
        // The side support is longer than the wall by one wall thickness, 4 + 0.25 = 4.25 in the
        // second case.
        EXPECT_TRUE(
            engine::math::VecEqual(pool.RightSupport->localScale(), V(c.T + c.D, c.A, c.T)));
        EXPECT_TRUE(engine::math::VecEqual(pool.BackSupport->localPosition(), c.back));
        EXPECT_TRUE(engine::math::VecEqual(pool.Bottom->localPosition(), c.bottom));
        EXPECT_TRUE(engine::math::VecEqual(pool.Bottom->localScale(), V(c.W, c.T, c.D)));
        EXPECT_TRUE(engine::math::VecEqual(pool.HoleMesh->localPosition(), c.hole));
        EXPECT_TRUE(engine::math::VecEqual(pool.HoleMesh->localScale(), V(c.W, c.H, c.D)));
        // The trigger is 0.1 smaller than the basin on each side, so 3 by 4 gives 2.8 by 3.8; its
        // height stays 1 whatever the sizes.
        EXPECT_TRUE(
            engine::math::VecEqual(pool.Trigger->localScale(), V(c.W - 0.2f, 1, c.D - 0.2f)));
    }
}

TEST_F(TrackPiecesTest, APoolWithoutFourWallsIsNotLaidOut) {
    engine::SceneObject& o = w.Object("Pool");
    auto& pool = o.AddComponent<PoolController>();
    // The first layout uses the default sizes, which puts wall 0 at (1 + 0.2) / 2 = 0.6, the value
    // that must still be there after the refused update.
    pool.OnBake();
    pool.Walls.pop_back();
    // A width of 5 would move wall 0 to 2.6, so a layout that ran in spite of the missing wall
    // could not go unnoticed.
    pool.Width = 5;
    pool.UpdateWalls();
    EXPECT_FLOAT_EQ(pool.Walls[0]->localPosition().x, 0.6f) << "left as it was";
    // The hole mesh is present and could be resized, yet it keeps its width of 1: the layout is
    // skipped whole, not just for the walls.
    EXPECT_FLOAT_EQ(pool.HoleMesh->localScale().x, 1.0f);
    std::vector<std::string> problems;
    // Problems are appended to the caller's list without the component's name, and in a fixed
    // order, as the exact comparison demands.
    pool.CheckData(problems);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "'Walls' holds 3 walls, not 4, so the pool is not laid out",
                            "'MaskToChange' selects no layer, so what falls in keeps its layer",
                            "'Tag' is empty, so the pool takes nothing in",
                            "the pool has no rigid body, so the contacts of its trigger never "
                            "reach it"}));
}

TEST_F(TrackPiecesTest, APoolMovesWhatFallsInToTheLayerOfItsMask) {
    struct Case {
        uint32_t mask;
        int layer;
    };
    // With several layers in the mask the highest one wins, so bits 14 and 3 give 14. Mask 1
    // selects layer 0, which is a real layer, while mask 0 selects none and leaves the table on
    // its layer 9.
    for (const Case& c :
         {Case{1u << 14, 14}, Case{(1u << 14) | (1u << 3), 14}, Case{1u, 0}, Case{0u, 9}}) {
        engine::SceneObject& o = w.Object("Pool");
        auto& pool = o.AddComponent<PoolController>();
        pool.Tag = "WorkTable";
        pool.MaskToChange = c.mask;
        auto& t = Table({0, 5, 0});
        auto& body = *t.GetComponent<engine::Rigidbody>();
        // A constraint is set beforehand so that its removal can be seen; otherwise None might
        // simply be the value the body started with.
        body.constraints = engine::RigidbodyConstraints::FreezeRotationX;
        pool.OnTriggerEnter(Box(t));
        EXPECT_EQ(t.sceneObject().layer(), c.layer) << c.mask;
        if (c.layer == 9) continue;  // no layer selected: left alone
        EXPECT_FALSE(body.useGravity);
        EXPECT_EQ(body.constraints, engine::RigidbodyConstraints::None);
        EXPECT_NE(t.transform().parent(), &pool.transform()) << "only after 0.1 s";
        // Passes the 0.1 s delay, after which the table is hung under the pool without changing
        // its world position.
        w.Seconds(0.15);
        EXPECT_EQ(t.transform().parent(), &pool.transform());
        EXPECT_FLOAT_EQ(t.transform().position().y, 5.0f) << "where it was";
    }
}

// The delayed move under the pool must belong to the life in which the object fell in, because a
// pooled object can be back in use elsewhere before the delay is over.
TEST_F(TrackPiecesTest, APoolKeepsOnlyTheLifeOfAPooledObjectThatFellIn) {
    engine::SceneObject& o = w.Object("Pool");
    auto& pool = o.AddComponent<PoolController>();
    pool.Tag = "WorkTable";
    pool.MaskToChange = 1u << 14;
    const engine::Template table = w.Load("templates/table.json");
    engine::SceneObject* fell =
        engine::Pool::Spawn(table, {0, 5, 0}, engine::math::Identity(), &w.level->transform());
    ASSERT_NE(fell, nullptr);
    pool.OnTriggerEnter(*fell->GetComponent<engine::Collider>());
    // The object goes back before the 0.1 s are up, so the move started by the contact is still
    // pending when it is spawned again.
    engine::Pool::Despawn(*fell);
    engine::SceneObject* again =
        engine::Pool::Spawn(table, {0, 0, 9}, engine::math::Identity(), &w.level->transform());
    // The test means something only if the very same object returns; with another one the pending
    // move could never reach it.
    ASSERT_EQ(again, fell) << "the pool hands the same object out again";
    w.Seconds(0.15);
    // The parent given at the second spawn is kept, even though the delay of the first life has
    // passed by now.
    EXPECT_EQ(again->transform().parent(), &w.level->transform()) << "its new life stays put";
}

TEST_F(TrackPiecesTest, AModelHolderGivesItsModelOnceAndADoorWithoutOneLeavesTheModel) {
    w.StartLevel();
    auto& holder = w.Place<LevelEndCOllider>("templates/pieces/model_holder.json", {0, 0, 30});
    // Kept from before the hand-over, so that later checks compare with the same object whatever
    // the holder does with its own reference.
    engine::SceneObject* trophy = holder.carriedModel.Get();
    EXPECT_EQ(holder.ReturnModelObject(), trophy);
    // Giving the model switches the holder's collider off, so physics does not report a further
    // touch of it.
    EXPECT_FALSE(holder.GetComponent<engine::Collider>()->enabled());
    // The contact is handed over directly, so the disabled collider does not stop it, and the
    // player ends up with the same model.
    w.player->OnTriggerEnter(*holder.GetComponent<engine::Collider>());
    EXPECT_EQ(w.player->currentlyHeldObject.Get(), trophy);
    // The door has the tag but no LevelEndCOllider, so the player must cope with finding none and
    // keep what it holds.
    w.player->OnTriggerEnter(Touch("LevelEndDoor"));
    EXPECT_EQ(w.player->currentlyHeldObject.Get(), trophy) << "a bare door has nothing to swap";
    EXPECT_EQ(trophy->transform().parent(), &w.playerObject->transform());
}

}  // namespace
