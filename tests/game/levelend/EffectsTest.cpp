// The level-end effects: the wallet label following the wallet, the money shower dropping its
// prize into the fanus, and the pulse of a full fanus.
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/data/AssetDatabase.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Label.h"
#include "game/levelend/FullEffectController.h"
#include "game/levelend/LevelGoldShower.h"
#include "game/levelend/MoneyShower.h"
#include "game/player/FanusController.h"
#include "tests/game/levelend/LevelEndWorld.h"

namespace {

using levelendtest::LevelEndWorld;

TEST(LevelGoldShower, ShowsTheWalletAndEveryChangeOfIt) {
    LevelEndWorld w(false);
    w.Frames(1);
    w.game->EarnMoney(1200);
    auto& shower = w.Object("Wallet").AddComponent<LevelGoldShower>();
    auto& label = w.Object("Text", &shower.sceneObject()).AddComponent<engine::Label>();
    w.Frames(1);
    EXPECT_EQ(label.text, "1200");
    w.game->EarnMoney(5);
    EXPECT_EQ(label.text, "1205");
    EXPECT_TRUE(w.game->SpendMoney(1205));
    EXPECT_EQ(label.text, "0");

    auto& bare = w.Object("Bare").AddComponent<LevelGoldShower>();
    w.Frames(1);
    (void)bare;
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              (std::vector<std::string>{"The wallet label 'Bare' has no text label below it"}));
}

}  // namespace

namespace {

// Coins of one tier worth 300 (MoneyShower) and of none worth anything (the bad prize).
constexpr const char* kCoin = R"({"name": "Coin", "tag": "Money", "layer": 10, "components": [
    {"type": "Rigidbody", "mass": 0.05, "isKinematic": true},
    {"type": "BoxCollider", "size": [0.26, 0.26, 0.04]},
    {"type": "MoneyUpgrade", "upgradePaths": [{"ref": "t0"}], "moneyAmounts": [300]},
    {"type": "Coin"}], "children": [{"id": "t0", "name": "Tier"}]})";

struct ShowerTest : ::testing::Test {
    LevelEndWorld w;
    engine::SceneObject& showerObject = w.Object("Shower", &w.level->sceneObject());
    MoneyShower& shower = showerObject.AddComponent<MoneyShower>();
    engine::SceneObject& pipe = w.Object("Pipe", &showerObject);
    engine::SceneObject& sign = w.Object("Sign", &showerObject);

    ShowerTest() {
        w.engine.SetClock(std::make_unique<engine::ManualClock>());  // the counting is on real time
        auto& db = w.engine.GetService<engine::AssetDatabase>();
        db.AddFile("templates/coin300.json", kCoin);
        std::string worthless = kCoin;
        worthless.replace(worthless.find("[300]"), 5, "[0]");
        db.AddFile("templates/coin0.json", worthless);
        for (auto& entry : w.gameManager->FanusDatas) entry.ValueCapacity = 1000000;
        showerObject.transform().SetPosition({0, 0, 30});
        auto& trigger = showerObject.AddComponent<engine::BoxCollider>();
        trigger.isTrigger = true;
        pipe.transform().SetLocalPosition({0, 3, 0});
        shower.pipeVisual = &pipe.transform();
        shower.objectsToDisable.emplace_back(&sign);
        shower.moneyTemplate = w.Load("templates/coin300.json");
        shower._spawnOffset = {0, 4, 0};
        w.StartLevel();
    }
    void TouchWithTable() {
        shower.OnTriggerEnter(
            *w.stack->frontStack[0]->sceneObject().GetComponent<engine::BoxCollider>());
    }
    int Prepared() const { return static_cast<int>(shower.preparedObjects.size()); }
};

TEST_F(ShowerTest, DropsTheWholePrizeIntoTheFanusOneCoinAtATime) {
    EXPECT_FALSE(pipe.activeSelf()) << "hidden until the shower starts";
    TouchWithTable();
    EXPECT_TRUE(shower._isActive);
    EXPECT_EQ(Prepared(), 4) << "4 coins of 300 reach 1000";
    EXPECT_FLOAT_EQ(shower.spawnRate, 0.75f);
    EXPECT_TRUE(pipe.activeSelf());
    EXPECT_FLOAT_EQ(pipe.transform().localPosition().y, 8.0f) << "comes down from 5 above";
    EXPECT_EQ(sign.transform().parent(), &w.level->transform());
    TouchWithTable();  // a second table while it runs
    EXPECT_EQ(Prepared(), 4);

    w.Seconds(1.0);
    EXPECT_NEAR(pipe.transform().localPosition().y, 3.0f, 1e-4f);
    EXPECT_FALSE(sign.activeSelf());
    EXPECT_EQ(Prepared(), 4) << "nothing drops while the pipe moves";
    EXPECT_NEAR(showerObject.transform().position().z, w.playerObject->transform().position().z,
                1e-4f)
        << "it follows the player";
    w.Seconds(0.8);
    EXPECT_EQ(Prepared(), 3) << "the first coin on the first frame after 0.75 s";
    EXPECT_EQ(w.gameManager->LevelMoney(), 0);
    w.Seconds(0.75);
    EXPECT_EQ(Prepared(), 2);
    EXPECT_EQ(w.gameManager->LevelMoney(), 300) << "each coin counted 0.75 s after it fell";
    w.Seconds(1.55);
    EXPECT_EQ(Prepared(), 0);
    EXPECT_FALSE(showerObject.GetComponent<engine::BoxCollider>()->enabled())
        << "switched off for good";
    w.Seconds(1.1);
    EXPECT_EQ(w.gameManager->LevelMoney(), 1200)
        << "the whole prize, the last coin's overshoot too";
    EXPECT_FALSE(shower._isActive);
    EXPECT_FALSE(pipe.activeSelf());
    EXPECT_FLOAT_EQ(pipe.transform().localPosition().y, 3.0f);
}

