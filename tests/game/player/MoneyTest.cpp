/*
 * Checks a coin's worth and look by tier, and the stack of coins that tables add to, multiply or
 * subtract from. The tier tests place one coin alone, while the pile tests share a fixture that
 * builds a pile and the tables handed to it. They meet in moneyStacks: subtraction eats from its
 * front, new coins join its end, and destroyed or thrown coins leave it. The pile's coins exist
 * only after the first frame, so each test runs one before touching them. Coins go back to a
 * shared pool, so pool counts are compared with one taken after that frame.
 */
#include <gtest/gtest.h>

#include "engine/pool/Pool.h"
#include "engine/tween/Tween.h"
#include "game/player/Coin.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/MoneyUpgrade.h"
#include "game/track/WorkTableObject.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;
using Op = WorkTableObject::mathSystem;

// One flag for each visual, in tier order, so a single comparison shows both that the right one is
// on and that the others are off.
std::vector<bool> Shown(MoneyUpgrade& m) {
    std::vector<bool> out;
    for (auto& p : m.upgradePaths) out.push_back(p->activeSelf());
    return out;
}

TEST(MoneyTiersTest, AmountsFollowTheTierAndTheBooster) {
    RoadWorld w(false);
    auto& coin = w.Place<MoneyUpgrade>("templates/coin.json", {});
    for (int tier : {0, 1, 2}) {
        coin.StartUpgrade(tier);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ(coin.CalculateValue(), (std::array<int, 3>{1, 5, 20}[tier]));
    }
    w.gameManager->levelBoosters = {1.5f};
    // The booster list takes effect when a level is loaded, so setting it alone is not enough.
    w.gameManager->NewLevelLoaded();
    // With the booster of 1.5 both amounts land exactly on a half, 7.5 and 4.5. Halves go to the
    // even neighbour, where rounding them up would make the second one 5.
    coin.moneyAmounts = {5, 3};
    coin.StartUpgrade(0);
    EXPECT_EQ(coin.CalculateValue(), 8) << "7.5 rounds to 8";
    coin.StartUpgrade(1);
    EXPECT_EQ(coin.CalculateValue(), 4) << "4.5 rounds to 4";
}

// Stepping and setting a tier are both clamped to 0 to 2, so 9 becomes 2 and -3 becomes 0. After
// each change exactly one visual is on.
TEST(MoneyTiersTest, OneVisualShowsAndTiersStayInRange) {
    RoadWorld w(false);
    auto& coin = w.Place<MoneyUpgrade>("templates/coin.json", {});
    coin.StartUpgrade(0);
    EXPECT_EQ(Shown(coin), (std::vector<bool>{true, false, false}));
    coin.UpgradeMaterial();
    EXPECT_EQ(Shown(coin), (std::vector<bool>{false, true, false}));
    coin.UpgradeMaterial();
    coin.UpgradeMaterial();
    EXPECT_EQ(coin.currentUpgrade, 2) << "past the last tier it stays there";
    EXPECT_EQ(Shown(coin), (std::vector<bool>{false, false, true}));
    for (int i = 0; i < 4; ++i) coin.DownGradeMaterial();
    EXPECT_EQ(coin.currentUpgrade, 0);
    EXPECT_EQ(Shown(coin), (std::vector<bool>{true, false, false}));
    coin.StartUpgrade(9);
    EXPECT_EQ(coin.currentUpgrade, 2);
    coin.StartUpgrade(-3);
    EXPECT_EQ(coin.currentUpgrade, 0);
}

// pile points at the pile made last and is null until Pile is called, so Multipliers may be used
// only after that. The world owns the pile and the tables.
struct PileTest : ::testing::Test {
    RoadWorld w;
    CollectibleObjectScript* pile = nullptr;

    CollectibleObjectScript& Pile(int coins, engine::Vec3 at = {0, 0, 30}) {
        // Open until the function returns, so startingStack is set before the batch closes.
        engine::Engine::CreationBatch batch(w.engine);
        pile = &w.Place<CollectibleObjectScript>("templates/pile.json", at);
        pile->startingStack = coins;
        return *pile;
    }
    WorkTableObject& Table(Op op, int number, engine::Vec3 at = {0, 0, 20}) {
        auto& t = w.Place<WorkTableObject>("templates/table.json", at);
        t.mathOperation = op;
        t.mathNumber = number;
        return t;
    }
    // Counts the pile in units and not in objects: a coin with multiplier 2 stands for two.
    int Multipliers() const {
        int n = 0;
        for (auto& c : pile->moneyStacks) n += c->coinValueMultiplier;
        return n;
    }
};

