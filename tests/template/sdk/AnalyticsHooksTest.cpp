// The app-events and second-analytics connections, and every analytics call of the game at the
// point and in the order the game makes it.
#include <gtest/gtest.h>

#include "template/sdk/FB_Manager.h"
#include "template/sdk/GA_Manager.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::GameManager;
using TamselTemplate::SDK::FB_Manager;
using TamselTemplate::SDK::GA_Manager;

std::vector<std::string> Calls(const engine::RecordingAnalytics& r) {
    std::vector<std::string> out;
    for (const auto& c : r.calls) out.push_back(c.service + "." + c.call);
    return out;
}

TEST(AppEvents, TheFirstManagerStartsTheSdkAndSurvivesLoads) {
    FlowWorld w;
    auto& first = w.Object("FB").AddComponent<FB_Manager>();
    EXPECT_TRUE(first.sceneObject().keptAcrossLoads());
    EXPECT_EQ(FB_Manager::instance().Get(), &first);
    engine::Ref<engine::SceneObject> second = &w.Object("FB again");
    second->AddComponent<FB_Manager>();
    EXPECT_FALSE(second) << "a later manager removes its object at once";
    w.Frames(2);
    EXPECT_EQ(Calls(w.analytics),
              (std::vector<std::string>{"appEvents.Init", "appEvents.ActivateApp"}));
    // Started already: a new run's manager only reports the app as active.
    w.engine.DestroyImmediate(first.sceneObject());
    w.Object("FB later").AddComponent<FB_Manager>();
    EXPECT_EQ(Calls(w.analytics).back(), "appEvents.ActivateApp");
    EXPECT_EQ(w.analytics.calls.size(), 3u);
}

TEST(AppEvents, AFailedStartIsReportedAndEventsBeforeItAreDropped) {
    FlowWorld w;
    auto& service = w.engine.GetService<engine::AnalyticsService>();
    service.SetAppEventsInitFails(true);
    w.Object("FB").AddComponent<FB_Manager>();
    FB_Manager::SendFacebookEvent("shop", "opened");  // before the start finished
    w.Frames(2);
    EXPECT_TRUE(w.log.Contains(engine::LogLevel::Info, "Failed to Initialize the Facebook SDK"));
    // The dropped event asked for the start again; no app event was logged.
    EXPECT_EQ(Calls(w.analytics), (std::vector<std::string>{"appEvents.Init", "appEvents.Init"}));

    service.SetAppEventsInitFails(false);
    FB_Manager::SendFacebookEvent("shop", "opened");
    w.Frames(1);
    FB_Manager::SendFacebookEvent("shop", "closed");
    const auto& last = w.analytics.calls.back();
    EXPECT_EQ(last.call, "LogAppEvent");
    EXPECT_EQ(last.args["name"], "shop");
    EXPECT_TRUE(last.args["valueToSum"].is_null());
    EXPECT_EQ(last.args["parameters"], (nlohmann::json{{"header", "shop"}, {"label", "closed"}}));
}

TEST(AppEvents, TheGameStandsStillWhileTheSdkCoversIt) {
    FlowWorld w;
    w.Object("FB").AddComponent<FB_Manager>();
    auto& service = w.engine.GetService<engine::AnalyticsService>();
    engine::Time::SetTimeScale(0.5f);
    service.AppEventsShowGame(false);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    service.AppEventsShowGame(true);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "1, whatever it was before";
}

TEST(SecondAnalytics, StartedOnceOnTheFirstFrame) {
    FlowWorld w;
    w.Object("GA").AddComponent<GA_Manager>();
    EXPECT_TRUE(w.analytics.calls.empty());
    w.Frames(3);
    EXPECT_EQ(Calls(w.analytics), (std::vector<std::string>{"secondAnalytics.Initialize"}));
}

// Each call of the game's table, with what the game state is when it is made: level started and
// gameplay started once OnGameStarted has run and the game is marked started, the design event
// "money" from the game manager's win handler, then level completed (or failed) once the game
// is marked stopped.
TEST(AnalyticsTable, CallsComeAtTheirPointsAndInOrder) {
    FlowWorld w;
    w.Input();
    GameController& gc = w.Controller([](GameController& g) { g.autoStart = false; });
    GameManager& gm = w.Object("GameManager").AddComponent<GameManager>();
    w.Levels(2);
    std::vector<std::string> seen;
    auto note = [&](const char* what) {
        seen.push_back(std::string(what) + " started=" + (gc.IsGameStarted ? "1" : "0") +
                       " calls=" + std::to_string(w.analytics.calls.size()));
    };
    gc.OnGameStarted.Subscribe([&] { note("OnGameStarted"); });
    gc.OnGameLost.Subscribe([&] { note("OnGameLost"); });
    w.Frames(3);
    gc.OnGameWin.Subscribe([&] { note("OnGameWin"); });  // after the game manager's handler
    const size_t before = w.analytics.calls.size();
    gm.SetLevelMoney(250);
    gc.StartGame();
    gc.WinGame();
    gc.IncreaseLevel();
    gc.StartGame();
    gc.LostGame();
    std::vector<std::string> calls;
    for (size_t i = before; i < w.analytics.calls.size(); ++i) {
        const auto& c = w.analytics.calls[i];
        std::string s = c.call;
        if (c.args.contains("level")) s += ":" + c.args["level"].dump();
        if (c.args.contains("name"))
            s += ":" + c.args["name"].get<std::string>() + "=" + c.args["value"].dump();
        calls.push_back(s);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "LevelStarted:1", "GameplayStarted", "DesignEvent:money=250.0",
                         "LevelCompleted", "LevelStarted:2", "GameplayStarted", "LevelFailed"}));
    const std::string b = std::to_string(before);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "OnGameStarted started=0 calls=" + b,
                        "OnGameWin started=1 calls=" + std::to_string(before + 3),
                        "OnGameStarted started=0 calls=" + std::to_string(before + 4),
                        "OnGameLost started=1 calls=" + std::to_string(before + 6)}));
}

}  // namespace