// A dropped coin is a body of its own, off the player: it leaves the pipe at the runner's speed, so
// it keeps above the jar it falls into, and the runner turning away does not drag it along.
TEST_F(ShowerTest, ADroppedCoinFallsFreeOfThePlayerAtThePipesSpeed) {
    TouchWithTable();
    const engine::Ref<engine::SceneObject> first = shower.preparedObjects.front();
    EXPECT_EQ(first->transform().parent(), &w.playerObject->transform()) << "waiting, hidden";
    w.Seconds(1.8);
    ASSERT_EQ(Prepared(), 3);
    ASSERT_TRUE(first && first->activeSelf());
    EXPECT_EQ(first->transform().parent(), &w.level->transform());
    const engine::Vec3 v = first->GetComponent<engine::Rigidbody>()->velocity();
    EXPECT_NEAR(v.z, w.runner->cachedMoveSpeed, 0.05f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);

    const float x = first->transform().position().x;
    engine::Vec3 p = w.playerObject->transform().position();
    p.x += 2.0f;
    w.playerObject->transform().SetPosition(p);
    w.Frames(1);
    EXPECT_NEAR(first->transform().position().x, x, 0.05f) << "left where it falls";
}

TEST_F(ShowerTest, CoinsWorthNothingCannotHangThePreparation) {
    shower.moneyTemplate = w.Load("templates/coin0.json");
    TouchWithTable();
    EXPECT_EQ(Prepared(), 1);
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              (std::vector<std::string>{
                  "The money shower 'Shower' cannot reach its prize: its coins are worth 0"}));
}

// The player's full effect and its "FULL!" text, on a started level.
struct FullEffect : ::testing::Test {
    LevelEndWorld w;
    FullEffectController& effect =
        w.Object("Full", w.playerObject).AddComponent<FullEffectController>();
    engine::SceneObject& text = w.Object("FullText", w.playerObject);

    FullEffect() {
        effect.additionalTextObject = &text;
        w.StartLevel();
    }
    FanusController& Fanus() const { return *w.player->fanusController; }
};

TEST_F(FullEffect, PulsesWhileTheFanusIsFull) {
    EXPECT_EQ(effect.transform().localScale(), engine::Vec3(0.0f));
    FanusController& fanus = Fanus();
    fanus.currentValue = fanus.ValueCapacity;
    // Frames from the fanus filling up to the first full size, back to nothing, and growing again.
    int full = -1, empty = -1, again = -1;
    for (int f = 1; f <= 400 && again < 0; ++f) {
        w.Frames(1);
        if (f == 1) {
            EXPECT_TRUE(effect._isActive);
            EXPECT_TRUE(text.activeSelf());
        }
        const engine::Vec3 s = effect.transform().localScale();
        if (full < 0 && s == engine::Vec3(1.0f)) full = f;
        if (full > 0 && empty < 0 && s == engine::Vec3(0.0f)) empty = f;
        if (empty > 0 && s.x > 0.0f) again = f;
    }
    EXPECT_NEAR(full, 104, 1) << "a grow takes 1.73 s at 1 unit a second";
    EXPECT_NEAR(empty - full, 104, 1) << "a shrink as long";
    EXPECT_NEAR(again - empty, 121, 1) << "then 2 s of rest";

    fanus.currentValue = 0;
    w.Frames(1);
    EXPECT_FALSE(effect._isActive);
    EXPECT_FALSE(text.activeSelf());
    EXPECT_EQ(effect.transform().localScale(), engine::Vec3(0.0f));

    // The level completes with the fanus full: the completion switches the effect off, and it
    // stays off while the full fanus is poured.
    fanus.currentValue = fanus.ValueCapacity;
    w.Frames(1);
    ASSERT_TRUE(effect._isActive);
    w.level->CompleteLevel();
    EXPECT_FALSE(effect._isActive);
    EXPECT_FALSE(text.activeSelf());
    w.Frames(2);
    EXPECT_FALSE(effect._isActive);
}

// The end-game run walks a full fanus to the money doors: its "FULL!" would stand over the door
// the player stops at.
TEST_F(FullEffect, StaysOffThroughTheEndGameRun) {
    FanusController& fanus = Fanus();
    fanus.currentValue = fanus.ValueCapacity;
    w.Frames(1);
    ASSERT_TRUE(text.activeSelf());
    w.player->StartEndGameSequence({}, w.playerObject->transform().position().z + 10.0f);
    w.Frames(2);
    EXPECT_TRUE(fanus.IsFull());
    EXPECT_FALSE(effect._isActive);
    EXPECT_FALSE(text.activeSelf());
}

}  // namespace
