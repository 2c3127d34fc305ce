/*
 * Checks the glass that collects coins: how a dropped coin raises its value, when it is kept as an
 * object, and how the objects shown part from the coins dropped once there are many. Coins from a
 * shared pool go through CoinDropped, which updates the value, the coin list and, for a level
 * fanus, the level money. Born fills a new glass from a given value, while SetValueToZero and Kill
 * send the coins back to the pool. Illusion coins, emptying and shrinking take time, so those
 * tests must advance the world before they look.
 */
#include <gtest/gtest.h>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "game/player/FanusHapticDetector.h"
#include "game/player/MoneyUpgrade.h"
#include "template/data/RemoteParameters.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

struct FanusTest : ::testing::Test {
    RoadWorld w{false};
    engine::Template coinTemplate = w.Load("templates/coin.json");
    // Placed through w, so it must be declared after it. The world owns the fanus, and the
    // reference is dead once Kill has finished.
    FanusController& fanus = w.Place<FanusController>("templates/fanus.json", {0, 0, 0});

    // A coin worth amount (tier 0 times its multiplier).
    Coin& CoinOf(int amount, int tier = 0) {
        Coin* c = engine::Pool::Spawn<Coin>(coinTemplate);
        // A coin's worth is its tier's value (1, 5 or 20) times its multiplier, so CoinOf(20) and
        // CoinOf(1, 2) are both worth 20.
        c->moneyUpgrade()->StartUpgrade(tier);
        c->coinValueMultiplier = amount;
        return *c;
    }
    int FanusMaxed() const {
        int n = 0;
        for (const auto& c : w.analytics.calls)
            n += c.call == "DesignEvent" && c.args["name"] == "fanus_maxed" ? 1 : 0;
        return n;
    }
};

// 90 + 10 meets the capacity of 100 without passing it, so the glass is full but nothing has
// overflowed. The 90 was set directly, so a level money of 100 shows that the manager is given the
// whole value and not the coin's 10.
TEST_F(FanusTest, ACoinThatFillsTheGlassExactlyIsKeptWithoutAReport) {
    fanus.currentValue = 90;
    Coin& c = CoinOf(10);
    fanus.CoinDropped(c);
    EXPECT_EQ(fanus.currentValue, 100);
    EXPECT_TRUE(fanus.IsFull());
    EXPECT_EQ(fanus.NumberOfSpawnedCoins(), 1);
    EXPECT_EQ(w.gameManager->LevelMoney(), 100);
    EXPECT_EQ(FanusMaxed(), 0);
}

// 90 + 20 would be 110. The value stops at 100, the coin does not join the list, and the event is
// sent once.
TEST_F(FanusTest, AnOverflowingCoinIsCappedReportedAndNotKept) {
    fanus.currentValue = 90;
    fanus.CoinDropped(CoinOf(20));
    EXPECT_EQ(fanus.currentValue, 100);
    EXPECT_EQ(fanus.NumberOfSpawnedCoins(), 0);
    EXPECT_EQ(w.gameManager->LevelMoney(), 100);
    EXPECT_EQ(FanusMaxed(), 1);
}

TEST_F(FanusTest, BelowTheThresholdEveryCoinIsOneObjectAndTheLevelMoneyFollows) {
    // Ten coins over three tiers give four of tier 0 and three each of tiers 1 and 2: 4 + 15 + 60
    // = 79, still under the capacity of 100.
    for (int i = 0; i < 10; ++i) fanus.CoinDropped(CoinOf(1, i % 3));
    EXPECT_EQ(fanus.NumberOfSpawnedCoins(), 10);
    EXPECT_EQ(fanus.numberOfVirtualCoins(), 10);
    EXPECT_EQ(fanus.currentValue, 4 * 1 + 3 * 5 + 3 * 20);
    EXPECT_EQ(w.gameManager->LevelMoney(), fanus.currentValue);
    EXPECT_EQ(fanus.GetCoinUpgrades(), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));
}

// Value capacity 1000, count capacity 100, threshold 40: forty coins of 20 make forty objects;
// the forty-first brings 820, so 42 illusion coins appear one every 0.2 s and the glass holds 83.
TEST_F(FanusTest, FromTheThresholdTheObjectCountFollowsTheValue) {
    fanus.ValueCapacity = 1000;
    fanus.NumberOfMoneyCapacity = 100;
    // These come to 800 in value, yet they are still one object each: the illusion coins start
    // with the next one.
    for (int i = 0; i < 40; ++i) fanus.CoinDropped(CoinOf(20));
    EXPECT_EQ(fanus.NumberOfSpawnedCoins(), 40);
    fanus.CoinDropped(CoinOf(20));
    EXPECT_EQ(fanus.currentValue, 820);
    EXPECT_EQ(fanus.NumberOfSpawnedCoins(), 42) << "the first illusion coin comes at once";
    // 41 dropped coins and the first illusion make 42. At one every 0.2 s, 4.0 s adds 20 more, and
    // the remaining 21 need 4.2 s, which the next wait covers.
    w.Seconds(4.0);
    EXPECT_EQ(fanus.NumberOfSpawnedCoins(), 62);
    w.Seconds(4.3);
    EXPECT_EQ(fanus.NumberOfSpawnedCoins(), 83);
    EXPECT_EQ(fanus.numberOfVirtualCoins(), 83);
    Coin& illusion = *fanus.Coins().back();
    EXPECT_EQ(illusion.ownerFanus.Get(), &fanus);
    EXPECT_EQ(illusion.transform().parent(), fanus.illusionSpawnPosition.Get());
    EXPECT_NEAR(illusion.transform().localScale().x, 0.75f, 1e-6f) << "the glass scale";
}

