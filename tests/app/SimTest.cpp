#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Sim.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Template.h"
#include "engine/storage/SqliteStore.h"
#include "game/economy/LevelStartUpgradeSystem.h"
#include "template/controllers/GameController.h"
#include "template/controllers/LocomotionRunnerController.h"
#include "template/controllers/SimpleRunnerController.h"
#include "template/managers/LevelManager.h"
#include "tests/app/TempSave.h"

namespace {

using apptest::TempSave;
using fanus::app::FormatLevel;
using fanus::app::FormatTotals;
using fanus::app::SimLevel;
using fanus::app::SimOptions;
using fanus::app::SimResult;
using fanus::app::Simulate;
using TamselTemplate::Controllers::GameController;

SimOptions Options(const std::string& save, int levels) {
    SimOptions o;
    o.dataDir = FANUS_SOURCE_DIR "/data";
    o.savePath = save;
    o.levels = levels;
    o.driver = SimOptions::Driver::StandIn;
    o.runSeconds = 0.5;
    return o;
}

std::vector<std::string> Lines(const SimResult& r) {
    std::vector<std::string> out;
    for (const auto& l : r.levels) out.push_back(FormatLevel(l));
    return out;
}

TEST(Sim, TwoRunsAgainstOneStoreContinueFromItsLevelAndWallet) {
    TempSave save("sim_continue");
    SimResult first = Simulate(Options(save.path(), 2));
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_EQ(
        Lines(first),
        (std::vector<std::string>{
            "level 0 \"Level 1\" won, money 0, fanus 1 \"Small Jar\", 0.52 s, fanus completion, "
            "gold +100, wallet 100, upgrades table 0 gold 0",
            "level 1 \"Level 2\" won, money 0, fanus 1 \"Small Jar\", 0.52 s, fanus completion, "
            "gold +150, wallet 250, upgrades table 0 gold 0"}));
    EXPECT_EQ(FormatTotals(first).substr(0, 36), "2 levels: 2 won, 0 lost; wallet 250;");

    SimResult second = Simulate(Options(save.path(), 1));
    ASSERT_TRUE(second.ok()) << second.error;
    EXPECT_EQ(
        Lines(second),
        (std::vector<std::string>{
            "level 2 \"Level 3\" won, money 0, fanus 1 \"Small Jar\", 0.52 s, fanus completion, "
            "gold +200, wallet 450, upgrades table 0 gold 0"}));
}

TEST(Sim, LosingRetriesTheSameLevelAndEarnsNothing) {
    TempSave save("sim_lose");
    SimOptions o = Options(save.path(), 2);
    o.lose = true;
    SimResult r = Simulate(o);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(
        Lines(r),
        (std::vector<std::string>{
            "level 0 \"Level 1\" lost, money 0, fanus 1 \"Small Jar\", 0.52 s, gold +0, wallet 0, "
            "upgrades table 0 gold 0",
            "level 0 \"Level 1\" lost, money 0, fanus 1 \"Small Jar\", 0.52 s, gold +0, wallet 0, "
            "upgrades table 0 gold 0"}));
    EXPECT_EQ(FormatTotals(r).substr(0, 34), "2 levels: 0 won, 2 lost; wallet 0;");
}

TEST(Sim, ASeedRepeatsTheRandomLevelsPastTheEnd) {
    auto run = [](const std::string& name, uint64_t seed) {
        TempSave save(name);
        SimOptions o = Options(save.path(), 8);
        o.seed = seed;
        SimResult r = Simulate(o);
        EXPECT_TRUE(r.ok()) << r.error;
        return r;
    };
    SimResult a = run("sim_seed_a", 11), b = run("sim_seed_b", 11);
    ASSERT_EQ(a.levels.size(), 8u);
    EXPECT_EQ(Lines(a), Lines(b));
    EXPECT_EQ(a.frames, b.frames);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.levels[i].record, "Level " + std::to_string(i + 1));
    for (const auto& l : a.levels) EXPECT_FALSE(l.record.empty()) << "level " << l.index;
}

