// The analytics file of a bot run of two levels, an end-game run past money doors and a money
// shower before a fanus completion, with upgrades bought between them: every call the game
// makes, at its point and in its order, each design event with its value, and nothing else sent
// to the publisher.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Sim.h"
#include "engine/core/Engine.h"
#include "engine/services/Analytics.h"
#include "template/managers/LevelManager.h"
#include "tests/app/TempSave.h"

namespace {

namespace fs = std::filesystem;
using fanus::app::SimLevel;
using fanus::app::SimOptions;
using fanus::app::SimResult;

// One letter a call: U upgrade bought, S level started, G gameplay started, F fanus maxed,
// E level-end money earned, D door unlocked, M the win's money, C completed, L failed; each
// design event's value and the level number follow in brackets.
std::string Token(const nlohmann::json& line) {
    const std::string call = line.at("call");
    const nlohmann::json& args = line.at("args");
    if (call == "LevelStarted") return "S" + args.at("level").dump();
    if (call == "GameplayStarted") return "G";
    if (call == "LevelCompleted") return "C";
    if (call == "LevelFailed") return "L";
    if (call != "DesignEvent") return "?" + call;
    const std::string name = args.at("name");
    const auto value = static_cast<long long>(args.at("value").get<double>());
    const std::string v = "(" + std::to_string(value) + ")";
    if (name == "idle_upgrade") return "U" + v;
    if (name == "fanus_maxed") return "F" + v;
    if (name == "level_end_money_earned") return "E" + v;
    if (name == "door_unlocked") return "D" + v;
    if (name == "money") return "M" + v;
    return "?" + name;
}

int DoorsOpened(const SimLevel& l) {
    int n = 0;
    for (const auto& [key, owed] : l.doorsAtStart) {
        for (const auto& [endKey, left] : l.doorsAtEnd) n += key == endKey && owed > 0 && left <= 0;
    }
    return n;
}

TEST(AnalyticsOfABotRun, HoldsTheGamesCallsAtTheirPointsAndInOrder) {
    apptest::TempSave save("analytics_run");
    const fs::path file = fs::path(save.path() + ".analytics.jsonl");
    fs::remove(file);
    SimOptions o;
    o.dataDir = FANUS_SOURCE_DIR "/data";
    o.savePath = save.path();
    o.levels = 2;
    // From the fifth level on.
    o.prepare = [&](engine::Engine& e) {
        auto& levels = e.FindObjectOfType<TamselTemplate::Managers::LevelManager>()->Levels;
        levels.erase(levels.begin(), levels.begin() + 4);
        e.GetService<engine::AnalyticsService>().SetBackend(
            std::make_unique<engine::JsonLinesAnalytics>(file));
    };
    const SimResult r = fanus::app::Simulate(o);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.levels.size(), 2u);

    std::vector<std::string> tokens;
    std::ifstream in(file);
    for (std::string text; std::getline(in, text);) {
        const nlohmann::json line = nlohmann::json::parse(text);
        if (line.at("service") == "analytics") tokens.push_back(Token(line));
    }
    fs::remove(file);
    std::string run;
    for (const std::string& t : tokens) run += t + " ";

    // Level by level: the upgrades bought on its start screen (each at the level it reached),
    // its start with its number, then while it runs the fanus's overflows, and on an end-game
    // run the money earned at the line and each door paid open; the win's level money, its
    // completion.
    std::string expected;
    int upgrades = 0;
    bool endGameRun = false, doorsOpened = false;
    for (const SimLevel& l : r.levels) {
        ASSERT_TRUE(l.won) << l.index;
        const int bought = l.tableUpgrade + l.goldMultiplier - upgrades;
        upgrades += bought;
        expected += "(U\\(\\d+\\) ){" + std::to_string(bought) + "}";
        expected += "S" + std::to_string(l.index + 1) + " G (F\\(0\\) )*";
        const std::string money = std::to_string(l.money);
        if (l.ending == "end-game run") {
            // The line reports the money the level brought to it; the walk past the doors spends
            // it, and the win reports what the level money is then.
            endGameRun = true;
            doorsOpened = doorsOpened || DoorsOpened(l) > 0;
            expected += "E\\(" + money + "\\) ((F|D)\\(0\\) )*M\\(\\d+\\) C ";
        } else {
            EXPECT_EQ(l.ending, "fanus completion") << l.index;
            expected += "M\\(" + money + "\\) C ";
        }
    }
    EXPECT_TRUE(std::regex_match(run, std::regex(expected))) << run << "\nwanted " << expected;
    EXPECT_TRUE(endGameRun && doorsOpened) << "the run met the level end's calls too";

    // Each end-game run sends one door_unlocked for every door it paid open.
    size_t at = 0;
    for (const SimLevel& l : r.levels) {
        at = run.find("S" + std::to_string(l.index + 1) + " ", at);
        ASSERT_NE(at, std::string::npos);
        const size_t end = run.find(" C ", at);
        int doors = 0;
        for (size_t p = run.find("D(0)", at); p < end; p = run.find("D(0)", p + 1)) ++doors;
        EXPECT_EQ(doors, DoorsOpened(l)) << "level " << l.index;
        at = end;
    }
}

}  // namespace
