/*
 * Plays a player object inside a small road world and checks what its money container (the fanus),
 * its coins and its runner do in answer. The fixture wires the player's money field and sounds,
 * then starts a level, so a test begins with the catalogue's first fanus in place. Money reaches
 * that fanus as coins or as a level total set on the game manager, and a total that reaches its
 * capacity starts a replacement that takes game time. Tests therefore step the world by seconds or
 * frames between an action and its check. Coins come from a shared pool, so several tests also
 * check that a coin carries nothing over from one use to the next.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <cmath>

#include "engine/input/TouchInputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/pool/Pool.h"
#include "engine/render/ParticleEffect.h"
#include "engine/tween/Tween.h"
#include "game/player/Coin.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/FanusController.h"
#include "game/player/MoneyUpgrade.h"
#include "game/track/WorkTableObject.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

// Members are built in the order they are declared, and the template and the money field both need
// the world, so `w` has to stay first.
struct PlayerTest : ::testing::Test {
    RoadWorld w;
    engine::Template coinTemplate = w.Load("templates/coin.json");
    engine::SceneObject& field = w.Object("MoneyField", w.playerObject);

    PlayerTest() {
        // The field and the clips are wired before StartLevel, because the start of a level
        // already resets the player and moves the field.
        w.player->moneyFieldObject = &field;
        // The order of the clips matters: the first is what a big amount plays, the other two are
        // the choices for a small one, as BigAmountsSoundAsPaper relies on.
        w.player->_audioClips = {RoadWorld::Clip("paper"), RoadWorld::Clip("coin1"),
                                 RoadWorld::Clip("coin2")};
        w.StartLevel();
    }
    FanusController& Fanus() const { return *w.player->fanusController; }
    // Takes a coin from the pool, sets its money tier and then its multiplier. The coin belongs to
    // the pool, so the reference may later stand for a coin that has been sent back or handed out
    // again.
    Coin& CoinOf(int multiplier, int tier = 0) {
        Coin* c = engine::Pool::Spawn<Coin>(coinTemplate);
        c->moneyUpgrade()->StartUpgrade(tier);
        c->coinValueMultiplier = multiplier;
        return *c;
    }
};

TEST_F(PlayerTest, EveryLevelStartsWithTheFirstFanusOfTheCatalogue) {
    ASSERT_TRUE(w.player->fanusController);
    EXPECT_EQ(Fanus().ValueCapacity, 20) << "the entry's capacities win over the template's";
    EXPECT_EQ(Fanus().NumberOfMoneyCapacity, 50);
    EXPECT_EQ(Fanus().transform().parent(), &w.playerObject->transform());
    EXPECT_TRUE(engine::math::VecEqual(Fanus().transform().localPosition(), {}));
    EXPECT_EQ(w.player->currentFanusLevel, 0);
    // Loading on top of a living fanus is refused with an error, and the capacity of 20 shows that
    // the first entry is still the one in place.
    w.player->LoadFanus(1);
    EXPECT_EQ(w.Lines(engine::LogLevel::Error), std::vector<std::string>{"There is active fanus"});
    EXPECT_EQ(Fanus().ValueCapacity, 20);
}

TEST_F(PlayerTest, ResetPlayerPutsEverythingBack) {
    // A Ref turns false once its object is destroyed, so keeping one to the old fanus lets the
    // test tell a new fanus from a reused one.
    engine::Ref<FanusController> first = w.player->fanusController;
    // From here to the field's deactivation, each value the reset has to restore is moved off its
    // default, so a forgotten one fails its own check below.
    w.playerObject->transform().SetPosition({1, 2, 30});
    w.player->isInEndGame = true;
    w.player->canFanusUpgrade = false;
    w.runner->SetMovementConstraints(0.85f, 0.85f);  // the level ended in a narrowed lane
    field.transform().SetLocalPosition({0, 3, 0});
    field.SetActive(false);
    w.game->WinGame();
    w.game->OnNewLevelLoaded.Invoke();
    // The reset is not instant: the field slides back to height 0 and the old fanus goes away over
    // time, and 0.3 seconds covers both.
    w.Seconds(0.3);
    EXPECT_FALSE(first);
    ASSERT_TRUE(w.player->fanusController);
    EXPECT_TRUE(engine::math::VecEqual(w.playerObject->transform().position(), {}));
    EXPECT_FALSE(w.player->isInEndGame);
    EXPECT_TRUE(w.player->canFanusUpgrade);
    EXPECT_TRUE(field.activeSelf());
    EXPECT_FLOAT_EQ(field.transform().localPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.5f) << "the whole road again";
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 1.5f);
}

TEST_F(PlayerTest, TheFanusIsReplacedWhenTheLevelMoneyReachesItsCapacity) {
    // The highest tier dropped in is 1, which is the bound for the coins the next fanus is born
    // with: the last loop of this test accepts tiers 0 and 1 and nothing above.
    for (int i = 0; i < 3; ++i) Fanus().CoinDropped(CoinOf(1, i % 2));  // tiers 0, 1, 0
    engine::Ref<FanusController> first = w.player->fanusController;
    // The capacity is 20, so 19 is the last total that keeps the fanus and 20 the first that
    // replaces it; the comparison includes equality.
    w.gameManager->SetLevelMoney(19);
    EXPECT_EQ(w.player->fanusController, first) << "one less starts nothing";
    w.gameManager->SetLevelMoney(20);
    EXPECT_FALSE(w.player->fanusController) << "none until the old one has shrunk";
    w.Seconds(0.25);
    ASSERT_TRUE(w.player->fanusController);
    EXPECT_FALSE(first);
    EXPECT_EQ(w.player->currentFanusLevel, 1);
    FanusController& next = Fanus();
    EXPECT_EQ(next.ValueCapacity, 60);
    // The level total carries over as the new fanus's value, so it starts at 20 of its 60 and not
    // at zero.
    EXPECT_EQ(next.currentValue, 20);
    // The born coins appear over several frames, so they are counted a quarter of a second after
    // the new fanus is there.
    w.Seconds(0.25);
    EXPECT_EQ(next.NumberOfSpawnedCoins(), 40) << "born with the old value: the threshold";
    for (const auto& c : next.Coins()) EXPECT_LE(c->moneyUpgrade()->currentUpgrade, 1);
}

// The coins a new fanus is born with grow in and drop into its glass while the runner runs on, and
// they stay in it even when the level ends just then, as nothing puts back a coin that has left its
// glass from then on.
TEST_F(PlayerTest, ANewFanusKeepsItsCoinsInItsGlassWhileTheRunnerRuns) {
    w.Seconds(0.5);
    // The starting z is kept to prove later that the runner really moved. About 1.5 seconds pass
    // until that check, which asks for more than 3 units; with a standing runner the test would
    // show nothing about coins being carried along.
    const float z = w.playerObject->transform().position().z;
    w.gameManager->SetLevelMoney(20);
    w.Seconds(0.25 + 0.05);  // the old one shrinks; the new one grows
    ASSERT_TRUE(w.player->fanusController);
    FanusController& next = Fanus();
    w.Seconds(0.2);
    ASSERT_EQ(next.NumberOfSpawnedCoins(), 40) << "born with the old value: the threshold";
    // Set at the moment all 40 coins exist and before they have settled, which is the hardest
    // case: from here on a coin that slips out stays out and is missing from the count.
    w.level->LevelEndSequenceActive = true;
    w.Seconds(1.0);
    EXPECT_GT(w.playerObject->transform().position().z, z + 3.0f) << "the runner runs";
    const auto* glass = next.GetComponentsInChildren<engine::MeshCollider>().front();
    int inside = 0;
    for (const auto& c : next.Coins()) {
        // The position is taken into the glass's own space, so the test is a plain upright
        // cylinder however far the glass has travelled: distance from the axis below the radius,
        // height between the floor and the rim. The 0.05 below zero allows for a coin sinking
        // slightly into the floor.
        const engine::Vec3 q = glass->transform().InverseTransformPoint(c->transform().position());
        inside += std::hypot(q.x, q.z) < glass->radius && q.y > -0.05f && q.y < glass->height;
    }
    EXPECT_EQ(inside, next.NumberOfSpawnedCoins());
}

TEST_F(PlayerTest, AfterTheLastEntryAFullFanusStays) {
    // Level 2 is the last entry of the catalogue, so a total of 25 against a capacity of 20 finds
    // no successor; the player warns and keeps the fanus it has.
    w.player->currentFanusLevel = 2;
    w.gameManager->SetLevelMoney(25);
    EXPECT_EQ(w.Warnings(), std::vector<std::string>{"No more fanus left!"});
    EXPECT_TRUE(w.player->fanusController);
    w.player->canFanusUpgrade = false;
    // Back at level 0 a next entry exists again, so at a total of 30 the switched-off flag is the
    // one thing that holds the replacement back.
    w.player->currentFanusLevel = 0;
    w.gameManager->SetLevelMoney(30);
    EXPECT_TRUE(w.player->fanusController) << "replacement switched off";
}

TEST_F(PlayerTest, LevelMoneyWithoutAFanusDoesNothing) {
    w.gameManager->SetLevelMoney(20);
    EXPECT_FALSE(w.player->fanusController);
    // A total of 100 would also fill the second fanus, whose capacity is 60, but it arrives while
    // there is no fanus to compare it with. The level ends at 1, so the change neither starts a
    // second replacement nor is caught up on later.
    w.gameManager->SetLevelMoney(100);  // while the first is shrinking
    w.Seconds(0.5);
    EXPECT_EQ(w.player->currentFanusLevel, 1);
}

// Three coins are on their way when the fanus is replaced, and each meets a different fate: one is
// still flying, one is already back in the pool, one has been pooled and given to a new owner. The
// first alone may move on to the new fanus.
TEST_F(PlayerTest, CoinsInFlightDuringAReplacementLandInTheNewFanus) {
    Coin& flying = CoinOf(1);
    Fanus().AddCoinToIncomingStack(flying);
    // The coin hangs under the old fanus's jump point, so it would be destroyed along with that
    // fanus if the replacement did not detach it first.
    flying.transform().SetParent(Fanus().jumpPosition.Get(), true);
    Coin& pooled = CoinOf(1);
    Fanus().AddCoinToIncomingStack(pooled);
    Coin& retaken = CoinOf(1);
    Fanus().AddCoinToIncomingStack(retaken);
    pooled.Destroy();  // purged while the old fanus shrinks
    w.gameManager->SetLevelMoney(20);
    EXPECT_EQ(flying.transform().parent(), nullptr) << "left where it is meanwhile";
    // Counted into the old glass and sent back with it, then taken out again by a pile.
    retaken.Destroy();
    engine::SceneObject& pile = w.Object("Pile");
    // The test needs this very coin back under a new owner. It went to the pool after `pooled`
    // did, and the assertion stops the test if the pool hands out another.
    ASSERT_EQ(engine::Pool::Spawn<Coin>(coinTemplate, &pile.transform()), &retaken);
    w.Seconds(0.25);
    FanusController& next = Fanus();
    ASSERT_EQ(next.incomingCoins().size(), 1u);
    EXPECT_EQ(next.incomingCoins()[0].Get(), &flying);
    EXPECT_EQ(flying.transform().parent(), next.jumpPosition.Get());
    EXPECT_EQ(flying.ownerFanus.Get(), &next);
    EXPECT_FALSE(pooled.sceneObject().activeSelf()) << "a pooled coin stays in the pool";
    EXPECT_EQ(retaken.transform().parent(), &pile.transform()) << "the pile's coin is its own";
    EXPECT_FALSE(retaken.ownerFanus);
}

// Everything of a coin that play changes and the next trip out of the pool would show: flags,
// tier and its visual, body and colliders, layer, placement of the root and its visuals, tweens.
std::string StateOf(Coin& c) {
    // Vectors and rotations are written with four decimals, so differences too small to matter do
    // not make two states unequal.
    const auto v3 = [](engine::Vec3 v) {
        return fmt::format("({:.4f} {:.4f} {:.4f})", v.x, v.y, v.z);
    };
    const auto q = [](engine::Quat r) {
        return fmt::format("({:.4f} {:.4f} {:.4f} {:.4f})", r.w, r.x, r.y, r.z);
    };
    engine::Transform& t = c.transform();
    // References are reduced to set or not set, since a reused coin and a fresh copy are compared
    // by whether they belong to something. Joining it all into one text lets a single comparison
    // cover every value and show which one differs.
    std::string s = fmt::format(
        "first {} jumping {} flying {} last {} pile {} owner {} table {} thrown {} follow {} "
        "multiplier {} spawned {} counted {} hop {}\n",
        c.isFirst, c.isJumping, c.isFlying, c.isLast, bool(c.coinManager), bool(c.ownerFanus),
        bool(c.currentTable), c._throwed, c.followScaleHeight, c.coinValueMultiplier, c.isSpawned,
        c.counted, c.jumpDuration);
    MoneyUpgrade& tier = *c.moneyUpgrade();
    s += fmt::format("tier {} shown", tier.currentUpgrade);
    for (const auto& path : tier.upgradePaths) s += fmt::format(" {}", path->activeSelf());
    auto& body = *c.GetComponent<engine::Rigidbody>();
    s += fmt::format(
        "\nbody on {} kinematic {} gravity {} constraints {} sweep {} velocity {} spin {} "
        "colliders",
        body.enabled(), body.isKinematic, body.useGravity, static_cast<int>(body.constraints),
        static_cast<int>(body.collisionDetectionMode), v3(body.velocity()),
        v3(body.angularVelocity()));
    for (auto* col : c.sceneObject().GetComponents<engine::Collider>())
        s += fmt::format(" {}", col->enabled());
    s += fmt::format("\nlayer {} active {} parent {} at {} {} scale {} tweening {}\n",
                     c.sceneObject().layer(), c.sceneObject().activeSelf(), t.parent() != nullptr,
                     v3(t.localPosition()), q(t.localRotation()), v3(t.localScale()),
                     engine::tween::IsTweening(t));
    for (engine::Transform* child : t.children())
        s += fmt::format("visual {} {} {}\n", v3(child->localPosition()), q(child->localRotation()),
                         v3(child->localScale()));
    return s;
}

// A coin comes out of the pool again as the coin a fresh copy is, whichever way it went back and
// whatever its last trip did to it; and it moves under physics as a fresh one does.
TEST_F(PlayerTest, ACoinBackFromThePoolIsAFreshCoin) {
    enum class Back { Destroyed, Despawned, CountedIntoAFullFanus };
    for (Back back : {Back::Destroyed, Back::Despawned, Back::CountedIntoAFullFanus}) {
        SCOPED_TRACE(static_cast<int>(back));
        // The yardstick is instantiated straight from the template and does not pass through the
        // pool, so it cannot share a fault that pooling would introduce.
        Coin& fresh = *engine::Instantiate(coinTemplate, nullptr)->GetComponent<Coin>();
        Coin& coin = *engine::Pool::Spawn<Coin>(coinTemplate);
        engine::SceneObject& holder = w.Object("Holder");
        if (back == Back::CountedIntoAFullFanus) {
            // The landing counts the coin, which fills the fanus: its replacement takes the coin
            // back into the pool before the landing has thrown it into the glass.
            coin.moneyUpgrade()->UpgradeMaterial();
            // The value is set 5 short of the capacity, 15 of 20 for the first fanus, so that the
            // landing of this one upgraded coin fills it.
            Fanus().currentValue = Fanus().ValueCapacity - 5;
            coin.JumpToPlayer();
            // Waits frame by frame until the coin is back in the pool. The limit of 60 frames
            // turns a coin that never returns into a failed assertion instead of an endless loop.
            for (int i = 0; i < 60 && coin.isSpawned; ++i) w.Frames(1);
            ASSERT_FALSE(coin.isSpawned) << "counted and sent back";
        } else {
            coin.isFirst = coin.isLast = coin.followScaleHeight = true;
            coin.IncreaseCoinMultiplier();
            coin.jumpDuration = 1.0f;
            coin.moneyUpgrade()->UpgradeMaterial();
            coin.transform().SetParent(&holder.transform(), false);
            coin.transform().SetRotation(engine::math::Euler(30, 60, 0));
            coin.SetRotationsToZero();       // as a pile straightens its column
            coin.sceneObject().SetLayer(3);  // as a pool of the track takes what falls in
            auto& body = *coin.GetComponent<engine::Rigidbody>();
            body.useGravity = false;
            body.constraints = engine::RigidbodyConstraints::FreezeRotationX;
            body.collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
            coin.ThrowCoinToAir({0, 500, 0});
            body.SetAngularVelocity({1, 2, 3});
            // The scaling takes a second and the coin goes back at once, so the tween is still
            // running then. If it lived on, it would go on resizing the coin during its next use.
            engine::tween::Scale(coin.transform(), engine::Vec3(2.0f), 1.0f);
            if (back == Back::Destroyed) {
                coin.Destroy();
            } else {
                engine::Pool::Despawn(coin);  // as a subtracting table takes its coins
            }
        }
        Coin* again = engine::Pool::Spawn<Coin>(coinTemplate);
        // If the pool gave out a different coin, the comparison below would pass without having
        // tested the reset at all, hence an assertion that stops here.
        ASSERT_EQ(again, &coin) << "the pool gives the same coin back";
        EXPECT_EQ(StateOf(*again), StateOf(fresh));

        // The two coins start at the same height but 6 units apart, so they fall alike without
        // touching. Equal velocities after three frames then show that neither the throw nor the
        // spin has left a force waiting in the body.
        fresh.transform().SetPosition({3, 5, 0});
        again->transform().SetPosition({-3, 5, 0});
        fresh.ReleasePhysic();
        again->ReleasePhysic();
        w.Frames(3);
        const engine::Vec3 a = again->GetComponent<engine::Rigidbody>()->velocity();
        const engine::Vec3 b = fresh.GetComponent<engine::Rigidbody>()->velocity();
        EXPECT_TRUE(engine::math::VecEqual(a, b)) << "no motion kept from its last trip: " << a.y;
        EXPECT_LT(a.y, 0.0f) << "falls";
        again->Destroy();
        fresh.Destroy();
    }
}

TEST_F(PlayerTest, EveryEarnedCoinGivesFeedbackAndIsCounted) {
    auto& particle = w.Object("Sparkle").AddComponent<engine::ParticleEffect>();
    // With playOnAwake off, a playing effect can be put down to EarnMoney.
    particle.playOnAwake = false;
    w.player->moneyEarnParticle = &particle;
    w.Seconds(0.3);  // the reset's move of the field is over
    w.player->EarnMoney(CoinOf(1));
    EXPECT_TRUE(w.player->isMoneyCounterPunching);
    EXPECT_TRUE(engine::tween::IsTweening(field.transform()));
    w.player->EarnMoney(CoinOf(1));  // during the punch: no second punch
    // Kill returns how many tweens it stopped. One after two coins means that the second coin
    // added no punch on top of the first, while both were still counted and heard.
    EXPECT_EQ(engine::tween::Kill(field.transform()), 1);
    EXPECT_TRUE(particle.isPlaying());
    EXPECT_EQ(Fanus().currentValue, 2);
    // Either coin clip may be picked for a coin, so the plays of both are added up.
    EXPECT_EQ(w.Sounds("coin1") + w.Sounds("coin2"), 2);
}

TEST_F(PlayerTest, BigAmountsSoundAsPaper) {
    auto& coin = CoinOf(1);
    // The amounts sit on both sides of the limit: tier 0 is worth 49 and sounds as a coin, tier 1
    // is worth 50 and already sounds as paper.
    coin.moneyUpgrade()->moneyAmounts = {49, 50, 50};
    w.player->EarnMoney(coin);
    EXPECT_EQ(w.Sounds("coin1") + w.Sounds("coin2"), 1);
    coin.moneyUpgrade()->StartUpgrade(1);
    w.player->EarnMoney(coin);
    EXPECT_EQ(w.Sounds("paper"), 1);
}

TEST_F(PlayerTest, WithoutAFanusFeedbackPlaysButNothingIsCounted) {
    // Money is counted by the fanus and not by the player, so with the fanus gone the level total
    // stays at 0 while the sound still plays.
    w.engine.DestroyImmediate(Fanus().sceneObject());
    w.player->EarnMoney(CoinOf(5));
    EXPECT_EQ(w.gameManager->LevelMoney(), 0);
    EXPECT_EQ(w.Sounds("coin1") + w.Sounds("coin2"), 1);
}

TEST_F(PlayerTest, AFingerDragSteersTheRunner) {
    auto* input = w.engine.GetService<engine::TouchInputSystem>().scripted();
    ASSERT_NE(input, nullptr);
    // Pressing and moving happen in separate frames, so that the second frame has an earlier
    // position to measure the drag from.
    input->Down(0, {200, 300});
    w.Frames(1);
    input->Move(0, {260, 300});
    w.Frames(1);
    // The drag is 60 pixels to the right, from 200 to 260, and the formula gives 60 * 0.8 / 60 =
    // 0.8 units to the side.
    EXPECT_NEAR(w.playerObject->transform().position().x, 60.0f * 0.8f / 60.0f, 1e-4f);
    input->Up(0, {260, 300});
    w.Frames(1);
}

TEST_F(PlayerTest, RoadDividersClampTheSidewaysRange) {
    w.playerObject->transform().SetPosition({-1, 0, 0});
    // The player stands at -1, on the wrong side of 0.25, and is first moved across. Clamping
    // before the move is done would make the limit itself jerk the player over.
    w.player->StackEnteredRoadDivider(true, 0.25f);
    w.Seconds(0.1);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.5f) << "set once the move is done";
    w.Seconds(0.15);
    EXPECT_FLOAT_EQ(w.playerObject->transform().position().x, 0.25f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), 0.25f);
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 1.5f);
    // From x = 0.25 no move is needed, so the limits change without a frame in between. The left
    // limit returns to the full -1.5 as the right one closes to 0.5: a new divider replaces the
    // earlier clamp and does not add to it.
    w.player->MidRoadSeperatorCollision(false, 0.5f, 0.4f);  // already on that side: at once
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.5f);
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 0.5f);
}

TEST_F(PlayerTest, AStaleTableContactChangesNothing) {
    auto& table = w.Place<WorkTableObject>("templates/table.json", {0, 0, 9});
    // The same contact is reported twice, first with the table not pickable and then pickable, so
    // the flag alone decides whether the front stack grows from 1 to 2.
    table.isPickable = false;
    w.Frames(1);
    w.player->OnTriggerEnter(*table.GetComponent<engine::Collider>());
    EXPECT_EQ(w.stack->frontStack.size(), 1u);
    table.isPickable = true;
    w.player->OnTriggerEnter(*table.GetComponent<engine::Collider>());
    EXPECT_EQ(w.stack->frontStack.size(), 2u);
    // A table that is taken up is also brought to the player's height.
    EXPECT_FLOAT_EQ(table.transform().position().y, w.playerObject->transform().position().y);
}

}  // namespace
