// The end-game run with its worked figures: how far the level money reaches, what each door takes,
// what the wallet gains and when the level is won; the paper money and gold pop-ups on the way;
// the save written whole at the win, or not at all when the level is left mid-run.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/data/AssetDatabase.h"
#include "engine/data/Reflect.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/render/Animator.h"
#include "engine/ui/Label.h"
#include "game/economy/LevelEndConvertManager.h"
#include "game/levelend/LevelEndManager.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "template/ui/TextController.h"
#include "tests/game/levelend/LevelEndWorld.h"

namespace {

// Counts the copies the pool hands out of the templates that carry it, by object name.
class SpawnCounter : public engine::Component {
public:
    static void Reflect(engine::Reflector<SpawnCounter>&) {}
    static inline std::map<std::string, int> spawns;
    void OnSpawn() override { ++spawns[sceneObject().name]; }
};

}  // namespace

ENGINE_REFLECT(SpawnCounter)

namespace {

using levelendtest::Door;
using levelendtest::LevelEndWorld;

struct EndGameRun : ::testing::Test {
    LevelEndWorld w;
    engine::SceneObject& lineObject = w.Object("LevelEnd", &w.level->sceneObject());
    LevelEndManager& line = lineObject.AddComponent<LevelEndManager>();
    int wins = 0;
    float contactZ = 0.0f;

