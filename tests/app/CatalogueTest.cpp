// The level catalogue as a player gets it: what its levels are built of, and the bot playing all
// of them in order from a fresh store, on into the repeated tail.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/EconomyReport.h"
#include "app/Sim.h"
#include "engine/storage/SqliteStore.h"
#include "tests/app/TempSave.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
const std::string kData = FANUS_SOURCE_DIR "/data/";

json Read(const std::string& path) {
    std::ifstream in(kData + path);
    return json::parse(in);
}

// The component types an object file places, through every template it names.
void Components(const json& node, std::set<std::string>& types, std::set<std::string>& seen) {
    if (node.is_object()) {
        if (node.contains("type") && node["type"].is_string() && !node.contains("components"))
            types.insert(node["type"].get<std::string>());
        for (const auto& [key, value] : node.items()) {
            if (key == "template" && value.is_string() &&
                seen.insert(value.get<std::string>()).second)
                Components(Read(value.get<std::string>()), types, seen);
            Components(value, types, seen);
        }
    } else if (node.is_array()) {
        for (const json& v : node) Components(v, types, seen);
    }
}

// Every value of a field of that name anywhere in the file.
void Values(const json& node, const std::string& field, std::vector<json>& out) {
    if (node.is_object()) {
        for (const auto& [key, value] : node.items()) {
            if (key == field) out.push_back(value);
            Values(value, field, out);
        }
    } else if (node.is_array()) {
        for (const json& v : node) Values(v, field, out);
    }
}

// A copy of the first component of that type in the scene; null when there is none.
json SceneComponent(const json& scene, const std::string& type) {
    for (const json& obj : scene["objects"]) {
        if (!obj.contains("components")) continue;
        for (const json& c : obj["components"])
            if (c.value("type", "") == type) return c;
    }
    return nullptr;
}

// Twelve levels or more, each with a door pair and one of the two endings, together placing every
// track piece, the operator gate, the divider and the money shower; level 1 teaches; the repeat
// rule leaves a tail of four levels or more; the fanus catalogue unlocks its jars along the way,
// as the levels' progress bars say; money doors keep apart saves; a booster for every level.
TEST(Catalogue, TheLevelsUseEveryPieceAndBothEndingsAndUnlockTheJarsAlongTheWay) {
    const json levels = Read("catalogues/levels.json")["components"][0]["Levels"];
    const size_t n = levels.size();
    ASSERT_GE(n, 12u);
    EXPECT_TRUE(levels[0].value("hasTutorial", false));

    const json scene = Read("scenes/game.json");
    const json tuning = SceneComponent(scene, "RemoteParameters");
    ASSERT_FALSE(tuning.is_null());
    const int repeat = tuning.value("repeat_level_start", -1);
    EXPECT_GE(repeat, 0);
    EXPECT_GE(static_cast<int>(n) - repeat, 4) << "the repeated tail";
    const json manager = SceneComponent(scene, "GameManager");
    ASSERT_FALSE(manager.is_null());
    EXPECT_EQ(manager["levelBoosters"].size(), n);
    std::set<int> unlocks;
    int lastActivation = 0;
    for (const json& jar : manager["FanusDatas"]) {
        const int at = jar["ActivationLevel"].get<int>();
        EXPECT_GT(at, lastActivation) << jar["Name"];
        EXPECT_LE(at, static_cast<int>(n)) << jar["Name"] << " unlocks within the catalogue";
        lastActivation = at;
        unlocks.insert(at);
    }
    EXPECT_GE(unlocks.size(), 5u);

    std::set<std::string> placed, endings, doorSaves;
    for (size_t i = 0; i < n; ++i) {
        const std::string file = levels[i]["levelTemplate"].get<std::string>();
        SCOPED_TRACE(file);
        const json level = Read(file);
        std::set<std::string> types, seen;
        Components(level, types, seen);
        placed.insert(types.begin(), types.end());
        EXPECT_TRUE(types.count("DoubleDoorScript")) << "a door pair";
        std::vector<json> methods;
        Values(level, "method", methods);
        const bool completes = std::count(methods.begin(), methods.end(), "CompleteLevel") > 0;
        const bool runs = types.count("LevelEndManager") > 0;
        EXPECT_NE(completes, runs) << "one ending";
        endings.insert(runs ? "end-game run" : "fanus completion");
        std::vector<json> saves;
        Values(level, "saveID", saves);
        for (const json& id : saves)
            EXPECT_TRUE(doorSaves.insert(id.get<std::string>()).second) << id;

        const json& controller = level["components"][0];
        const float start = controller.value("progressStart", 0.0f);
        const float end = controller.value("progressEnd", 0.0f);
        EXPECT_LE(0.0f, start);
        EXPECT_LE(start, end);
        EXPECT_LE(end, 1.0f);
        EXPECT_EQ(controller.value("newFanusUnlocked", false),
                  unlocks.count(static_cast<int>(i) + 2) > 0)
            << "a level says it unlocked a jar when the next level brings one";
    }
    EXPECT_EQ(endings, (std::set<std::string>{"end-game run", "fanus completion"}));
    for (const char* piece : {"StackBooster",
                              "SpinningHandGrabber",
                              "SpringObstacle",
                              "Obstacle",
                              "DynamicObstacle",
                              "RotateAround",
                              "JumpPadScript",
                              "DownPadScript",
                              "JumpPadAreaCreator",
                              "BarricadeCollisionManager",
                              "MidSeperateEndCollider",
                              "RoadCollider",
                              "PoolController",
                              "LevelEndCOllider",
                              "MoneySpawner",
                              "VacuumController",
                              "CoinScalar",
                              "CoinPhysicActivator",
                              "DoorScript",
                              "WorkTableObject",
                              "CollectibleObjectScript",
                              "OperatorGate",
                              "MoneyShower",
                              "LevelEndManager",
                              "LevelEndBuildingBlock",
                              "HeavenDoorScript"})
        EXPECT_TRUE(placed.count(piece)) << piece << " is placed by no level";
}

