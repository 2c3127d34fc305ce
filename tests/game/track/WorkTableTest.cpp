/*
 * Places tables from one template in a test road world and checks how a table behaves from its
 * label to its removal. Most tests set the table's public fields or call one method, step the
 * world by frames or seconds, then read back position, range, flags or label text. Fields are
 * written directly, so a call that applies them has to follow before the result is read.
 * Following, lane locks, punches and the final shrink need stepped time; labels, model choice and
 * the pad fix take effect within the call.
 */
#include <gtest/gtest.h>

#include "bench/CountingNew.h"
#include "engine/pool/Pool.h"
#include "engine/text/Text3D.h"
#include "engine/tween/Tween.h"
#include "game/player/Coin.h"
#include "game/track/WorkTableObject.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;
using Op = WorkTableObject::mathSystem;

// Reads the first Text3D below the table without a null check, so the template has to contain one.
std::string Label(WorkTableObject& t) {
    return t.sceneObject().GetComponentInChildren<engine::Text3D>()->text;
}

TEST(WorkTableTest, LabelsShowTheOperationAndNumber) {
    RoadWorld w(false);
    auto& t = w.Place<WorkTableObject>("templates/table.json", {});
    struct Case {
        Op op;
        int number;
        bool up, down;
        const char* text;
    };
    // An Additive -2 keeps its own sign behind the plus, and the cast value 7 reads with a minus
    // just as Substract does. Either flag replaces the number, and Upgrade wins when both are set.
    for (const Case& c :
         {Case{Op::Additive, 12, false, false, "+12"}, Case{Op::Multiply, 2, false, false, "x2"},
          Case{Op::Substract, 5, false, false, "-5"}, Case{Op::Additive, -2, false, false, "+-2"},
          Case{static_cast<Op>(7), 4, false, false, "-4"},
          Case{Op::Multiply, 2, true, true, "Upgrade"},
          Case{Op::Multiply, 2, false, true, "Downgrade"}}) {
        // One table serves all cases, so every field is written each round; a flag left over would
        // hide the next number.
        t.mathOperation = c.op;
        t.mathNumber = c.number;
        t.isUpgrade = c.up;
        t.isDownGrade = c.down;
        t.UpdateTexts();
        EXPECT_EQ(Label(t), c.text);
    }
}

TEST(WorkTableTest, BoosterStepsTheNumberTowardsMoreMoney) {
    RoadWorld w(false);
    auto& t = w.Place<WorkTableObject>("templates/table.json", {});
    t.mathOperation = Op::Substract;
    t.mathNumber = 1;
    // A smaller loss is more money, so 1 goes down to 0 here while the factor below goes up from 2
    // to 3. The label is read without calling UpdateTexts, so the step has to refresh it.
    t.IncreaseTableNumber();
    EXPECT_EQ(Label(t), "-0");
    t.mathOperation = Op::Multiply;
    t.mathNumber = 2;
    t.IncreaseTableNumber();
    EXPECT_EQ(Label(t), "x3");
}

TEST(WorkTableTest, UpgradeTablesShowTheirOtherModel) {
    RoadWorld w(false);
    auto& t = w.Place<WorkTableObject>("templates/table.json", {});
    // Set before StartFunctions, which picks the model from it. jumpObject has to end up on the
    // shown model, since that is the one a landing punches.
    t.isUpgrade = true;
    t.StartFunctions();
    EXPECT_FALSE(t.UpgradePaths[0]->ActiveInHierarchy());
    EXPECT_TRUE(t.UpgradePaths[1]->ActiveInHierarchy());
    EXPECT_EQ(t.jumpObject, t.UpgradePaths[1]);
    EXPECT_EQ(Label(t), "Upgrade");
}

// The factor is taken once per frame, clamped to [0, 1], and x stays within the move range.
TEST(WorkTableTest, FollowingCoversAShareOfTheWayEachFrame) {
    RoadWorld w(false);
    auto& leader = w.Object("Leader");
    auto& t = w.Place<WorkTableObject>("templates/table.json", {});
    // 2 is the gap kept ahead of the leader in z, 0.5 the share covered per frame. With the leader
    // at (4, 1, 10) the goal is x 4, z 12: the first frame gives 2 and 6, the second 3 and 9. The
    // leader's height is not followed.
    t.SetFollowRules(&leader.transform(), 2.0f, 0.5f);
    EXPECT_FALSE(t.isPickable);
    EXPECT_TRUE(t.isPicked);
    leader.transform().SetPosition({4, 1, 10});
    w.Frames(1);
    EXPECT_TRUE(engine::math::VecEqual(t.transform().position(), {2, 0, 6}));
    w.Frames(1);
    EXPECT_TRUE(engine::math::VecEqual(t.transform().position(), {3, 0, 9}));
    t.lerpSpeed = 3.0f;
    leader.transform().SetPosition({9, 1, 20});
    w.Frames(1);
    EXPECT_TRUE(engine::math::VecEqual(t.transform().position(), {5, 0, 22})) << "snaps, x at 5";
    // Clamped to 0, so the table stays put although the leader has moved.
    t.lerpSpeed = -1.0f;
    leader.transform().SetPosition({0, 0, 0});
    w.Frames(3);
    EXPECT_TRUE(engine::math::VecEqual(t.transform().position(), {5, 0, 22}));
    EXPECT_EQ(t.ReturnNextTable(), nullptr) << "it follows no table";
}

