#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/EconomyReport.h"
#include "app/Sim.h"
#include "engine/render/RgbaImage.h"
#include "engine/storage/SqliteStore.h"
#include "tests/app/TempSave.h"

namespace {

namespace fs = std::filesystem;
using apptest::TempSave;
using fanus::app::EconomyCsv;
using fanus::app::EconomyRun;
using fanus::app::SimLevel;
using fanus::app::SimOptions;

// The fields of a CSV line, quotes undone.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            out.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A level as its sim line gives it, in the order of the report's columns.
std::vector<std::string> Expected(const std::string& bot, const SimLevel& l) {
    return {bot,
            std::to_string(l.index),
            l.record,
            l.won ? "won" : "lost",
            l.ending,
            fmt::format("{:.2f}", l.seconds),
            std::to_string(l.coins),
            std::to_string(l.money),
            std::to_string(l.goldEarned),
            std::to_string(l.spent),
            std::to_string(l.wallet),
            std::to_string(l.tableUpgrade),
            std::to_string(l.goldMultiplier),
            std::to_string(l.fanus),
            l.fanusName};
}

// A short run from a wallet of 40, compared with the straight line from the same store: the table
// holds each run's levels as the sim's lines give them, both runs start from the wallet of 40, the
// bot's wallet is the one saved, and the chart is written at its size with the bars, the wallet
// lines and the labels drawn.
TEST(EconomyReport, TheTableAndTheChartOfAShortRunAgainstTheStraightLine) {
    TempSave save("economy_report");
    engine::SqliteStore::Open(save.path())->SetInt("main_money", 40);
    SimOptions o;
    o.dataDir = FANUS_SOURCE_DIR "/data";
    o.savePath = save.path();
    o.levels = 2;
    const fs::path dir = fs::path(::testing::TempDir()) / fmt::format("economy-{}", ::getpid());
    fs::remove_all(dir);
    const std::vector<EconomyRun> runs =
        fanus::app::SimulateForReport(o, dir.string(), SimOptions::Driver::Straight);
    ASSERT_EQ(runs.size(), 2u);
    for (const EconomyRun& run : runs) ASSERT_TRUE(run.result.ok()) << run.bot << run.result.error;
    EXPECT_EQ(runs[0].bot, "smart");
    EXPECT_EQ(runs[1].bot, "straight");
    EXPECT_FALSE(fs::exists(dir / "compare.db")) << "the compared run's store copy is removed";

    std::string error;
    ASSERT_TRUE(fanus::app::WriteEconomyReport(dir.string(), runs, error)) << error;
    std::ifstream in(dir / "economy.csv");
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> lines = Lines(text.str());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "run,level,record,result,ending,seconds,coins,level_money,gold_earned,spent,wallet,"
              "table_upgrade,gold_multiplier,fanus,fanus_name");
    size_t row = 1;
    for (const EconomyRun& run : runs) {
        ASSERT_EQ(run.result.levels.size(), 2u) << run.bot;
        const SimLevel& first = run.result.levels[0];
        EXPECT_EQ(first.wallet - first.goldEarned + first.spent, 40) << run.bot;
        for (const SimLevel& l : run.result.levels) {
            EXPECT_EQ(Fields(lines[row++]), Expected(run.bot, l));
            EXPECT_TRUE(l.won) << run.bot << " level " << l.index;
            EXPECT_GT(l.coins, 0) << run.bot << " level " << l.index;
            const std::string line = fanus::app::FormatLevel(l);
            EXPECT_NE(line.find(fmt::format("money {}, ", l.money)), std::string::npos) << line;
            EXPECT_NE(line.find(fmt::format("wallet {}, ", l.wallet)), std::string::npos) << line;
        }
    }
    EXPECT_EQ(engine::SqliteStore::Open(save.path())->GetInt("main_money", -1),
              runs[0].result.levels.back().wallet);
    EXPECT_GT(runs[0].result.levels[0].money, runs[1].result.levels[0].money);

    engine::RgbaImage png;
    ASSERT_TRUE(engine::ReadPng((dir / "economy.png").string(), png, &error)) << error;
    EXPECT_EQ(png.width, fanus::app::kEconomyChartWidth);
    EXPECT_EQ(png.height, fanus::app::kEconomyChartHeight);
    EXPECT_EQ(png.width, 1280);
    EXPECT_EQ(png.height, 720);
    // The gold and orange bars, the green and blue wallet lines and the white labels are there.
    std::set<std::string> seen;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const engine::Color c = png.At(x, y);
            auto is = [&](int r, int g, int b) {
                return std::abs(c.r * 255 - r) < 3 && std::abs(c.g * 255 - g) < 3 &&
                       std::abs(c.b * 255 - b) < 3;
            };
            if (is(0xF7, 0xC8, 0x43)) seen.insert("gold bar");
            if (is(0xF2, 0x9E, 0x38)) seen.insert("orange bar");
            if (is(0x35, 0xC4, 0x6A)) seen.insert("green line");
            if (is(0x3F, 0xA2, 0xF2)) seen.insert("blue line");
            if (is(0xFF, 0xFF, 0xFF)) seen.insert("white label");
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"gold bar", "orange bar", "green line", "blue line",
                                           "white label"}));
    fs::remove_all(dir);
}

// Names with a comma or a quote stay one field; a lost level has no ending.
TEST(EconomyReport, FieldsWithCommasAndQuotesStayWhole) {
    EconomyRun run{"smart", {}};
    SimLevel lost;
    lost.index = 3;
    lost.record = "Rise, \"Fall\"";
    lost.fanusName = "Jar, Big";
    lost.seconds = 2.005;
    run.result.levels.push_back(lost);
    const std::vector<std::string> lines = Lines(EconomyCsv({run}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "smart,3,\"Rise, \"\"Fall\"\"\",lost,,2.00,0,0,0,0,0,0,0,0,\"Jar, Big\"");
    EXPECT_EQ(Fields(lines[1]), Expected("smart", lost));
}

}  // namespace