// The number shown is the value's share of the capacity times the count capacity, but at least 40.
// 1000 of 3000 times 150 is 50; 100 of 3000 would give 5 and is raised to 40. The value itself
// stays exact in both cases.
TEST_F(FanusTest, ABornFanusShowsItsPredecessorsValue) {
    struct Case {
        int value;
        int shown;
    };
    for (const Case& c : {Case{1000, 50}, Case{100, 40}}) {
        auto& born = w.Place<FanusController>("templates/fanus.json", {5, 0, 0});
        born.ValueCapacity = 3000;
        born.NumberOfMoneyCapacity = 150;
        born.Born(c.value, {2});
        // Long enough for the glass to have grown to full scale and for its coins to be there.
        w.Seconds(0.25);
        EXPECT_EQ(born.currentValue, c.value);
        EXPECT_EQ(born.NumberOfSpawnedCoins(), c.shown);
        EXPECT_EQ(born.Coins().front()->moneyUpgrade()->currentUpgrade, 2);
        EXPECT_TRUE(engine::math::VecEqual(born.visualParent->localScale(), {1, 1, 1}));
        // Both cases place their fanus at the same spot, so the first has to go before the second
        // comes.
        w.engine.DestroyImmediate(born.sceneObject());
    }
}

TEST_F(FanusTest, ABornFanusWithoutTiersDrawsTheLowest) {
    fanus.ValueCapacity = 100;
    fanus.Born(50, {});
    w.Seconds(0.25);
    // Stops the test here on a wrong count, since the loop below would pass on an empty list.
    ASSERT_EQ(fanus.NumberOfSpawnedCoins(), 40);
    for (const auto& c : fanus.Coins()) EXPECT_EQ(c->moneyUpgrade()->currentUpgrade, 0);
}

// The value drops to 0 at once, but the coins go one by one: the first within the call itself,
// then one a frame. That is why the loop checks the pool before it runs each frame, finding 1, 2,
// 3, 4 and 5.
TEST_F(FanusTest, EmptyingDestroysOneCoinAfterAnother) {
    for (int i = 0; i < 5; ++i) fanus.CoinDropped(CoinOf(1));
    fanus.SetValueToZero();
    EXPECT_EQ(fanus.currentValue, 0);
    int despawned = 0;
    for (int frame = 0; frame < 5; ++frame) {
        despawned = engine::Pool::PooledCount(coinTemplate);
        EXPECT_EQ(despawned, frame + 1);
        w.Frames(1);
    }
    EXPECT_EQ(fanus.NumberOfSpawnedCoins(), 0);
    EXPECT_EQ(fanus.numberOfVirtualCoins(), 5) << "left as it was";
}

TEST_F(FanusTest, ADisplayFanusNeverTouchesTheLevelMoney) {
    fanus.levelFanus = false;
    w.gameManager->SetLevelMoney(7);
    fanus.CoinDropped(CoinOf(30));
    // This one overflows the glass, so both the normal and the capped path are shown to leave the
    // 7 alone.
    fanus.CoinDropped(CoinOf(300));
    EXPECT_EQ(w.gameManager->LevelMoney(), 7);
}

// The coins return to the pool within the call. The glass then shrinks for longer than 0.1 s, and
// by 0.25 s the callback has run and the object is gone. Without a visual parent there is nothing
// to shrink, so the callback never runs, and a caller must not count on it.
TEST_F(FanusTest, KillShrinksThenRunsTheCallbackAndNeedsAVisualParent) {
    for (int i = 0; i < 3; ++i) fanus.CoinDropped(CoinOf(1));
    bool called = false;
    // The Ref turns false when its object is destroyed, which the plain reference fanus cannot
    // show.
    engine::Ref<engine::SceneObject> obj = &fanus.sceneObject();
    fanus.Kill([&] { called = true; });
    EXPECT_EQ(engine::Pool::PooledCount(coinTemplate), 3);
    w.Seconds(0.1);
    EXPECT_FALSE(called);
    w.Seconds(0.15);
    EXPECT_TRUE(called);
    EXPECT_FALSE(obj);

    auto& broken = w.Place<FanusController>("templates/fanus.json", {});
    broken.visualParent.Reset();
    called = false;
    broken.Kill([&] { called = true; });
    w.Seconds(0.3);
    EXPECT_FALSE(called);
    EXPECT_EQ(
        w.Lines(engine::LogLevel::Error),
        (std::vector<std::string>{
            "There is no visual parent assinged",
            "FanusController on 'Fanus': the fanus has no visual parent to grow and shrink"}));
}