// A fresh store: the bot wins every level of the catalogue in order, then the repeat rule brings
// back the tail from its first level; the report's wallet is the saved one.
TEST(Catalogue, TheBotWinsEveryLevelInOrderAndGoesOnIntoTheRepeatedTail) {
    const json levels = Read("catalogues/levels.json")["components"][0]["Levels"];
    const json tuning = SceneComponent(Read("scenes/game.json"), "RemoteParameters");
    ASSERT_FALSE(tuning.is_null());
    const int n = static_cast<int>(levels.size());
    const int repeat = tuning.value("repeat_level_start", -1);
    apptest::TempSave save("catalogue");
    fanus::app::SimOptions o;
    o.dataDir = kData;
    o.savePath = save.path();
    o.levels = n + 1;
    const fs::path dir = fs::path(::testing::TempDir()) / fmt::format("catalogue-{}", ::getpid());
    const std::vector<fanus::app::EconomyRun> runs =
        fanus::app::SimulateForReport(o, dir.string(), std::nullopt);
    ASSERT_EQ(runs.size(), 1u);
    const fanus::app::SimResult& r = runs[0].result;
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(static_cast<int>(r.levels.size()), n + 1);
    std::set<std::string> endings;
    for (int i = 0; i <= n; ++i) {
        const fanus::app::SimLevel& l = r.levels[size_t(i)];
        const int expected = i < n ? i : repeat + (i - n) % (n - repeat);
        EXPECT_EQ(l.index, i);
        EXPECT_EQ(l.record, levels[size_t(expected)]["levelName"].get<std::string>()) << i;
        EXPECT_TRUE(l.won) << fanus::app::FormatLevel(l);
        EXPECT_GT(l.money, 0) << fanus::app::FormatLevel(l);
        endings.insert(l.ending);
    }
    EXPECT_EQ(endings, (std::set<std::string>{"end-game run", "fanus completion"}));

    std::string error;
    ASSERT_TRUE(fanus::app::WriteEconomyReport(dir.string(), runs, error)) << error;
    std::ifstream in(dir / "economy.csv");
    auto fields = [](const std::string& text) {
        std::vector<std::string> out;
        std::stringstream split(text);
        for (std::string f; std::getline(split, f, ',');) out.push_back(f);
        return out;
    };
    std::string line, last;
    std::getline(in, line);
    const std::vector<std::string> header = fields(line);
    const size_t column =
        size_t(std::find(header.begin(), header.end(), "wallet") - header.begin());
    while (std::getline(in, line)) last = line;
    const std::vector<std::string> row = fields(last);
    ASSERT_LT(column, row.size());
    const int saved = engine::SqliteStore::Open(save.path())->GetInt("main_money", -1);
    EXPECT_EQ(row[column], std::to_string(saved)) << last;
    EXPECT_EQ(r.levels.back().wallet, saved);
    fs::remove_all(dir);
}

}  // namespace
