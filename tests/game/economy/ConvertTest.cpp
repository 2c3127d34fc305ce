// The win screen: converting the level money into gold once per win with the multiplier's bonus,
// crediting exactly what the gold label shows, and the fanus progress bar.
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/FanusFillerUIController.h"
#include "game/economy/LevelEndConvertManager.h"
#include "template/ui/TextController.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

// The cases pin down two roundings. Money is first divided by the rate and floored, so 1234 gives
// 12 and 99 gives 0; the multiplied gold is then rounded up, so at level 3 the 12 becomes 14 and
// extraGoldMoney is 2. At level 2 even a single gold grows to 2, while 0 gold stays 0 at any level
// tried here.
TEST(ReturnTotalGold, FloorsByTheRateThenRoundsTheMultipliedGoldUp) {
    RoadWorld w(false);
    auto& convert = w.Object("Win").AddComponent<LevelEndConvertManager>();
    const struct {
        int money, level, gold, extra;
    } cases[] = {{1234, 0, 12, 0}, {1234, 3, 14, 2}, {99, 0, 0, 0},   {99, 5, 0, 0},
                 {100, 2, 2, 1},   {0, 9, 0, 0},     {5000, 1, 53, 3}};
    for (const auto& c : cases) {
        w.engine.store().SetInt("GoldMultiplier", c.level);
        convert.playerMoney = c.money;
        EXPECT_EQ(convert.ReturnTotalGold(), c.gold) << c.money << " at level " << c.level;
        EXPECT_EQ(convert.extraGoldMoney, c.extra) << c.money << " at level " << c.level;
    }
    // A rate of 0 must end in 0 gold and one logged error rather than a division. As the whole
    // error list is compared, this also shows that the cases above logged none.
    convert.conversionRate = 0;
    convert.playerMoney = 500;
    EXPECT_EQ(convert.ReturnTotalGold(), 0);
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              (std::vector<std::string>{
                  "The conversion rate must be above 0, got 0; nothing is converted"}));
}

// A win screen built by hand in a world without the player. The members depend on their order: the
// world comes first, then the screen, then the children that are created under it.
struct ConvertTest : ::testing::Test {
    RoadWorld w{false};
    engine::SceneObject& screen = w.Object("Win");
    LevelEndConvertManager& convert = screen.AddComponent<LevelEndConvertManager>();
    FanusFillerUIController& filler = screen.AddComponent<FanusFillerUIController>();
    engine::SceneObject& button = w.Object("Convert", &screen);
    engine::RectTransform& next = w.Object("Next", &screen).AddComponent<engine::RectTransform>();
    engine::Label& money = w.Object("Money", &screen).AddComponent<engine::Label>();
    engine::Label& gold = w.Object("Gold", &screen).AddComponent<engine::Label>();
    engine::SceneObject& badge = w.Object("Bonus", &screen);
    engine::Label& badgeLabel = w.Object("Text", &badge).AddComponent<engine::Label>();
    TamselTemplate::UI::TextController& badgeText =
        badgeLabel.sceneObject().AddComponent<TamselTemplate::UI::TextController>();
    engine::Image& bar = w.Object("Bar", &screen).AddComponent<engine::Image>();
    engine::Label& percent = w.Object("Percent", &screen).AddComponent<engine::Label>();
    engine::SceneObject& newFanus = w.Object("NewFanus", &screen);

    ConvertTest() {
        w.engine.SetClock(std::make_unique<engine::ManualClock>());  // haptics spaced by frames
        convert.convertButton = &button;
        convert.afterConvertObjects.emplace_back(&next);
        convert.inLevelEarnedMoneyText = &money;
        convert.goldConvertMoneyText = &gold;
        convert.incomeBonus = &badge;
        badgeText.prefix = "+";
        filler.fillImage = &bar;
        filler.fillPercentText = &percent;
        filler.newFanusText = &newFanus;
        // The controllers have their labels, button and images assigned before these first frames
        // run.
        w.Frames(2);
    }
    // A level won with this much level money.
    void Win(int levelMoney) {
        // Each win goes through a full round: the load event re-arms the screen, the game has to
        // be started before it can be won, and the level money must be set before WinGame because
        // the screen shows it from then on. The last frame lets the screen update before the test
        // reads it.
        w.game->OnNewLevelLoaded.Invoke();
        w.game->StartGame();
        w.gameManager->SetLevelMoney(levelMoney);
        w.game->WinGame();
        w.Frames(1);
    }
};

