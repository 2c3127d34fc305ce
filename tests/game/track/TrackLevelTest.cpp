// Stretches of road with one track piece each: the runner picks tables up and runs the stack into
// the piece through the physics world, and the outcome is checked on the stack and the player.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/Text3D.h"
#include "game/player/Coin.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/FanusController.h"
#include "game/player/VacuumController.h"
#include "game/track/BarricadeCollisionManager.h"
#include "game/track/DownPadScript.h"
#include "game/track/JumpPadScript.h"
#include "game/track/LevelEndCOllider.h"
#include "game/track/PoolController.h"
#include "game/track/SpinningHandGrabber.h"
#include "game/track/SpringObstacle.h"
#include "game/track/StackBooster.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

using Op = WorkTableObject::mathSystem;

// A started level with free tables on the centre line at the given distances.
struct Track {
    std::unique_ptr<RoadWorld> w = std::make_unique<RoadWorld>();
    std::vector<engine::Ref<WorkTableObject>> tables;

    explicit Track(std::initializer_list<float> tableZ) {
        w->StartLevel();
        for (float z : tableZ)
            tables.emplace_back(&w->Place<WorkTableObject>("templates/table.json", {0, 0, z}));
    }
    // A pile of coins on the centre line at z.
    CollectibleObjectScript& Pile(float z, int coins) {
        engine::Engine::CreationBatch batch(w->engine);
        auto& pile = w->Place<CollectibleObjectScript>("templates/pile.json", {0, 0, z});
        pile.startingStack = coins;
        return pile;
    }
    FanusController& Fanus() const { return *w->player->fanusController; }
    // What the coins in the glass are worth: each coin that reached the fanus once.
    int MoneyInTheGlass() const {
        int sum = 0;
        for (const auto& coin : Fanus().Coins()) sum += coin->Amount();
        return sum;
    }
    // Coins out of the pool that are neither in the glass nor on their way there.
    int LooseCoins() const {
        int n = 0;
        for (Coin* coin : w->engine.FindObjectsOfType<Coin>()) {
            if (!coin->isSpawned || coin->ownerFanus) continue;
            ++n;
        }
        return n;
    }
    std::vector<WorkTableObject*> Stack() const {
        std::vector<WorkTableObject*> out;
        for (const auto& t : w->stack->frontStack) out.push_back(t.Get());
        return out;
    }
    float PlayerY() const { return w->playerObject->transform().position().y; }
    float PlayerZ() const { return w->playerObject->transform().position().z; }
    // Runs until the player has passed z (at most 10 s).
    void RunPast(float z) {
        for (int i = 0; i < 600 && PlayerZ() < z; ++i) w->Frames(1);
    }
};

// Up a pad to a raised stretch and down again: every table and the player rise once, exactly by
// the pad's height, and the player's range is the pad's width less its margins until the drop.
TEST(TrackLevelTest, PadsRaiseAndLowerThePlayerAndEveryTable) {
    Track t({4, 6});
    RoadWorld& w = *t.w;
    auto& up = w.Place<JumpPadScript>("templates/pieces/jump_pad.json", {0, 0, 14});
    w.Place<DownPadScript>("templates/pieces/down_pad.json", {0, 1, 34});
    t.RunPast(16.0f);
    w.Seconds(0.6);
    ASSERT_EQ(w.stack->frontStack.size(), 3u);
    EXPECT_FALSE(up.isFirst);
    for (const auto& table : w.stack->frontStack)
        EXPECT_FLOAT_EQ(table->transform().position().y, 1.0f) << "raised once, exactly";
    EXPECT_FLOAT_EQ(t.PlayerY(), 1.0f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.0f) << "pad half-width 1.5 less the 0.5 margin";
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 1.0f);
    t.RunPast(36.0f);
    w.Seconds(0.6);
    for (const auto& table : w.stack->frontStack)
        EXPECT_FLOAT_EQ(table->transform().position().y, 0.0f) << "lowered by the drop";
    EXPECT_FLOAT_EQ(t.PlayerY(), 0.0f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.5f) << "the drop gives the full range back";
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 1.5f);
    EXPECT_GE(w.Played(engine::HapticPreset::RigidImpact), 1);
}