    EndGameRun() {
        w.game->OnGameWin.Subscribe([this] { ++wins; });
        for (auto& entry : w.gameManager->FanusDatas) entry.ValueCapacity = 1000000;
        auto& db = w.engine.GetService<engine::AssetDatabase>();
        db.AddFile("templates/paper.json",
                   R"({"name": "Paper", "components": [{"type": "SpawnCounter"}]})");
        db.AddFile("templates/gold.json",
                   R"({"name": "Gold", "components": [{"type": "SpawnCounter"}]})");
        w.player->endGameMoneyTemplate = w.Load("templates/paper.json");
        w.player->goldText = w.Load("templates/gold.json");
    }
    Door Block(const std::vector<int>& costs, int health, const std::string& id) {
        Door d = w.Block(0, costs, health, id);
        line.levelEndBuildingBlocks.emplace_back(d.block);
        return d;
    }
    // The level starts with the gold-multiplier level given, gathers money and the player
    // crosses the line where it stands.
    void Cross(int money, int multiplierLevel) {
        w.engine.store().SetInt("GoldMultiplier", multiplierLevel);
        w.StartLevel();
        w.gameManager->SetLevelMoney(money);
        contactZ = w.playerObject->transform().position().z;
        line.OnTriggerEnter(*w.playerObject->GetComponent<engine::BoxCollider>());
        SpawnCounter::spawns.clear();  // the pool was filled for the run
    }
    float Z() const { return w.playerObject->transform().position().z; }
    int Saved(const char* key) const { return w.engine.store().GetInt(key, -1); }
};

// Level money 1000, one door owing 300 whose block puts it at 400: 700 reached; 5 gold walking to
// the door, the door paid off, 4 gold for the last 300 (factor 1.05^2 = 1.1025).
TEST_F(EndGameRun, PaysADoorInFullAndWalksOnAsFarAsTheRestReaches) {
    Door d = Block({100, 400}, 300, "door_a");
    const LevelEndManager::Plan plan = [&] {
        w.Frames(1);
        return line.PlanRun(1000);
    }();
    EXPECT_EQ(plan.reach, 700);
    ASSERT_EQ(plan.stoppingPoints.size(), 1u);
    auto& animator = w.playerObject->AddComponent<engine::Animator>();
    animator.applyRootMotion = true;
    Cross(1000, 2);
    EXPECT_TRUE(w.player->isInEndGame);
    EXPECT_FALSE(animator.applyRootMotion) << "the run walks an animated character itself";
    EXPECT_EQ(w.DesignEvents(), (std::vector<std::string>{"level_end_money_earned=1000.0"}));

    w.Seconds(0.2 + 1.0);  // on the way to the door
    EXPECT_GT(w.game->Money, 0);
    EXPECT_LT(w.gameManager->LevelMoney(), 1000);
    EXPECT_GT(w.gameManager->LevelMoney(), 600);
    EXPECT_EQ(Saved("main_money"), -1) << "nothing is saved before the win";
    w.Seconds(1.05);
    EXPECT_NEAR(Z(), 80.0f - 2.0f, 1e-3f) << "stopped before the door";
    EXPECT_EQ(w.gameManager->LevelMoney(), 600) << "the walk cost the door's 400";
    EXPECT_EQ(w.game->Money, 5);
    w.Seconds(0.5 + 1.5);  // the fanus tips, the door is paid
    EXPECT_EQ(w.gameManager->LevelMoney(), 300);
    w.Seconds(0.5 + 0.5 + 2.0);  // after the door, the fanus turns, the last walk
    EXPECT_NEAR(Z(), contactZ + 140.0f, 1e-3f) << "700 reached at 5 money a unit";
    EXPECT_EQ(w.game->Money, 9);
    EXPECT_EQ(w.gameManager->LevelMoney(), 0);
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(Saved("door_a"), -1);
    w.Seconds(0.5);
    EXPECT_EQ(wins, 1) << "won 7.7 s after the line";
    EXPECT_EQ(Saved("main_money"), 9) << "the wallet, the door and the next level together";
    EXPECT_EQ(Saved("door_a"), 0);
    EXPECT_EQ(Saved("game_level"), 1);
    EXPECT_EQ(d.door->currentHealth, 0);
    EXPECT_FALSE(w.game->IsHoldingSaves());
    EXPECT_EQ(w.DesignEvents(), (std::vector<std::string>{"level_end_money_earned=1000.0",
                                                          "door_unlocked=0.0", "money=0.0"}));
}

// The run converts the money on its walk; the win screen then shows the 1000 the level took to the
// line and the 9 gold the walk earned (2 of them the multiplier's), and its count credits nothing
// more: the wallet holds 9, not 18, and nothing 0 to 0.
TEST_F(EndGameRun, TheWinScreenCountsWhatTheRunConvertedAndPaysItOnce) {
    engine::SceneObject& screen = w.Object("Win");
    auto& convert = screen.AddComponent<LevelEndConvertManager>();
    auto& money = w.Object("Money", &screen).AddComponent<engine::Label>();
    auto& gold = w.Object("Gold", &screen).AddComponent<engine::Label>();
    engine::SceneObject& badge = w.Object("Bonus", &screen);
    auto& badgeLabel = w.Object("Text", &badge).AddComponent<engine::Label>();
    badgeLabel.sceneObject().AddComponent<TamselTemplate::UI::TextController>().prefix = "+";
    convert.inLevelEarnedMoneyText = &money;
    convert.goldConvertMoneyText = &gold;
    convert.incomeBonus = &badge;
    Block({100, 400}, 300, "door_s");
    Cross(1000, 2);
    w.Seconds(8.0);
    ASSERT_EQ(wins, 1);
    EXPECT_EQ(w.game->Money, 9);
    EXPECT_EQ(money.text, "1000");
    EXPECT_EQ(gold.text, "0");
    convert.StartConvertion();
    EXPECT_EQ(badgeLabel.text, "+2");
    w.Seconds(1.0);
    EXPECT_EQ(money.text, "0");
    EXPECT_EQ(gold.text, "9");
    EXPECT_EQ(w.game->Money, 9) << "the walk has paid already";
    EXPECT_EQ(Saved("main_money"), 9);
    EXPECT_EQ(Saved("game_level"), 1);
    w.game->OnNewLevelLoaded.Invoke();  // the next level's run starts from nothing
    EXPECT_EQ(w.player->endGameTake.levelMoney, 0);
    EXPECT_EQ(w.player->endGameTake.gold, 0);
}

// Level money 500 against a door owing 300 at 400: the walk leaves 100, the door keeps 200 for
// the next attempt, and the level is won 0.5 s later without a last walk.
TEST_F(EndGameRun, ADoorThatCannotBePaidInFullKeepsWhatIsStillOwed) {
    Door d = Block({400}, 300, "door_b");
    Cross(500, 2);
    w.Seconds(0.2 + 2.0 + 0.5 + 1.3 + 0.5 + 0.45);
    EXPECT_EQ(wins, 0);
    EXPECT_NEAR(Z(), 78.0f, 1e-3f);
    w.Seconds(0.1);
    EXPECT_EQ(wins, 1) << "won 5 s after the line";
    EXPECT_NEAR(Z(), 78.0f, 1e-3f) << "no last walk";
    EXPECT_EQ(Saved("main_money"), 5);
    EXPECT_EQ(Saved("door_b"), 200) << "saved with the win, though the door still counts";
    w.Seconds(0.5);
    EXPECT_EQ(d.door->currentHealth, 200);
    EXPECT_EQ(d.Label(), "$100/ $300");
    EXPECT_TRUE(d.model->activeSelf());
}

TEST_F(EndGameRun, MoneyShortOfTheFirstDoorWalksItsOwnWay) {
    Block({400}, 300, "door_c");
    Cross(300, 2);
    w.Seconds(0.2 + 0.5 + 2.0 + 0.55);
    EXPECT_EQ(wins, 1);
    EXPECT_NEAR(Z(), contactZ + 60.0f, 1e-3f);
    EXPECT_EQ(w.game->Money, 4) << "3 x 1.1025 rounded up";
    EXPECT_EQ(Saved("door_c"), -1) << "the door was not reached";
}

TEST_F(EndGameRun, NoMoneyWinsHalfASecondAfterTheFanusIsEmptied) {
    Block({400}, 300, "door_d");
    Cross(0, 0);
    w.Seconds(0.2 + 0.45);
    EXPECT_EQ(wins, 0);
    w.Seconds(0.1);
    EXPECT_EQ(wins, 1);
    EXPECT_LE(SpawnCounter::spawns["Paper"], 1) << "at most one paper money";
    EXPECT_EQ(w.game->Money, 0);
    EXPECT_EQ(Saved("main_money"), 0);
    EXPECT_EQ(Saved("game_level"), 1);
}

// Tipped at the line, the fanus pours its coins, and those still on their way to it, onto a layer
// of their own (they meet the glass and the track, not each other) with no swept tests; each coin
// goes back to the pool as it was.
TEST_F(EndGameRun, PouredCoinsTakeTheirOwnLayerUntilTheyAreDespawned) {
    auto& physics = w.engine.GetService<engine::PhysicsWorld>();
    engine::PhysicsSettings settings = physics.settings();
    settings.SetLayerName(16, "PouredCoin");
    physics.SetSettings(settings);
    w.StartLevel();
    FanusController* fanus = w.player->fanusController.Get();
    ASSERT_NE(fanus, nullptr);
    Coin* coin = engine::Pool::Spawn<Coin>(w.Load("templates/coin.json"));
    fanus->CoinDropped(*coin);
    Coin* thrown = engine::Pool::Spawn<Coin>(w.Load("templates/coin.json"));
    fanus->AddCoinToIncomingStack(*thrown);  // on its way from the last table
    const int own = coin->sceneObject().layer();
    auto& body = *coin->GetComponent<engine::Rigidbody>();
    body.collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
    line.OnTriggerEnter(*w.playerObject->GetComponent<engine::BoxCollider>());
    w.Frames(2);
    EXPECT_EQ(coin->sceneObject().layer(), 16);
    EXPECT_EQ(thrown->sceneObject().layer(), 16);
    EXPECT_EQ(body.collisionDetectionMode, engine::CollisionDetectionMode::Discrete);
    w.Seconds(1.0);
    EXPECT_FALSE(coin->isSpawned);
    EXPECT_EQ(coin->sceneObject().layer(), own);
    EXPECT_EQ(body.collisionDetectionMode, engine::CollisionDetectionMode::Continuous);
    thrown->Destroy();
    EXPECT_EQ(thrown->sceneObject().layer(), own);
}

// A door paid earlier is no stop and costs nothing; between two doors the walk costs (and earns)
// only the money between them.
TEST_F(EndGameRun, OpenDoorsAreWalkedPastAndEachWalkCostsTheMoneyBetweenTheDoors) {
    w.engine.store().SetInt("door_open", 0);
    Block({100}, 500, "door_open");
    Block({200}, 100, "door_1");
    Block({500}, 100, "door_2");
    w.Frames(1);
    const LevelEndManager::Plan plan = line.PlanRun(1000);
    ASSERT_EQ(plan.stoppingPoints.size(), 2u);
    EXPECT_EQ(plan.reach, 800);
    Cross(1000, 0);
    w.Seconds(0.2 + 2.05);
    EXPECT_EQ(w.gameManager->LevelMoney(), 800) << "200 walked to the first door";
    EXPECT_EQ(w.game->Money, 2);
    w.Seconds(0.5 + 1.5 + 0.5 + 2.0);
    EXPECT_EQ(w.gameManager->LevelMoney(), 400) << "100 paid, then 300 walked to the second door";
    EXPECT_EQ(w.game->Money, 5) << "the second walk earns its 300, not the door's 500";
    w.Seconds(0.45 + 1.5 + 0.5 + 0.5 + 2.0 + 0.55);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(w.game->Money, 8) << "the last 300 walked";
    EXPECT_EQ(Saved("main_money"), 8);
    EXPECT_EQ(Saved("door_1"), 0);
    EXPECT_EQ(Saved("door_2"), 0);
    EXPECT_EQ(Saved("door_open"), 0);
}

// A slow walk of 100 units: paper money falls at every unit walked and a gold pop-up appears every
// conversionRate / cashPerDistanceLevelEnd = 20 units.
TEST_F(EndGameRun, PaperMoneyFallsAtEveryUnitWalkedAndGoldPopsUpEveryTwenty) {
    w.player->moveAfterDoorTime = 10.0f;
    Cross(500, 0);
    w.Seconds(0.2 + 0.5 + 10.0 + 0.6);
    ASSERT_EQ(wins, 1);
    const float walked = Z() - contactZ;
    EXPECT_NEAR(walked, 100.0f, 1e-3f);
    // Each drop comes in the first frame past a unit; the fastest frame moves a third of one.
    EXPECT_LE(w.player->DroppedMoneyCount(), 101);
    EXPECT_GE(w.player->DroppedMoneyCount(), 75);
    EXPECT_EQ(SpawnCounter::spawns["Paper"], w.player->DroppedMoneyCount());
    EXPECT_EQ(w.game->Money, 5);
    EXPECT_GE(SpawnCounter::spawns["Gold"], 4);
    EXPECT_LE(SpawnCounter::spawns["Gold"], 5);
}

TEST_F(EndGameRun, ALevelLeftMidRunKeepsTheSaveAsItWas) {
    w.engine.store().SetInt("main_money", 40);
    Door d = Block({400}, 300, "door_e");
    Cross(1000, 0);
    EXPECT_EQ(w.game->Money, 40);
    w.Seconds(0.2 + 2.0 + 0.5 + 1.0);  // walked, the door counting
    EXPECT_GT(w.game->Money, 40);
    w.game->OnNewLevelLoaded.Invoke();  // the level is replaced
    EXPECT_EQ(w.game->Money, 40) << "the wallet goes back to what is saved";
    EXPECT_FALSE(w.player->isInEndGame);
    EXPECT_FALSE(w.game->IsHoldingSaves());
    w.Seconds(8.0);
    EXPECT_EQ(wins, 0) << "the run is over";
    EXPECT_EQ(w.game->Money, 40);
    EXPECT_EQ(Saved("main_money"), 40);
    EXPECT_EQ(Saved("door_e"), -1);
    EXPECT_EQ(Saved("game_level"), -1);
}

// On the road: the tables that cross the line send their coins home and dissolve, the constant
// table last stops the fanus from being replaced, then the player's crossing starts the run.
TEST_F(EndGameRun, TablesCrossingTheLineDissolveAndThePlayerStartsTheRun) {
    lineObject.transform().SetPosition({0, 0, 8});
    auto& trigger = lineObject.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {12, 4, 1};
    w.StartLevel();
    engine::Ref<WorkTableObject> constant = w.stack->frontStack[0].Get();
    w.gameManager->SetLevelMoney(250);
    for (int i = 0; i < 240 && !w.player->isInEndGame; ++i) w.Frames(1);
    ASSERT_TRUE(w.player->isInEndGame);
    EXPECT_FALSE(w.player->canFanusUpgrade) << "the constant table crossed first";
    EXPECT_TRUE(w.stack->frontStack.empty());
    EXPECT_EQ(w.DesignEvents(), (std::vector<std::string>{"level_end_money_earned=250.0"}));
    w.Seconds(1.0);
    EXPECT_FALSE(constant) << "dissolved";
    w.Seconds(4.0);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(w.game->Money, 3);
}

}  // namespace

