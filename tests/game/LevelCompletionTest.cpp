// The fanus completion of a level, on its timeline with the default tuning: the fanus slides to
// the display point in 1 s, rises in 0.3 s, pours over 0.5 s, the percentage counts up from 2.3 s
// to 3.3 s and the game is won at 3 s.
#include <gtest/gtest.h>

#include "engine/physics/MeshCollider.h"
#include "engine/pool/Pool.h"
#include "engine/render/Animator.h"
#include "engine/text/Text3D.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "game/player/MoneyUpgrade.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

// A started level with five coins in the active jar and a second jar waiting beside the display
// point. Members are built in declaration order, so the world must stay first: the objects below
// it are created in it.
struct Completion : ::testing::Test {
    RoadWorld w;
    engine::SceneObject& point = w.Object("FanusPoint", &w.level->sceneObject());
    engine::Text3D& percentage =
        w.Object("Percentage", &w.level->sceneObject()).AddComponent<engine::Text3D>();
    FanusController* next = nullptr;
    engine::SceneObject& field = w.Object("MoneyField", w.playerObject);
    int wins = 0;

    Completion() {
        point.transform().SetPosition({-1, 0, 20});
        percentage.sceneObject().SetActive(false);
        next = &w.Place<FanusController>("templates/fanus.json", {1, 0, 20});
        next->levelFanus = false;
        w.level->levelEndFanusPoint = &point.transform();
        w.level->nextLevelFanus = next;
        w.level->percentageField = &percentage;
        w.level->progressStart = 0.125f;
        w.level->progressEnd = 0.5f;
        w.level->fakeFanusAimMoneyCount = 8;
        w.player->moneyFieldObject = &field;
        w.game->OnGameWin.Subscribe([this] { ++wins; });
        // The references and tuning above are set before the start. The second of running gives
        // the level time to take its active fanus, which happens two frames after the start.
        w.StartLevel();
        w.Seconds(1.0);
        engine::Template coin = w.Load("templates/coin.json");
        for (int i = 0; i < 5; ++i) {
            Coin* c = engine::Pool::Spawn<Coin>(coin);
            // Coins are handed straight to the jar, without a road or tables, so the total is
            // known: five coins worth 1 make the 5 logged on completion.
            Fanus().CoinDropped(*c);
        }
    }
    // Looks the jar up on every call, so it follows a replacement, whereas a reference kept from
    // an earlier call stays with the old jar.
    FanusController& Fanus() const { return *w.player->fanusController; }
};

TEST_F(Completion, TheFanusSlidesRisesAndPoursAndTheGameIsWonAfterThreeSeconds) {
    FanusController& fanus = Fanus();
    EXPECT_EQ(w.level->activeFanus.Get(), &fanus) << "taken two frames after the start";
    const float startY = fanus.transform().position().y;
    const float nextY = next->transform().position().y;
    const float runnerZ = w.playerObject->transform().position().z;
    auto& animator = w.playerObject->AddComponent<engine::Animator>();
    animator.applyRootMotion = true;
    w.level->CompleteLevel();
    EXPECT_FALSE(animator.applyRootMotion) << "an animated character stops as the runner does";
    EXPECT_EQ(w.Lines(engine::LogLevel::Info).back(), "TotalMoneyEarned is =5");
    EXPECT_TRUE(w.level->LevelEndSequenceActive);
    EXPECT_TRUE(w.runner->paused());
    EXPECT_FALSE(field.activeSelf());
    // The jar hangs under the display point at once, though it needs another second to slide
    // there.
    EXPECT_EQ(fanus.transform().parent(), &point.transform());
    EXPECT_FALSE(fanus.playerFrames[0]->activeSelf());
    // The text is written while the field is still hidden, so it shows the starting value as soon
    // as it appears.
    EXPECT_EQ(percentage.text, "12%");
    EXPECT_FALSE(percentage.sceneObject().activeSelf());

    w.Seconds(0.5);
    EXPECT_FALSE(percentage.sceneObject().activeSelf());
    EXPECT_NEAR(w.playerObject->transform().position().z, runnerZ, 1e-4f) << "the runner stopped";
    w.Seconds(0.55);  // 1.05 s
    EXPECT_TRUE(percentage.sceneObject().activeSelf());
    // Height is left out here because the rise has already begun at 1 s.
    EXPECT_FLOAT_EQ(fanus.transform().position().x, -1.0f);
    EXPECT_FLOAT_EQ(fanus.transform().position().z, 20.0f);
    w.Seconds(0.3);  // 1.35 s: risen
    EXPECT_NEAR(fanus.transform().position().y, startY + 2.0f, 1e-4f);
    EXPECT_NEAR(next->transform().position().y, nextY + 2.0f, 1e-4f);
    EXPECT_TRUE(fanus.sceneObject().GetComponentInChildren<engine::MeshCollider>()->enabled());
    for (const auto& c : fanus.Coins()) EXPECT_TRUE(c->followScaleHeight);
    w.Seconds(0.5);  // 1.85 s: turned over, the glass let go
    EXPECT_NEAR(engine::math::Angle(fanus.transform().rotation(),
                                    engine::math::AngleAxis(180, engine::math::kRight)),
                0.0f, 0.5f);
    EXPECT_FALSE(fanus.sceneObject().GetComponentInChildren<engine::MeshCollider>(true)->enabled());
    EXPECT_EQ(percentage.text, "12%");
    w.Seconds(0.95);  // 2.8 s: counting
    // Half way through the count from 2.3 s to 3.3 s, so the text is at neither end.
    EXPECT_NE(percentage.text, "12%");
    EXPECT_NE(percentage.text, "50%");
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(next->NumberOfSpawnedCoins(), 0);
    w.Seconds(0.25);  // 3.05 s
    EXPECT_EQ(wins, 1);
    EXPECT_FALSE(percentage.sceneObject().activeSelf()) << "the win panel shows the progress";
    EXPECT_GE(next->NumberOfSpawnedCoins(), 1) << "decorative coins from 3 s on";
    w.Seconds(0.5);
    // At 3.55 s the count is over. It kept running after the field was hidden at the win.
    EXPECT_EQ(percentage.text, "50%");
    EXPECT_EQ(next->NumberOfSpawnedCoins(), 8 - 5) << "aim minus what the active fanus holds";
    EXPECT_EQ(wins, 1);
}