// Coins stand 0.05 apart, so the fourth is at 0.15. While the pile waits, the first coin carries
// both the first and the last mark, and the others carry neither.
TEST_F(PileTest, AColumnOfCoinsWaitsWithTheFirstAtItsFrontAndTail) {
    Pile(4);
    w.Frames(1);
    ASSERT_EQ(pile->moneyStacks.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        Coin& c = *pile->moneyStacks[i];
        EXPECT_FLOAT_EQ(c.transform().position().y, 0.05f * i);
        EXPECT_EQ(c.isFirst, i == 0);
        EXPECT_EQ(c.isLast, i == 0) << "the first coin's hop releases the rest";
        EXPECT_EQ(c.coinManager.Get(), pile);
    }
}

TEST_F(PileTest, AdditionAndMultiplicationAddCoinObjectsAtTheTable) {
    Pile(2);
    auto& plus = Table(Op::Additive, 3);
    auto& times = Table(Op::Multiply, 3, {0, 0, 25});
    w.Frames(1);
    pile->CalculateMoneySpawnAmount(plus);
    ASSERT_EQ(pile->moneyStacks.size(), 5u);
    Coin& added = *pile->moneyStacks[4];
    EXPECT_EQ(added.transform().parent(), plus.workPlace.Get());
    EXPECT_TRUE(engine::math::VecEqual(added.transform().localScale(), {})) << "waits unseen";
    // Shortens only the list. Multiplying goes by its length: four coins times 3 need 4 x 2 = 8
    // more, which makes 12.
    pile->moneyStacks.pop_back();  // four listed
    pile->CalculateMoneySpawnAmount(times);
    EXPECT_EQ(pile->moneyStacks.size(), 12u) << "x3 on four coins adds eight";
}

TEST_F(PileTest, AReleasedCoinGrowsToFullSizeAndThePileKeepsItsOwn) {
    Pile(3);
    auto& table = Table(Op::Additive, 1);
    w.Frames(1);
    // Shrunk before the pick-up, so a coin that took its size from the pile would end at 0.5 and
    // not at 1.
    pile->transform().SetLocalScale(engine::Vec3(0.5f));
    pile->GetPicked(table.workPlace.Get());
    w.Seconds(0.25);
    Coin& released = *pile->moneyStacks[1];
    EXPECT_TRUE(engine::math::VecEqual(released.transform().localScale(), engine::Vec3(1.0f)));
    EXPECT_TRUE(engine::math::VecEqual(pile->transform().localScale(), engine::Vec3(0.5f)))
        << "the pile's scale is the designer's";
}

// Of the three added, one fills the last free place, the 50th. The other two become multiplier
// steps on the coins from the front, one each, so the units still come to 49 + 3 = 52.
TEST_F(PileTest, PastTheLimitAdditionsRaiseMultipliersInTurn) {
    Pile(49);
    pile->maxStackCount = 50;
    auto& plus = Table(Op::Additive, 3);
    w.Frames(1);
    pile->CalculateMoneySpawnAmount(plus);
    ASSERT_EQ(pile->moneyStacks.size(), 50u);
    EXPECT_EQ(pile->moneyStacks[0]->coinValueMultiplier, 2);
    EXPECT_EQ(pile->moneyStacks[1]->coinValueMultiplier, 2);
    EXPECT_EQ(pile->moneyStacks[2]->coinValueMultiplier, 1);
    EXPECT_EQ(Multipliers(), 52);
}

// Adding 0 and multiplying by 1 would leave the count unchanged. Each is turned down with its own
// warning, and the pile is not touched.
TEST_F(PileTest, TablesThatAddNothingAreRefused) {
    Pile(3);
    auto& zero = Table(Op::Additive, 0);
    auto& one = Table(Op::Multiply, 1, {0, 0, 25});
    w.Frames(1);
    pile->CalculateMoneySpawnAmount(zero);
    pile->CalculateMoneySpawnAmount(one);
    EXPECT_EQ(pile->moneyStacks.size(), 3u);
    EXPECT_EQ(w.Warnings(), (std::vector<std::string>{"This Shouldnt Be Happening",
                                                      "This Shouldnt Be Happening"}));
}