// The bot plays the first level to its fanus completion with finger drags, earning more than a
// runner kept on the centre line; the same seed gives the same lines.
TEST(Sim, TheBotPlaysTheRoadToTheEndAndBeatsTheStraightLine) {
    auto run = [](const std::string& name, SimOptions::Driver driver) {
        TempSave save(name);
        SimOptions o = Options(save.path(), 1);
        o.driver = driver;
        SimResult r = Simulate(o);
        EXPECT_TRUE(r.ok()) << r.error;
        return r;
    };
    SimResult bot = run("sim_bot_a", SimOptions::Driver::Bot);
    SimResult again = run("sim_bot_b", SimOptions::Driver::Bot);
    SimResult straight = run("sim_straight", SimOptions::Driver::Straight);
    ASSERT_EQ(bot.levels.size(), 1u);
    ASSERT_EQ(straight.levels.size(), 1u);
    EXPECT_EQ(Lines(bot), Lines(again));
    EXPECT_EQ(
        Lines(bot),
        std::vector<std::string>{
            "level 0 \"Level 1\" won, money 265, fanus 3 \"Big Jar\", 12.33 s, fanus completion, "
            "gold +2, wallet 2, upgrades table 0 gold 0"});
    EXPECT_TRUE(straight.levels[0].won);
    EXPECT_GT(bot.levels[0].money, straight.levels[0].money);
}

// A level follows the same level with nothing of the last one's end in it: the finish the
// character stood at, its completion and its win stay with the level they belong to. With a
// catalogue of the first level alone, every level after it is that level again.
TEST(Sim, TheSameLevelTwiceInARowIsPlayedInFullBothTimes) {
    TempSave save("sim_same_twice");
    SimOptions o = Options(save.path(), 3);
    o.driver = SimOptions::Driver::Straight;
    // The engine and its sinks end with the run: each completion is noted as it is said, with
    // whether a level was being played then.
    struct Completions : engine::LogSink {
        Completions(std::vector<bool>& n, engine::Ref<GameController> g) : during(n), game(g) {}
        void Write(engine::LogLevel, std::string_view text) override {
            if (text.starts_with("TotalMoneyEarned is =")) during.push_back(game->IsGameStarted);
        }
        std::vector<bool>& during;
        engine::Ref<GameController> game;
    };
    std::vector<bool> completions;
    int wins = 0;
    o.prepare = [&](engine::Engine& e) {
        e.FindObjectOfType<TamselTemplate::Managers::LevelManager>()->Levels.resize(1);
        auto* game = e.FindObjectOfType<GameController>();
        e.log.AddSink<Completions>(completions, game);
        game->OnGameWin.Subscribe([&] { ++wins; });
    };
    SimResult r = Simulate(o);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.levels.size(), 3u);
    // The money may differ, since a drawn level has a booster of its own.
    const SimLevel& first = r.levels[0];
    EXPECT_EQ(first.fanus, 2);
    EXPECT_EQ(fmt::format("{:.2f}", first.seconds), "12.33");
    for (const SimLevel& l : r.levels) {
        EXPECT_EQ(l.record, "Level 1");
        EXPECT_TRUE(l.won) << l.index;
        EXPECT_EQ(l.ending, "fanus completion") << l.index;
        EXPECT_EQ(l.fanus, first.fanus) << "level " << l.index << " is played in full";
        EXPECT_NEAR(l.seconds, first.seconds, 1e-9) << "level " << l.index << " is played in full";
        EXPECT_GT(l.money, 0) << l.index;
    }
    EXPECT_EQ(completions, std::vector<bool>(3, true))
        << "one completion a level, while it is played";
    EXPECT_EQ(wins, 3);
}

