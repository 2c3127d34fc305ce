// Whole stretches of road: the runner picks tables up, the table at the head of the stack touches
// a pile, the coins hop along the stack into the fanus, and the sums come out as the tables'
// arithmetic says.
#include <gtest/gtest.h>

#include <memory>

#include "game/player/Coin.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/FanusController.h"
#include "game/player/MoneyUpgrade.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;
using Op = WorkTableObject::mathSystem;

struct TableSetup {
    Op op;
    int number;
    bool up = false;
    bool down = false;
};

// Tables on the centre line in pick-up order (the last picked runs at the head of the stack and
// meets the pile first), then a pile of coins; the level is started, then run for seconds
// (capacity: the first jar's value capacity, when given).
struct Road {
    std::unique_ptr<RoadWorld> w = std::make_unique<RoadWorld>();
    CollectibleObjectScript* pile = nullptr;

    Road(const std::vector<TableSetup>& tables, int coins, double seconds = 6.0, int capacity = 0) {
        w->StartLevel();
        if (capacity > 0) Fanus().ValueCapacity = capacity;
        float z = 6.0f;
        for (const TableSetup& s : tables) {
            auto& t = w->Place<WorkTableObject>("templates/table.json", {0, 0, z});
            t.mathOperation = s.op;
            t.mathNumber = s.number;
            t.isUpgrade = s.up;
            t.isDownGrade = s.down;
            z += 3.0f;
        }
        {
            engine::Engine::CreationBatch batch(w->engine);
            pile = &w->Place<CollectibleObjectScript>("templates/pile.json", {0, 0, z + 6.0f});
            pile->startingStack = coins;
        }
        w->Seconds(seconds);
    }
    FanusController& Fanus() const { return *w->player->fanusController; }
};

TEST(RoadLevelTest, APileRunsThroughTheStackIntoTheFanus) {
    struct Case {
        const char* label;
        std::vector<TableSetup> tables;
        int coins;
        int money;
    };
    const std::vector<Case> cases{
        {"+3 then x2 picked: x2 first (10), +3 (13), the constant table's +1",
         {{Op::Additive, 3}, {Op::Multiply, 2}},
         5,
         14},
        {"x2 then +3 picked: +3 first (8), x2 (16), +1",
         {{Op::Multiply, 2}, {Op::Additive, 3}},
         5,
         17},
        {"-2 takes two coins off the front (3), +1", {{Op::Substract, 2}}, 5, 4},
        {"only the constant table", {}, 5, 6},
    };
    for (const Case& c : cases) {
        Road road(c.tables, c.coins);
        RoadWorld& w = *road.w;
        EXPECT_EQ(w.stack->frontStack.size(), c.tables.size() + 1) << c.label;
        EXPECT_EQ(w.gameManager->LevelMoney(), c.money) << c.label;
        EXPECT_EQ(road.Fanus().currentValue, c.money) << c.label;
        EXPECT_EQ(road.Fanus().NumberOfSpawnedCoins(), c.money) << c.label << ": one object a coin";
        EXPECT_TRUE(road.Fanus().incomingCoins().empty()) << c.label;
        EXPECT_EQ(road.pile->moneyStacks.size(), static_cast<size_t>(c.money))
            << c.label << ": the coins in the glass stay listed";
        std::vector<Coin*> arrived, listed;
        for (const auto& coin : road.Fanus().Coins()) arrived.push_back(coin.Get());
        for (const auto& coin : road.pile->moneyStacks) listed.push_back(coin.Get());
        EXPECT_EQ(arrived, listed) << c.label << ": they reach the fanus in stream order";
        for (const auto& coin : road.Fanus().Coins()) {
            EXPECT_EQ(coin->transform().parent(), road.Fanus().jumpPosition.Get()) << c.label;
            EXPECT_EQ(coin->ownerFanus.Get(), &road.Fanus()) << c.label;
        }
        EXPECT_TRUE(w.Warnings().empty())
            << c.label << ": " << testing::PrintToString(w.Warnings());
        EXPECT_GE(w.Played(engine::HapticPreset::LightImpact), 1)
            << c.label << ": the pile's touch";
    }
}

// Tier tables change every coin that crosses them, and the pile's tier for new coins only by the
// front coin; three upgrades on three tiers stop at the banknote, downgrades at the small coin.
TEST(RoadLevelTest, TierTablesMoveCoinsUpAndDownWithinTheTiers) {
    struct Case {
        const char* label;
        std::vector<TableSetup> tables;
        int money;
        int tier;
    };
    const std::vector<Case> cases{
        {"one upgrade, then the constant +1 makes a big coin",
         {{Op::Additive, 0, true}},
         3 * 5 + 5,
         1},
        {"three upgrades stop at the last tier",
         {{Op::Additive, 0, true}, {Op::Additive, 0, true}, {Op::Additive, 0, true}},
         3 * 20 + 20,
         2},
        {"a downgrade at tier 0 leaves it there", {{Op::Additive, 0, false, true}}, 3 + 1, 0},
        {"up then down", {{Op::Additive, 0, false, true}, {Op::Additive, 0, true}}, 3 + 1, 0},
    };
    for (const Case& c : cases) {
        Road road(c.tables, 3, 6.0, 1000);
        RoadWorld& w = *road.w;
        EXPECT_EQ(w.gameManager->LevelMoney(), c.money) << c.label;
        for (const auto& coin : road.Fanus().Coins())
            EXPECT_EQ(coin->moneyUpgrade()->currentUpgrade, c.tier) << c.label;
        EXPECT_EQ(road.pile->currentUpgrade, c.tier) << c.label;
    }
}

// The first jar holds 20: the twentieth coin replaces it with the next catalogue entry, born with
// 20 and its illusion coins; the coin that lands while it is being replaced is counted by the new
// jar rather than lost.
TEST(RoadLevelTest, AFullFanusIsReplacedByTheNextOneWithItsIllusionCoins) {
    Road road({{Op::Multiply, 4}}, 5);
    RoadWorld& w = *road.w;
    EXPECT_EQ(w.player->currentFanusLevel, 1);
    FanusController& jar = road.Fanus();
    EXPECT_EQ(jar.ValueCapacity, 60);
    EXPECT_EQ(w.gameManager->LevelMoney(), 21);
    EXPECT_EQ(jar.currentValue, 21);
    EXPECT_EQ(jar.NumberOfSpawnedCoins(), 40) << "born with 21: the threshold's 40 illusion coins";
    EXPECT_TRUE(jar.incomingCoins().empty());
    // The twentieth coin, counted by the full jar, and the 21st, which found no jar: both are
    // purged, and the 21st's value went to the new jar.
    const std::string purged =
        "Money destroyed directly to prevent null reference but value added to calculations!";
    EXPECT_EQ(w.Warnings(), (std::vector<std::string>{purged, purged}));
}

}  // namespace