// Each call takes one front coin worth one unit, and the next coin becomes the first. True means
// the coin was consumed, false that it passes on, as the sixth does once the table's 5 are spent.
TEST_F(PileTest, ASubtractingTableConsumesUnitsFromTheFront) {
    Pile(7);
    auto& minus = Table(Op::Substract, 5);
    w.Frames(1);
    // What the pile's start left waiting in the pool; the subtracted coins join it.
    const int waiting = engine::Pool::PooledCount(w.Load("templates/coin.json"));
    for (int i = 0; i < 5; ++i) {
        // Still readable after the call has removed it from the list, because a despawned coin
        // waits in the pool and is not freed.
        Coin& front = *pile->moneyStacks.front();
        EXPECT_TRUE(front.isFirst);
        EXPECT_TRUE(pile->SubstractionHappened(front, minus));
        EXPECT_FALSE(front.isSpawned);
    }
    ASSERT_EQ(pile->moneyStacks.size(), 2u);
    EXPECT_TRUE(pile->moneyStacks.front()->isFirst);
    EXPECT_FALSE(pile->SubstractionHappened(*pile->moneyStacks.front(), minus))
        << "the table is used up";
    EXPECT_EQ(engine::Pool::PooledCount(w.Load("templates/coin.json")), waiting + 5);
}

// The coin pays the table's 2 out of its 3 units and goes on with 1, so no object is lost. That
// also uses up the table, and the second coin passes whole.
TEST_F(PileTest, AFrontCoinWorthMoreThanWhatIsLeftGoesOnWithTheRest) {
    Pile(3);
    auto& minus = Table(Op::Substract, 2);
    w.Frames(1);
    Coin& front = *pile->moneyStacks.front();
    front.coinValueMultiplier = 3;
    EXPECT_FALSE(pile->SubstractionHappened(front, minus));
    EXPECT_EQ(front.coinValueMultiplier, 1);
    EXPECT_FALSE(pile->SubstractionHappened(*pile->moneyStacks[1], minus));
    EXPECT_EQ(pile->moneyStacks.size(), 3u);
}

TEST_F(PileTest, TierTablesMoveTheTierOfNewCoinsWithinTheRange) {
    Pile(1);
    w.Frames(1);
    // Four steps over three tiers run past the end, so both loops show the tier stopping at the
    // range's limits, 2 and 0.
    for (int i = 0; i < 4; ++i) pile->IncreaseCurrentUpgradeAmount();
    EXPECT_EQ(pile->currentUpgrade, 2);
    for (int i = 0; i < 4; ++i) pile->DecraseCurrentUpgrade();
    EXPECT_EQ(pile->currentUpgrade, 0);
}

TEST_F(PileTest, APileOfNoCoinsIsLoggedAndLeftEmpty) {
    Pile(0);
    w.Frames(1);
    EXPECT_TRUE(pile->moneyStacks.empty());
    EXPECT_EQ(
        w.Lines(engine::LogLevel::Error),
        std::vector<std::string>{
            "CollectibleObjectScript on 'MoneyPile': the pile has no coins (startingStack 0)"});
    auto& t = Table(Op::Additive, 2);
    w.Frames(1);
    // Picking up an empty pile must not reach for a front coin; the pile still counts as picked.
    pile->GetPicked(t.workPlace.Get());
    EXPECT_TRUE(pile->isPicked);
}

TEST_F(PileTest, CoinsAreDestroyedAndThrownOnlyOnce) {
    Pile(2);
    w.Frames(1);
    const engine::Template coinTemplate = w.Load("templates/coin.json");
    const int waiting = engine::Pool::PooledCount(coinTemplate);
    // Both references are taken first, because destroying a moves b to index 0.
    Coin& a = *pile->moneyStacks[0];
    Coin& b = *pile->moneyStacks[1];
    a.Destroy();
    // The second call does nothing: the pool grows by one in all, and no warning is logged.
    a.Destroy();
    EXPECT_EQ(engine::Pool::PooledCount(coinTemplate), waiting + 1);
    EXPECT_EQ(w.Warnings().size(), 0u) << "no second despawn";
    EXPECT_EQ(pile->moneyStacks.size(), 1u);
    // A throw takes the coin out of the pile and hangs it under the level, so it no longer moves
    // with the pile. The second throw has no effect.
    b.ThrowCoinToAir({0, 100, 0});
    b.ThrowCoinToAir({0, 100, 0});
    EXPECT_TRUE(b._throwed);
    EXPECT_TRUE(pile->moneyStacks.empty());
    EXPECT_EQ(b.transform().parent(), &w.level->transform());
    // Just past the 6 s after which a thrown coin is despawned, so it joins the first one in the
    // pool.
    w.Seconds(6.1);
    EXPECT_EQ(engine::Pool::PooledCount(coinTemplate), waiting + 2);
    // A coin taken from the pool again starts afresh.
    Coin* again = engine::Pool::Spawn<Coin>(coinTemplate);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->_throwed);
    EXPECT_TRUE(again->isSpawned);
}

}  // namespace