// Every table that passes the arch gains one, a subtraction table loses one, and each only once.
TEST(TrackLevelTest, ABoosterRaisesEveryTablesNumberOnce) {
    Track t({4, 6});
    RoadWorld& w = *t.w;
    t.tables[1]->mathOperation = Op::Substract;
    t.tables[1]->mathNumber = 3;
    auto& booster = w.Place<StackBooster>("templates/pieces/booster.json", {0, 0, 14});
    t.RunPast(17.0f);
    ASSERT_EQ(t.Stack().size(), 3u);
    WorkTableObject& constant = *t.Stack()[0];
    EXPECT_EQ(constant.mathNumber, 2);
    EXPECT_EQ(t.tables[0]->mathNumber, 4);
    EXPECT_EQ(t.tables[1]->mathNumber, 2) << "-3 to -2";
    EXPECT_EQ(t.tables[1]->GetComponentInChildren<engine::Text3D>()->text, "-2");
    EXPECT_EQ(booster.boostedTables.size(), 3u);
}

// A saw on the road: the two tables ahead of the constant table hit it and are dissolved with the
// coins they carry; the constant table passes, the stack closes up behind the player, and the
// level money is exactly what the coins that reached the fanus are worth.
TEST(TrackLevelTest, AnObstacleKnocksTablesOffWithTheirCoins) {
    Track t({4, 6});
    RoadWorld& w = *t.w;
    t.Pile(12, 6);
    w.Place("templates/pieces/obstacle.json", {0, 0, 17});
    t.RunPast(14.0f);
    w.Seconds(1.0);
    ASSERT_EQ(t.Stack().size(), 1u);
    EXPECT_TRUE(t.Stack()[0]->isPLayerConstantTable);
    EXPECT_EQ(t.Stack()[0]->followTransform.Get(), &w.playerObject->transform());
    EXPECT_FALSE(t.tables[0] || t.tables[1]) << "dissolved";
    w.Seconds(7.0);
    // Six coins, +3, +3 and +1 would make 13 with every table.
    EXPECT_GT(w.gameManager->LevelMoney(), 0);
    EXPECT_LT(w.gameManager->LevelMoney(), 13) << "coins went with the tables";
    EXPECT_EQ(w.gameManager->LevelMoney(), t.MoneyInTheGlass());
    EXPECT_EQ(t.LooseCoins(), 0) << "thrown coins are gone, none is stuck";
}

// A spring throws the first table it meets off the road with its coins and is gone; the table
// after it passes untouched.
TEST(TrackLevelTest, ASpringThrowsTheFirstTableWithItsCoins) {
    Track t({4, 6});
    RoadWorld& w = *t.w;
    t.Pile(11, 6);
    auto& spring = w.Place<SpringObstacle>("templates/pieces/spring.json", {0, 0, 15});
    engine::Ref<SpringObstacle> alive = &spring;
    t.RunPast(12.0f);
    w.Seconds(1.5);
    EXPECT_EQ(t.Stack(),
              (std::vector<WorkTableObject*>{w.stack->frontStack[0].Get(), t.tables[0].Get()}))
        << "the head table is thrown, the next one stays";
    EXPECT_EQ(t.tables[0]->followTransform.Get(), &w.stack->frontStack[0]->transform());
    EXPECT_FALSE(alive) << "the spring bounced and went";
    w.Seconds(7.0);
    EXPECT_GT(w.gameManager->LevelMoney(), 0);
    EXPECT_LT(w.gameManager->LevelMoney(), 13) << "coins went with the thrown table";
    EXPECT_EQ(w.gameManager->LevelMoney(), t.MoneyInTheGlass());
    EXPECT_EQ(t.LooseCoins(), 0);
}

// A hand swinging over the road takes one table out of the stack, carries it to the throw area at
// the end of its sweep and throws it; it never takes the constant table.
TEST(TrackLevelTest, AHandGrabsOneTableAndLetsGoAtTheThrowArea) {
    Track t({4, 6, 8});
    RoadWorld& w = *t.w;
    t.Pile(12, 4);
    engine::SceneObject& pivot = w.Place("templates/pieces/hand.json", {2.5f, 0, 20});
    auto& hand = *pivot.GetComponentInChildren<SpinningHandGrabber>();
    w.Place("templates/pieces/throw_area.json", {2.5f, 0.5f, 23});
    WorkTableObject* grabbed = nullptr;
    for (int i = 0; i < 600 && grabbed == nullptr; ++i) {
        w.Frames(1);
        grabbed = hand.currentlyHeldTable.Get();
    }
    ASSERT_NE(grabbed, nullptr);
    EXPECT_TRUE(hand.isFull);
    EXPECT_FALSE(grabbed->isPLayerConstantTable);
    EXPECT_EQ(grabbed->transform().parent(), &hand.transform()) << "rides with the hand";
    EXPECT_EQ(t.Stack().size(), 3u) << "one table out, the stack closed up";
    engine::Ref<WorkTableObject> thrown = grabbed;
    w.Seconds(3.5);  // a sweep each way at most, 1.5 s each, and the throw's 0.5 s
    EXPECT_FALSE(hand.isFull) << "let go at the throw area";
    EXPECT_FALSE(thrown) << "thrown and dissolved";
    EXPECT_EQ(t.Stack().size(), 3u) << "one hand, one table";
    w.Seconds(7.0);
    EXPECT_EQ(w.gameManager->LevelMoney(), t.MoneyInTheGlass());
    EXPECT_EQ(t.LooseCoins(), 0);
}