// The fourth level is built of track pieces: the bot keeps the stack off its obstacles, hands,
// spring and coin zones, takes its booster, chooses a divider lane, and ends well above a runner
// that keeps to the centre line and runs into them.
TEST(Sim, TheBotFinishesTheLevelOfTrackPiecesWellAheadOfTheStraightLine) {
    auto fourth = [](const std::string& name, SimOptions::Driver driver) {
        TempSave save(name);
        EXPECT_TRUE(Simulate(Options(save.path(), 3)).ok()) << "the stand-in wins levels 1 to 3";
        SimOptions o = Options(save.path(), 1);
        o.driver = driver;
        SimResult r = Simulate(o);
        EXPECT_TRUE(r.ok()) << r.error;
        return r;
    };
    SimResult bot = fourth("sim_pieces_bot", SimOptions::Driver::Bot);
    SimResult straight = fourth("sim_pieces_straight", SimOptions::Driver::Straight);
    ASSERT_EQ(bot.levels.size(), 1u);
    ASSERT_EQ(straight.levels.size(), 1u);
    EXPECT_EQ(bot.levels[0].record, "Level 4");
    EXPECT_TRUE(bot.levels[0].won);
    EXPECT_TRUE(straight.levels[0].won);
    EXPECT_GT(bot.levels[0].money, 2 * straight.levels[0].money);
}

// The animated character stands in for the runner: the bot's drags turn it through its animator
// and it still plays the first level to its end.
TEST(Sim, TheLocomotionCharacterPlaysALevelInTheRunnersPlace) {
    TempSave save("sim_locomotion");
    SimOptions o = Options(save.path(), 1);
    o.driver = SimOptions::Driver::Bot;
    o.player = "templates/player/locomotion_player.json";
    bool animated = false;
    bool runner = true;
    o.prepare = [&](engine::Engine& e) {
        animated = e.FindObjectOfType<TamselTemplate::Controllers::LocomotionRunnerController>();
        runner = e.FindObjectOfType<TamselTemplate::Controllers::SimpleRunnerController>();
    };
    SimResult r = Simulate(o);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(animated);
    EXPECT_FALSE(runner);
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_TRUE(r.levels[0].won);
    EXPECT_EQ(r.levels[0].ending, "fanus completion");
    EXPECT_GT(r.levels[0].seconds, 10.0) << "run to the level's end, not won by a stand-in";
    EXPECT_GT(r.levels[0].money, 0);
}

// A catalogue of fixture levels, so that the whole game below keeps its figures whatever the
// game's own levels become: an end-game run past a door owing 600 and one that no level money
// pays off, a road ending in the fanus completion, and the run twice more.
void PlayFixtureLevels(engine::Engine& e) {
    auto& assets = e.GetService<engine::AssetDatabase>();
    std::vector<TamselTemplate::Data::LevelData> levels;
    for (const char* name : {"doors_ahead", "jar_road", "doors_ahead", "doors_ahead"}) {
        const std::string path = fmt::format("templates/levels/{}.json", name);
        std::ifstream in(
            fmt::format("{}/tests/app/fixtures/levels/{}.json", FANUS_SOURCE_DIR, name));
        std::stringstream text;
        text << in.rdbuf();
        assets.AddFile(path, text.str());
        TamselTemplate::Data::LevelData level;
        level.levelName = name;
        level.levelTemplate = engine::Template::Load(path);
        levels.push_back(level);
    }
    e.FindObjectOfType<TamselTemplate::Managers::LevelManager>()->Levels = levels;
}

// What a run against a save did to the wallet, seen from the game controller itself: each rise
// is gold credited, each fall a purchase.
struct WalletWatch {
    int credited = 0, paid = 0;
    std::vector<int> prices[2];  // the fixture's, of the table upgrade and the gold multiplier
};