TEST_F(Completion, WithoutANextFanusTheGameIsWonWhenTheSlideEnds) {
    // Destroying the jar leaves the level's reference to it empty, which selects the short ending:
    // a slide, then the win at 1 s instead of 3 s.
    w.engine.DestroyImmediate(next->sceneObject());
    w.level->percentageField.Reset();
    FanusController& fanus = Fanus();
    const float startY = fanus.transform().position().y;
    w.level->CompleteLevel();
    w.Seconds(0.95);
    EXPECT_EQ(wins, 0);
    w.Seconds(0.1);
    EXPECT_EQ(wins, 1);
    w.Seconds(1.0);
    EXPECT_NEAR(fanus.transform().position().y, startY, 1e-4f) << "no rise";
    EXPECT_TRUE(fanus.sceneObject().GetComponentInChildren<engine::MeshCollider>()->enabled());
    // This passes 3 s, the time of the usual win, to show that the game is not won twice.
    w.Seconds(1.0);
    EXPECT_EQ(wins, 1) << "the later call only logs";
    EXPECT_EQ(w.Lines(engine::LogLevel::Error).size(), 1u);
}

TEST_F(Completion, ANextFanusThatHoldsTheAimGetsNoDecorativeCoins) {
    w.level->fakeFanusCurrentMoneyCount = 3;  // 3 + the 5 caught reach the aim of 8
    w.level->CompleteLevel();
    // Long enough for the decorative coins, which in the full sequence have all appeared by 3.55
    // s.
    w.Seconds(4.0);
    EXPECT_EQ(next->NumberOfSpawnedCoins(), 0);
    EXPECT_EQ(wins, 1);
}

TEST_F(Completion, AFanusReplacedSinceTheStartIsTheOnePoured) {
    w.gameManager->SetLevelMoney(20);  // the first jar is full
    w.Seconds(0.3);
    // Fanus() dereferences the player's jar, so the test stops here if no replacement has arrived.
    ASSERT_TRUE(w.player->fanusController);
    // The level's reference went empty with the first jar and is not renewed by the replacement;
    // CompleteLevel takes the player's current jar.
    EXPECT_FALSE(w.level->activeFanus);
    w.level->CompleteLevel();
    EXPECT_EQ(w.level->activeFanus.Get(), &Fanus());
    EXPECT_EQ(Fanus().transform().parent(), &point.transform());
}

TEST_F(Completion, TablesCrossingTheEndThrowTheirCoinsToThePlayerAndDissolve) {
    auto& table = w.Place<WorkTableObject>("templates/table.json", {0, 0, 8});
    w.Frames(1);
    w.stack->CollisionHappened(table);
    engine::Template coin = w.Load("templates/coin.json");
    Coin* c = engine::Pool::Spawn<Coin>(coin, table.workPlace.Get());
    engine::Ref<WorkTableObject> gone = &table;
    // The call gets the work place rather than the table, so the table has to be found from its
    // child.
    w.level->DestroyWorktable(table.workPlace->sceneObject());  // a child of the table
    EXPECT_EQ(w.stack->frontStack.size(), 1u);
    // The coin changes parent at once, before the table is gone, and so survives it. It is counted
    // after its flight, as the sixth beside the five from the setup.
    EXPECT_EQ(c->transform().parent(), Fanus().jumpPosition.Get());
    w.Seconds(0.6);
    EXPECT_FALSE(gone);
    EXPECT_EQ(Fanus().NumberOfSpawnedCoins(), 6);
}

TEST(LevelCompletionText, PercentagesRoundHalfToEven) {
    using TamselTemplate::Controllers::LevelController;
    // 12.5 goes to 12 and 14.5 to 14, where rounding halves up would give 13 and 15; 13.5 goes to
    // 14 either way. The completion tests rely on this for their "12%".
    EXPECT_EQ(LevelController::PercentageText(0.125f), "12%");
    EXPECT_EQ(LevelController::PercentageText(0.145f), "14%");
    EXPECT_EQ(LevelController::PercentageText(0.135f), "14%");
    EXPECT_EQ(LevelController::PercentageText(1.0f), "100%");
}

}  // namespace