TEST_F(FanusTest, ACoinThatLeavesTheGlassIsPutBackUnlessTheLevelIsEnding) {
    Coin& coin = CoinOf(1);
    fanus.CoinDropped(coin);
    // The owner link is what lets a coin find the glass it belongs to; this test sets it by hand.
    coin.ownerFanus = &fanus;
    coin.transform().SetPosition({3, 0.5f, 1});
    w.Frames(2);
    const engine::Vec3 back = coin.transform().position() - fanus.illusionSpawnPosition->position();
    // Put back at the height of the illusion spawn point, within a circle of 0.1 around it, so x
    // and z are compared as squares and y exactly.
    EXPECT_LE(back.x * back.x + back.z * back.z, 0.1f * 0.1f + 1e-5f);
    EXPECT_FLOAT_EQ(back.y, 0.0f);
    w.level->LevelEndSequenceActive = true;
    coin.transform().SetPosition({3, 0.5f, 1});
    w.Frames(2);
    EXPECT_TRUE(engine::math::VecEqual(coin.transform().position(), {3, 0.5f, 1}));
}

// A caught coin that drops below the world's kill height (poured out of a tipped fanus off the
// track) stops there with its physics off and is still counted; put back above the glass, it is
// physical again.
TEST_F(FanusTest, ACoinFallenOutOfTheWorldStaysCountedUntilPutBack) {
    // Settings are replaced as a whole, so the current ones are copied and only the kill height
    // changes.
    engine::PhysicsSettings settings = w.engine.GetService<engine::PhysicsWorld>().settings();
    settings.killHeight = -5.0f;
    w.engine.GetService<engine::PhysicsWorld>().SetSettings(settings);
    Coin& coin = CoinOf(3);
    fanus.CoinDropped(coin);
    coin.ownerFanus = &fanus;
    coin.ReleasePhysic();
    w.level->LevelEndSequenceActive = true;  // not put back: it falls
    // One unit above the kill height of -5 and clear of the glass, so the fall there is short.
    coin.transform().SetPosition({0, -4, 0});
    auto* body = coin.GetComponent<engine::Rigidbody>();
    w.Seconds(1.5);
    EXPECT_FALSE(body->enabled());
    EXPECT_GT(coin.transform().position().y, -6.0f) << "it stopped at the kill height";
    EXPECT_EQ(fanus.currentValue, 3);
    EXPECT_EQ(fanus.Coins().size(), 1u);
    EXPECT_TRUE(coin.isSpawned);
    w.level->LevelEndSequenceActive = false;
    // Still below the kill height. Putting the coin back has to clear its fallen state as well as
    // move it, or its body would stay off.
    coin.transform().SetPosition({3, -5.5f, 1});
    w.Frames(2);
    EXPECT_TRUE(body->enabled());
    EXPECT_FALSE(body->HasFallenOut());
    EXPECT_GT(coin.transform().position().y, -1.0f);
}

// Only a coin's contact counts: the stone goes first and adds nothing, so the single pulse comes
// from the coin.
TEST_F(FanusTest, CoinsHittingTheGlassAskForASoftHaptic) {
    auto& glass = *fanus.sceneObject().GetComponentInChildren<FanusHapticDetector>();
    EXPECT_NE(glass.GetComponent<engine::Rigidbody>(), nullptr) << "a body for the contacts";
    auto& params = w.Object("Params").AddComponent<TamselTemplate::Data::RemoteParameters>();
    w.Frames(1);
    Coin& coin = CoinOf(1);
    auto& stone = w.Object("Stone");
    engine::Collision hit;
    hit.collider = stone.AddComponent<engine::BoxCollider>();
    glass.OnCollisionEnter(hit);
    hit.collider = coin.GetComponent<engine::Collider>();
    glass.OnCollisionEnter(hit);
    EXPECT_EQ(w.Played(engine::HapticPreset::SoftImpact), 1);
    // Outlasts the haptics limiter, so the silence that follows comes from the switched-off
    // parameter and not from the limiter.
    w.Seconds(0.5);
    params.levelEndHaptic = false;
    glass.OnCollisionEnter(hit);
    EXPECT_EQ(w.Played(engine::HapticPreset::SoftImpact), 1);
}

}  // namespace