SimOptions WholeGame(const std::string& save, int levels, WalletWatch& watch) {
    SimOptions o = Options(save, levels);
    o.driver = SimOptions::Driver::Bot;
    o.prepare = [&watch](engine::Engine& e) {
        PlayFixtureLevels(e);
        using Types = LevelStartUpgradeSystem::LevelStartUpgradeTypes;
        watch.prices[0] = {5, 10, 15, 20, 25, 30, 35, 40};
        watch.prices[1] = {8, 12, 16, 20, 24, 28, 32, 36};
        e.FindObjectOfType<LevelStartUpgradeSystem>()->levelPrices = {
            {Types::PlayerTableUpgrade, watch.prices[0]}, {Types::GoldMultiplier, watch.prices[1]}};
        auto* game = e.FindObjectOfType<GameController>();
        game->OnMoneyChanged.Subscribe([&watch, last = game->Money](int money) mutable {
            (money > last ? watch.credited : watch.paid) += std::abs(money - last);
            last = money;
        });
    };
    return o;
}

int PriceOfLevels(const std::vector<int>& prices, int from, int to) {
    int sum = 0;
    for (int l = from; l < to; ++l) sum += prices.at(static_cast<size_t>(l));
    return sum;
}

// The fixture's doors and what they owe before anything is paid (and while nothing is saved).
const std::map<std::string, int> kDoorHealths = {{"whole_game_door_1", 600},
                                                 {"whole_game_door_2", 100000}};

struct Saved {
    int wallet = 0, table = 0, gold = 0;
    std::map<std::string, int> doors;
};

Saved ReadSave(const std::string& path) {
    using Types = LevelStartUpgradeSystem::LevelStartUpgradeTypes;
    Saved s;
    auto store = engine::SqliteStore::Open(path);
    EXPECT_TRUE(store);
    if (!store) return s;
    s.wallet = store->GetInt(GameController::kMoneyKey, -1);
    s.table = store->GetInt(LevelStartUpgradeSystem::KeyOf(Types::PlayerTableUpgrade), -1);
    s.gold = store->GetInt(LevelStartUpgradeSystem::KeyOf(Types::GoldMultiplier), -1);
    for (const auto& [id, health] : kDoorHealths) s.doors[id] = store->GetInt(id, health);
    return s;
}

std::map<std::string, int> Doors(const std::vector<std::pair<std::string, int>>& doors) {
    return {doors.begin(), doors.end()};
}