TEST_F(ConvertTest, OnePressCountsTheMoneyIntoGoldAndCreditsWhatTheLabelShows) {
    w.engine.store().SetInt("GoldMultiplier", 3);
    // Gold already in the wallet, so that the test can tell adding from overwriting: 40 plus the
    // 14 converted from 1234 at level 3 must give 54.
    w.game->EarnMoney(40);
    Win(1234);
    EXPECT_EQ(money.text, "1234");
    EXPECT_EQ(gold.text, "0");
    EXPECT_TRUE(button.activeSelf());
    EXPECT_EQ(next.transform().localScale(), engine::Vec3(0.0f)) << "collapsed until converted";
    EXPECT_FALSE(badge.activeSelf());

    w.Seconds(0.3);  // past the win's haptic
    convert.StartConvertion();
    EXPECT_EQ(w.Played(engine::HapticPreset::SoftImpact), 1);
    EXPECT_TRUE(badge.activeSelf());
    EXPECT_EQ(badgeLabel.text, "+2");
    // The second press must neither restart the count nor pay twice; the single SoftImpact and the
    // final 54 further down depend on it.
    convert.StartConvertion();  // pressed again while counting
    // A look into the middle of the count: after 0.25 s the money is still between 0 and 1234, and
    // 0.3 s later it has reached 0. Changing the length of the count moves both checks.
    w.Seconds(0.25);
    EXPECT_GT(std::stoi(money.text), 0);
    EXPECT_LT(std::stoi(money.text), 1234);
    EXPECT_EQ(w.game->Money, 40) << "credited at the end of the count";
    w.Seconds(0.3);
    EXPECT_EQ(money.text, "0");
    EXPECT_EQ(gold.text, "14");
    EXPECT_EQ(w.game->Money, 54);
    EXPECT_EQ(w.engine.store().GetInt("main_money"), 54);
    EXPECT_EQ(w.engine.store().GetInt("game_level"), w.game->Level + 1)
        << "saved with the level the win leads to";
    EXPECT_FALSE(button.activeSelf());
    // The next button grows only after the count, and by now, about 0.8 s after the press, it has
    // its full size.
    w.Seconds(0.25);
    EXPECT_EQ(next.transform().localScale(), engine::Vec3(1.0f));
    EXPECT_EQ(badge.transform().localScale(), engine::Vec3(2.0f));
    convert.StartConvertion();  // and after
    w.Seconds(1.0);
    EXPECT_EQ(w.game->Money, 54);
    EXPECT_EQ(w.Played(engine::HapticPreset::SoftImpact), 1);

    // The next win: armed again, the badge still at double size until a level load hides it.
    w.engine.store().SetInt("GoldMultiplier", 0);
    // 99 is just below one rate of 100, so the count runs and ends as usual but adds no gold.
    Win(99);
    EXPECT_TRUE(button.activeSelf());
    EXPECT_EQ(next.transform().localScale(), engine::Vec3(0.0f));
    EXPECT_EQ(badge.transform().localScale(), engine::Vec3(2.0f));
    convert.StartConvertion();
    EXPECT_EQ(badgeLabel.text, "+0");
    w.Seconds(0.6);
    EXPECT_EQ(gold.text, "0");
    EXPECT_EQ(w.game->Money, 54) << "money below one rate converts to nothing";
}

TEST_F(ConvertTest, AWinDuringAnUnfinishedConversionCreditsItFirst) {
    Win(1000);
    convert.StartConvertion();
    // Short enough that the first count is still running when the next win arrives.
    w.Seconds(0.2);
    // The second win has to settle the first conversion before it resets the labels: 1000 at a
    // rate of 100 pays 10. The labels must then show the new win, with nothing left over from the
    // old count.
    Win(500);
    EXPECT_EQ(w.game->Money, 10) << "the first conversion is paid in full";
    EXPECT_EQ(money.text, "500");
    EXPECT_EQ(gold.text, "0");
    convert.StartConvertion();
    w.Seconds(0.6);
    // 10 from the first win and 5 from the second. A count that survived the second win would show
    // up here as a larger sum.
    EXPECT_EQ(w.game->Money, 15);
}

TEST_F(ConvertTest, TheBarFillsFromTheLevelsStartToItsEndAndThenNamesTheNewFanus) {
    w.level->progressStart = 0.25f;
    // Just below 1 on purpose: 99.9 percent must read as 99, so the bar does not claim to be full
    // too early.
    w.level->progressEnd = 0.999f;
    w.level->newFanusUnlocked = true;
    Win(100);
    EXPECT_EQ(percent.text, "%25");
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.25f);
    EXPECT_FALSE(newFanus.activeSelf());
    // The two waits bracket the end of the fill, which has to lie between 1.15 s and 1.35 s after
    // the win's frame.
    w.Seconds(1.15);
    EXPECT_GT(bar.fillAmount, 0.25f);
    EXPECT_FALSE(newFanus.activeSelf()) << "shown only once the fill is done";
    w.Seconds(0.2);
    EXPECT_EQ(percent.text, "%99") << "the text rounds down";
    EXPECT_TRUE(newFanus.activeSelf());

    // A level whose range starts at a full bar has to fill again from 0 up to 100. With
    // newFanusUnlocked false the text stays hidden even when the fill is complete.
    w.level->progressStart = 1.0f;
    w.level->progressEnd = 1.0f;
    w.level->newFanusUnlocked = false;
    Win(100);
    EXPECT_EQ(percent.text, "%0") << "a start of 1 or more starts the bar empty";
    EXPECT_FALSE(newFanus.activeSelf());
    w.Seconds(1.4);
    EXPECT_EQ(percent.text, "%100");
    EXPECT_FALSE(newFanus.activeSelf());
}

}  // namespace