TEST(WorkTableTest, SidewaysLockSlidesIntoTheLaneFirst) {
    RoadWorld w;
    w.Frames(1);
    auto& outside = w.Place<WorkTableObject>("templates/table.json", {1.0f, 0, 10});
    auto& inside = w.Place<WorkTableObject>("templates/table.json", {-1.0f, 0, 20});
    // False locks the upper bound and true the lower one. The table at x 1 lies beyond 0.2 and has
    // to slide for half a second first, while the one at -1 already fits.
    outside.LockObjectMovementRange(false, 0.2f, 0.5f);
    inside.LockObjectMovementRange(false, 0.2f, 0.5f);
    EXPECT_FLOAT_EQ(inside.maxMoveRange, 0.2f) << "already in the lane: at once";
    EXPECT_FLOAT_EQ(outside.maxMoveRange, 5.0f);
    w.Seconds(0.25);
    // The old bound holds until the slide ends, as x is clamped to the range.
    EXPECT_FLOAT_EQ(outside.maxMoveRange, 5.0f);
    w.Seconds(0.3);
    EXPECT_FLOAT_EQ(outside.transform().position().x, 0.2f);
    EXPECT_FLOAT_EQ(outside.maxMoveRange, 0.2f);
    outside.LockObjectMovementRange(true, 0.5f, 0.5f);
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(outside.minMoveRange, 0.5f);
    outside.RemoveMovementRangeLock();
    EXPECT_FLOAT_EQ(outside.minMoveRange, -1.5f) << "half the runner's band";
    EXPECT_FLOAT_EQ(outside.maxMoveRange, 1.5f);
}

TEST(WorkTableTest, PadFixEndsExactlyAtTheHeight) {
    RoadWorld w(false);
    auto& t = w.Place<WorkTableObject>("templates/table.json", {1, 0.37f, 2});
    // The height comes from the arguments, not from the 0.37 the table stands at: 0.5 + 1.25 =
    // 1.75 going up, 1.75 - 1.25 = 0.5 coming down.
    t.JumpPadPosFix(0.5f, 1.25f, true);
    EXPECT_TRUE(engine::math::VecEqual(t.transform().position(), {1, 1.75f, 2}));
    t.JumpPadPosFix(1.75f, 1.25f, false);
    EXPECT_TRUE(engine::math::VecEqual(t.transform().position(), {1, 0.5f, 2}));
}

TEST(WorkTableTest, TwoLandingsWithinOnePunchGiveOnePunch) {
    RoadWorld w(false);
    auto& t = w.Place<WorkTableObject>("templates/table.json", {});
    t.TriggerJumpAnimation();
    t.TriggerJumpAnimation();
    EXPECT_TRUE(t.isPunching);
    // Kill returns how many tweens it ended, so 1 shows that the second landing added none. The
    // flag is then cleared by hand, or the next trigger would be ignored.
    EXPECT_EQ(engine::tween::Kill(t.jumpObject->transform()), 1);
    t.isPunching = false;
    t.TriggerJumpAnimation();
    w.Seconds(0.2);
    EXPECT_FALSE(t.isPunching);
    EXPECT_TRUE(engine::math::VecEqual(t.jumpObject->transform().localPosition(), {}));
}

// A table in the stack carries a whole stream of coins; knocked off, it throws them all off
// through the room it has had since it was made, onto the level that made room for them as it
// was announced.
TEST(WorkTableTest, AKnockedOffTableThrowsAStreamOfCoinsOffWithoutAllocating) {
    RoadWorld w;
    w.StartLevel();
    auto& t = w.Place<WorkTableObject>("templates/table.json", {});
    const engine::Template coin = w.Load("templates/coin.json");
    engine::Pool::Prewarm(coin, 40);
    std::vector<Coin*> coins;
    for (int i = 0; i < 40; ++i)
        coins.push_back(engine::Pool::Spawn<Coin>(coin, t.workPlace.Get()));
    w.Frames(2);
    // Read after spawning and two frames, so that only what GetDestroyed allocates is counted.
    const size_t before = bench::gAllocations;
    t.GetDestroyed();
    EXPECT_EQ(bench::gAllocations - before, 0u);
    for (Coin* c : coins) EXPECT_NE(c->transform().parent(), t.workPlace.Get());
}

TEST(WorkTableTest, KnockedOffTablesStopTurnOffAndShrinkAway) {
    RoadWorld w(false);
    auto& leader = w.Object("Leader");
    auto& t = w.Place<WorkTableObject>("templates/table.json", {});
    // The Ref turns false once the object is destroyed, which makes the last check possible; t
    // itself must not be used by then.
    engine::Ref<engine::SceneObject> obj = &t.sceneObject();
    t.SetFollowRules(&leader.transform(), 1.0f, 1.0f);
    t.GetDestroyed();
    // Checked before any frame runs: following and collisions end within the call, while the
    // object lives on until it has shrunk.
    EXPECT_FALSE(t.followTransform);
    EXPECT_FALSE(t.GetComponent<engine::Collider>()->enabled());
    w.Seconds(0.3);
    EXPECT_GT(t.transform().localScale().x, 0.0f);
    w.Seconds(0.3);
    EXPECT_FALSE(obj);
}

}  // namespace