// The bot plays three levels from a fresh save, pressing convert and buying what it can afford;
// the game is then started again on that save for the fourth. The wallet, the upgrade levels
// and what each door still owes carry over exactly, every purchase costs its listed price, and
// the wallet holds every gold coin credited less those purchases.
TEST(Sim, AWholeGameCarriesItsWalletUpgradesAndDoorsAcrossARestart) {
    TempSave save("sim_whole_game");
    WalletWatch watch;
    const SimResult first = Simulate(WholeGame(save.path(), 3, watch));
    ASSERT_TRUE(first.ok()) << first.error;
    ASSERT_EQ(first.levels.size(), 3u);
    std::vector<std::string> endings;
    for (const SimLevel& l : first.levels) endings.push_back(l.ending);
    EXPECT_EQ(endings,
              (std::vector<std::string>{"end-game run", "fanus completion", "end-game run"}));
    const SimLevel& run = first.levels[0];
    const SimLevel& again = first.levels[2];
    EXPECT_EQ(Doors(run.doorsAtStart), kDoorHealths);
    EXPECT_EQ(Doors(run.doorsAtEnd).at("whole_game_door_1"), 0) << "the first door is paid off";
    EXPECT_LT(Doors(run.doorsAtEnd).at("whole_game_door_2"), 100000);
    EXPECT_EQ(again.doorsAtStart, run.doorsAtEnd) << "the doors wait through the level between";
    EXPECT_LT(Doors(again.doorsAtEnd).at("whole_game_door_2"),
              Doors(again.doorsAtStart).at("whole_game_door_2"));
    for (const SimLevel& l : first.levels) EXPECT_GT(l.goldEarned, 0) << l.index;

    const Saved saved = ReadSave(save.path());
    EXPECT_EQ(saved.wallet, again.wallet);
    EXPECT_EQ(saved.table, again.tableUpgrade);
    EXPECT_EQ(saved.gold, again.goldMultiplier);
    EXPECT_EQ(saved.doors, Doors(again.doorsAtEnd));
    EXPECT_GT(watch.paid, 0) << "upgrades were bought";
    EXPECT_EQ(watch.paid, PriceOfLevels(watch.prices[0], 0, saved.table) +
                              PriceOfLevels(watch.prices[1], 0, saved.gold));
    EXPECT_EQ(saved.wallet, watch.credited - watch.paid);
    int earned = 0;
    for (const SimLevel& l : first.levels) earned += l.goldEarned;
    EXPECT_EQ(earned, watch.credited);

    WalletWatch later;
    const SimResult second = Simulate(WholeGame(save.path(), 1, later));
    ASSERT_TRUE(second.ok()) << second.error;
    ASSERT_EQ(second.levels.size(), 1u);
    const SimLevel& last = second.levels[0];
    EXPECT_EQ(last.index, 3);
    EXPECT_EQ(last.ending, "end-game run");
    EXPECT_EQ(Doors(last.doorsAtStart), saved.doors) << "every door owes what it owed at the end";
    EXPECT_EQ(later.paid, PriceOfLevels(later.prices[0], saved.table, last.tableUpgrade) +
                              PriceOfLevels(later.prices[1], saved.gold, last.goldMultiplier));
    EXPECT_EQ(last.spent, later.paid);
    EXPECT_EQ(last.goldEarned, later.credited);
    EXPECT_EQ(last.wallet, saved.wallet + later.credited - later.paid);
    const Saved end = ReadSave(save.path());
    EXPECT_EQ(end.wallet, last.wallet);
    EXPECT_EQ(end.table, last.tableUpgrade);
    EXPECT_EQ(end.gold, last.goldMultiplier);
    EXPECT_EQ(end.doors, Doors(last.doorsAtEnd));
    EXPECT_LT(end.doors.at("whole_game_door_2"), saved.doors.at("whole_game_door_2"));
}

TEST(Sim, ProblemsEndTheRunWithTheirReason) {
    TempSave save("sim_problem");
    SimOptions o = Options(save.path(), 1);
    o.dataDir = FANUS_SOURCE_DIR "/tests/app/no-such-folder";
    EXPECT_EQ(Simulate(o).error, "no data folder at '" + o.dataDir + "'");

    // A build whose first scene has no game controller.
    o.dataDir = FANUS_SOURCE_DIR "/tests/template/managers/fixtures/multiscene";
    SimResult r = Simulate(o);
    EXPECT_EQ(r.error, "the game scene has no game controller");
    EXPECT_TRUE(r.levels.empty());

    o.dataDir = FANUS_SOURCE_DIR "/data";
    o.player = "templates/player/nobody.json";
    EXPECT_EQ(Simulate(o).error,
              "cannot use the player template 'templates/player/nobody.json': there is no such "
              "file");
}

TEST(Sim, CommandLineErrorsExitWithUsageCode) {
    const std::vector<std::vector<std::string>> bad = {
        {"--levels"},
        {"--levels", "x"},
        {"--levels", "-1"},
        {"--seed", "1e3"},
        {"--save"},
        {"--bogus"},
        {"--bot"},
        {"--bot", "clever"},
        {"--player"},
        {"--player", "templates/player/locomotion_player.json", "--record", "/tmp/x.replay"}};
    for (const auto& args : bad) {
        EXPECT_EQ(fanus::app::RunSim(args), 2) << ::testing::PrintToString(args);
    }
    EXPECT_EQ(fanus::app::RunSim({"--help"}), 0);
}

}  // namespace