// Whatever takes a table carrying coins out of the middle of the stack (an obstacle, a spring, a
// hand that lets go at its throw area), the tables behind it close up on the one before it, and
// every coin is counted once: the level money is what the coins in the glass are worth.
TEST(TrackLevelTest, ATableTakenFromTheStreamIsClosedUpOnAndNoCoinIsCountedTwice) {
    for (const char* kind : {"obstacle", "spring", "hand"}) {
        Track t({4, 6, 8});
        RoadWorld& w = *t.w;
        t.Pile(12, 6);
        std::vector<WorkTableObject*> stack;
        for (int i = 0; i < 600 && stack.empty(); ++i) {
            w.Frames(1);
            if (t.Stack().size() == 4 && t.Stack()[2]->workPlace->childCount() > 0)
                stack = t.Stack();
        }
        ASSERT_FALSE(stack.empty()) << kind << ": no coin reached the middle table";
        WorkTableObject& middle = *stack[2];
        engine::Collider& table = *middle.GetComponent<engine::Collider>();
        if (std::string(kind) == "obstacle") {
            engine::SceneObject& saw = w.Object("Saw");
            saw.SetTag("Obstacle");
            middle.OnTriggerEnter(saw.AddComponent<engine::BoxCollider>());
        } else if (std::string(kind) == "spring") {
            w.Place<SpringObstacle>("templates/pieces/spring.json", {0, 0, 100})
                .OnTriggerEnter(table);
        } else {
            auto& hand = *w.Place("templates/pieces/hand.json", {5, 0, 100})
                              .GetComponentInChildren<SpinningHandGrabber>();
            engine::SceneObject& area = w.Place("templates/pieces/throw_area.json", {5, 0, 104});
            w.Frames(1);
            hand.OnTriggerEnter(table);
            ASSERT_EQ(hand.currentlyHeldTable.Get(), &middle) << kind;
            hand.OnTriggerEnter(*area.GetComponentInChildren<engine::Collider>());
        }
        EXPECT_EQ(t.Stack(), (std::vector<WorkTableObject*>{stack[0], stack[1], stack[3]})) << kind;
        EXPECT_EQ(stack[3]->followTransform.Get(), &stack[1]->transform()) << kind;
        EXPECT_EQ(stack[1]->followTransform.Get(), &stack[0]->transform()) << kind;
        EXPECT_EQ(stack[0]->followTransform.Get(), &w.playerObject->transform()) << kind;
        t.RunPast(30.0f);
        w.Seconds(7.0);
        // Six coins, +3 three times and +1 would make 16 with every table.
        EXPECT_GT(w.gameManager->LevelMoney(), 0) << kind;
        EXPECT_LT(w.gameManager->LevelMoney(), 16) << kind << ": coins went with the table";
        EXPECT_EQ(w.gameManager->LevelMoney(), t.MoneyInTheGlass()) << kind;
        EXPECT_EQ(t.LooseCoins(), 0) << kind;
    }
}

// A divider: the stack and the player are held in the lane the head table chose until the end.
TEST(TrackLevelTest, ADividerKeepsTheStackInItsLaneUntilItsEnd) {
    Track t({4, 6});
    RoadWorld& w = *t.w;
    auto& divider = w.Place<BarricadeCollisionManager>("templates/pieces/divider.json", {0, 0, 14});
    for (const auto& table : t.tables)
        table->transform().SetPosition({0.3f, 0, table->transform().position().z});
    t.RunPast(18.0f);
    EXPECT_FALSE(divider.leftBlock->activeSelf()) << "the right lane was chosen";
    for (WorkTableObject* table : t.Stack()) {
        EXPECT_FLOAT_EQ(table->minMoveRange, 0.8f);
        EXPECT_GE(table->transform().position().x, 0.8f - 1e-4f);
    }
    w.player->HandleInput(engine::Finger{});
    w.runner->FingerUpdate(-10000.0f);  // steer hard left
    w.Frames(2);
    EXPECT_GE(w.playerObject->transform().position().x, 0.8f - 1e-4f) << "held in the lane";
    t.RunPast(28.0f);
    for (WorkTableObject* table : t.Stack()) {
        EXPECT_FLOAT_EQ(table->minMoveRange, -1.5f) << "the end gives the road back";
    }
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.5f);
}

