/*
 * Checks how the game manager reacts to money, level loads, wins and losses, how it picks the next
 * FanusData, and how it reads a booster string. The fixture adds the manager beside a controller
 * that does not start by itself, so a test decides when levels appear, when frames run and when a
 * game begins. Results are read from the manager's fields and events, the log, the played haptics
 * and the recorded analytics calls.
 */
#include <gtest/gtest.h>

#include "template/controllers/HapticTimerController.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Controllers::GameController;
using TamselTemplate::Data::FanusData;
using TamselTemplate::Managers::GameManager;

// Members initialise in declaration order: the world first, then input and controller, then the
// manager. Moving w below the others would let the lambda use it before it is built.
struct GameManagerFlow : ::testing::Test {
    FlowWorld w;
    TamselTemplate::Data::RemoteParameters& params = w.Params();
    GameController& gc = [this]() -> GameController& {
        w.Input();
        return w.Controller([](GameController& g) { g.autoStart = false; });
    }();
    GameManager& gm = w.Object("GameManager").AddComponent<GameManager>();
};

TEST_F(GameManagerFlow, LevelMoneyRaisesOnEverySetAndIsZeroedPerLevel) {
    std::vector<int> seen;
    gm.levelMoneyChanged.Subscribe([&](int m) { seen.push_back(m); });
    gm.SetLevelMoney(5);
    gm.SetLevelMoney(5);
    w.Levels(1);
    // The 0 in the list comes from the level load during these frames; the two 5s show that an
    // equal value is announced again.
    w.Frames(3);
    EXPECT_EQ(seen, (std::vector<int>{5, 5, 0}));
    EXPECT_EQ(gm.LevelMoney(), 0);
    EXPECT_TRUE(w.log.Contains(engine::LogLevel::Warning, "No remote funnel!"));
}

TEST_F(GameManagerFlow, BoosterPerLevelPosition) {
    gm.levelBoosters = {1.0f, 1.5f, 2.0f};
    w.Levels(4);
    // Stepping back to level 1 before 9 makes the kept factor 1.5, which can't be confused with
    // the 2.0 kept at position 3.
    params.repeat_level_start = -1;
    w.Frames(3);
    struct Step {
        int level;
        float booster;
    };
    // Position 3 has no booster and 9 is drawn at random (-1): both keep the factor.
    for (const Step& s : {Step{0, 1.0f}, Step{1, 1.5f}, Step{2, 2.0f}, Step{3, 2.0f}, Step{1, 1.5f},
                          Step{9, 1.5f}}) {
        gc.SetLevel(s.level);
        EXPECT_EQ(gm.HiddenBooster(), s.booster) << "level " << s.level;
    }
}

TEST_F(GameManagerFlow, WinAndLossFeedbackAndTheMoneyReport) {
    w.Object("Haptics").AddComponent<TamselTemplate::Controllers::HapticTimerController>();
    w.Frames(1);
    gm.SetLevelMoney(340);
    gc.StartGame();
    gc.WinGame();
    static_cast<engine::ManualClock&>(w.engine.clock()).Advance(1.0);
    gc.StartGame();
    gc.LostGame();
    EXPECT_EQ(w.haptics.played, (std::vector<engine::HapticPreset>{engine::HapticPreset::Success,
                                                                   engine::HapticPreset::Failure}));
    // The level index stays 0, so both starts report 1. Money is reported on the win, before
    // LevelCompleted, and not on the loss.
    EXPECT_EQ(w.AnalyticsCalls(),
              (std::vector<std::string>{"LevelStarted:1", "GameplayStarted",
                                        "DesignEvent:money=340.0", "LevelCompleted",
                                        "LevelStarted:1", "GameplayStarted", "LevelFailed"}));
}

TEST_F(GameManagerFlow, NextFanusIsTheSmallestActivationAfterTheCurrentLevel) {
    for (int a : {6, 1, 4, 3, 4}) {
        FanusData d;
        d.Name = "A" + std::to_string(a) + "#" + std::to_string(gm.FanusDatas.size());
        d.ActivationLevel = a;
        gm.FanusDatas.push_back(d);
    }
    // Index 2 counts as level 3, so the entry with 3 is passed over and 4 is the smallest left. At
    // index 5 the entry with 6 drops out in the same way.
    gc.Level = 2;
    ASSERT_NE(gm.GetNextFanusData(), nullptr);
    EXPECT_EQ(gm.GetNextFanusData()->Name, "A4#2");  // the earliest of the two 4s
    gc.Level = 5;
    EXPECT_EQ(gm.GetNextFanusData(), nullptr);
    gm.FanusDatas.clear();
    gc.Level = 0;
    EXPECT_EQ(gm.GetNextFanusData(), nullptr);
}

TEST_F(GameManagerFlow, BoosterText) {
    w.Levels(3);
    w.Frames(1);
    gm.levelBoosters = {9.0f};
    // Two entries for three levels: the text is refused as a whole and the old list stays.
    gm.ApplyBoosterText("1-2");
    EXPECT_EQ(gm.levelBoosters, (std::vector<float>{9.0f}));
    // Parsing stops at x, so the valid 3 behind it is not stored and stays 0.
    gm.ApplyBoosterText("1.5-x-3");
    EXPECT_EQ(gm.levelBoosters, (std::vector<float>{1.5f, 0.0f, 0.0f}));
    gm.ApplyBoosterText("1-2.5-3");
    EXPECT_EQ(gm.levelBoosters, (std::vector<float>{1.0f, 2.5f, 3.0f}));
    EXPECT_EQ(w.Errors(), (std::vector<std::string>{"The booster remote key is not applicable",
                                                    "parse is not success"}));
}

}  // namespace
