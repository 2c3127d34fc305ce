/*
 * Checks that event relays pass on the game controller's events and that a dummy player can drive
 * the game flow without a real one. Each relay adds its tag to one shared list, so comparing that
 * list checks which events arrived, how often and in what order. The relays are created first, one
 * frame is run so that they subscribe, and then the controller's methods are called. The last test
 * instead drives the controller and the level manager through the dummy player's methods.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/DummyPlayerController.h"
#include "game/flow/EventListener.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Controllers::GameController;

struct Relays : ::testing::Test {
    FlowWorld w;
    engine::TouchInput& input = w.Input();
    // autoStart is off, so that no start event reaches the list unless the test causes it.
    GameController& gc = w.Controller([](GameController& g) { g.autoStart = false; });
    std::vector<std::string> fired;

    // Sets the type before the first frame, since the relay subscribes by it. The tag is captured
    // by copy because the parameter is gone by the time the event fires.
    EventListener& Relay(EventTypes type, const std::string& tag) {
        auto& l = w.Object(tag).AddComponent<EventListener>();
        l.EventType = type;
        l.Event.AddListener([this, tag] { fired.push_back(tag); });
        return l;
    }
};

TEST_F(Relays, EachRelayFiresForItsOwnEventOnly) {
    Relay(EventTypes::OnGameStarted, "started");
    Relay(EventTypes::OnGameWin, "win");
    Relay(EventTypes::OnGameLost, "lost");
    Relay(EventTypes::OnNewLevelLoaded, "loaded");
    Relay(EventTypes::OnMoneyChanged, "money");
    Relay(static_cast<EventTypes>(7), "none");  // outside the table: subscribes to nothing
    w.Frames(1);

    gc.OnNewLevelLoaded.Invoke();
    gc.StartGame();
    gc.WinGame();
    // Winning ended the gameplay, so the game has to be started again before it can be lost. That
    // is why the expected list holds a second started.
    gc.StartGame();
    gc.LostGame();
    gc.EarnMoney(5);
    EXPECT_TRUE(w.Errors().empty());
    EXPECT_EQ(fired,
              (std::vector<std::string>{"loaded", "started", "win", "started", "lost", "money"}));
}

TEST_F(Relays, LevelChangesFireOncePerCallAndRestartComesAfterThem) {
    Relay(EventTypes::OnLevelChanged, "changed");
    Relay(EventTypes::OnGameRestarted, "restarted");
    Relay(EventTypes::OnLevelChanged, "changed2");
    w.Frames(1);

    // Two level changes, each reaching both relays in the order they were created. The bar pushed
    // next separates these four entries from what ReloadLevel causes.
    gc.IncreaseLevel();
    gc.SetLevel(4);
    fired.push_back("|");
    gc.ReloadLevel();
    EXPECT_EQ(fired, (std::vector<std::string>{"changed", "changed2", "changed", "changed2", "|",
                                               "changed", "changed2", "restarted"}));
}

TEST_F(Relays, ADestroyedRelayStopsRelaying) {
    auto& relay = Relay(EventTypes::OnMoneyChanged, "money");
    w.Frames(1);
    gc.EarnMoney(1);
    w.engine.Destroy(relay.sceneObject());
    // Runs a frame after Destroy so that the removal is complete before the money changes again;
    // the second EarnMoney must then add nothing to the list.
    w.Frames(1);
    gc.EarnMoney(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"money"}));
}

TEST(DummyPlayer, WinWhileIdleLogsTheRefusalAndStillCreditsThePrice) {
    FlowWorld w;
    w.Input();
    auto& gc = w.Controller([](GameController& g) { g.autoStart = false; });
    auto& lm = w.Levels(2);
    auto& dummy = w.Object("Dummy").AddComponent<DummyPlayerController>();
    w.Frames(3);  // the level manager loads L0 (no curtain: at once)
    ASSERT_TRUE(lm.ActiveLevelData.has_value());

    // The game has not been started, so the controller refuses the win and logs it, but the dummy
    // still adds its 10. The started win further down brings the total to 20, and the loss adds
    // nothing.
    dummy.WinGame();
    EXPECT_EQ(
        w.Errors(),
        (std::vector<std::string>{"Gameplay is not started you can not trigger win game action"}));
    EXPECT_EQ(gc.Money, 10);

    dummy.StartGame();
    dummy.WinGame();
    EXPECT_EQ(gc.Money, 20);
    EXPECT_EQ(w.engine.store().GetInt("main_money"), 20);

    dummy.StartGame();
    dummy.LostGame();
    EXPECT_EQ(gc.Money, 20);

    // Loading is refused during gameplay and reloads the saved level otherwise.
    gc.Level = 1;
    dummy.StartGame();
    dummy.LoadLevel();
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L0");
    dummy.LostGame();
    dummy.LoadLevel();
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L1");
}

}  // namespace