namespace {

TEST(LevelEndManager, ReadsItsCashPerDistanceUnderTheOlderNameToo) {
    levelendtest::LevelEndWorld w(false);
    auto& line = w.Object("Line").AddComponent<LevelEndManager>();
    ASSERT_TRUE(engine::FromJson(R"({"distancePerCash": 7})", line));
    EXPECT_FLOAT_EQ(line.cashPerDistance, 7.0f);
    EXPECT_EQ(engine::ToJson(line), R"({"levelEndBuildingBlocks":[],"cashPerDistance":7.0})")
        << "written under its present name only";
}

}  // namespace

namespace {

// The next level is built while the player still stands where the last one ended; a line of the
// new level at that place must not count the player until it has been put back at the start.
TEST(LevelEndLine, IgnoresAPlayerLeftOnItFromTheLevelBefore) {
    levelendtest::LevelEndWorld w;
    w.StartLevel();
    w.Seconds(1.0);
    w.game->WinGame();
    engine::SceneObject& lineObject = w.Object("NewLine", &w.level->sceneObject());
    lineObject.transform().SetPosition(w.playerObject->transform().position());
    auto& trigger = lineObject.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {6, 4, 6};
    lineObject.AddComponent<LevelEndManager>();
    w.Seconds(0.5);
    EXPECT_FALSE(w.player->isInEndGame);
    EXPECT_TRUE(w.DesignEvents() == std::vector<std::string>{"money=0.0"});
    w.game->OnNewLevelLoaded.Invoke();
    w.Frames(2);
    EXPECT_TRUE(w.playerObject->GetComponent<engine::BoxCollider>()->enabled())
        << "the player takes part again from its start";
    EXPECT_FALSE(w.player->isInEndGame);
}

}  // namespace