// A spring beside a pool: the table it throws falls into the basin, moves to the pool's layer,
// floats there without gravity and is kept under the pool.
TEST(TrackLevelTest, APoolTakesInTheTableASpringThrowsIntoIt) {
    Track t({4});
    RoadWorld& w = *t.w;
    auto& spring = w.Place<SpringObstacle>("templates/pieces/spring.json", {0, 0, 12});
    spring.tableForce = {100, 250, 0};
    spring.torqueForce = 0;
    auto& pool = w.Place<PoolController>("templates/pieces/pool.json", {2.5f, 0, 13});
    pool.OnBake();
    engine::Ref<WorkTableObject> table = t.tables[0];
    t.RunPast(10.0f);
    w.Seconds(1.6);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->sceneObject().layer(), 14);
    auto* body = table->GetComponent<engine::Rigidbody>();
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->constraints, engine::RigidbodyConstraints::None);
    EXPECT_EQ(table->transform().parent(), &pool.transform());
    EXPECT_TRUE(w.Lines(engine::LogLevel::Error).empty());
}

// Level-end doors hand their models to the player: the player takes each door's model on and
// leaves the one it carried behind.
TEST(TrackLevelTest, ThePlayerTakesTheModelOfEachLevelEndDoor) {
    Track t({});
    RoadWorld& w = *t.w;
    auto& first = w.Place<LevelEndCOllider>("templates/pieces/model_holder.json", {0, 0, 8});
    auto& second = w.Place<LevelEndCOllider>("templates/pieces/model_holder.json", {0, 0, 16});
    engine::SceneObject* trophy1 = first.carriedModel.Get();
    engine::SceneObject* trophy2 = second.carriedModel.Get();
    t.RunPast(9.0f);
    w.Seconds(0.6);
    EXPECT_EQ(w.player->currentlyHeldObject.Get(), trophy1);
    EXPECT_EQ(trophy1->transform().parent(), &w.playerObject->transform());
    EXPECT_NEAR(trophy1->transform().localPosition().z, 0.0f, 1e-4f) << "drawn in to the player";
    EXPECT_FALSE(first.GetComponent<engine::Collider>()->enabled()) << "handed over once";
    for (int i = 0; i < 600 && w.player->currentlyHeldObject.Get() != trophy2; ++i) w.Frames(1);
    const float droppedAt = trophy1->transform().position().z;
    w.Seconds(0.6);
    EXPECT_EQ(w.player->currentlyHeldObject.Get(), trophy2);
    EXPECT_EQ(trophy1->transform().parent(), &w.level->transform()) << "left behind";
    EXPECT_NEAR(trophy1->transform().position().z, droppedAt - 2.0f, 0.2f);
}

// Coin zones over the road: a vacuum beside it pulls the coins hopping along the stack away and
// despawns them uncounted, a thrower blows them off; the glass still holds exactly what is counted.
TEST(TrackLevelTest, CoinZonesTakeCoinsOutOfTheStreamAndNoneIsCountedTwice) {
    for (const char* zone :
         {"templates/pieces/vacuum.json", "templates/pieces/coin_thrower.json"}) {
        Track t({4, 6});
        RoadWorld& w = *t.w;
        t.Pile(11, 8);
        engine::SceneObject& z = w.Place(zone, {3.0f, 1.2f, 17});
        if (z.GetComponent<VacuumController>() == nullptr) z.transform().SetPosition({0, 0, 17});
        t.RunPast(30.0f);
        w.Seconds(7.0);
        EXPECT_GT(w.gameManager->LevelMoney(), 0) << zone;
        EXPECT_LT(w.gameManager->LevelMoney(), 8 + 3 + 3 + 1) << zone << ": coins were taken";
        EXPECT_EQ(w.gameManager->LevelMoney(), t.MoneyInTheGlass()) << zone;
        EXPECT_EQ(t.LooseCoins(), 0) << zone;
        if (auto* vacuum = z.GetComponent<VacuumController>()) {
            EXPECT_TRUE(vacuum->catchedMoneys.empty()) << "every pulled coin reached the origin";
        }
    }
}

}  // namespace
