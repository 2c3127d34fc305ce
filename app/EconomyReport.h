#pragma once
// The economy report of fanus sim --report: per level of a run (and of a run to compare it with)
// the ending, the game time, the coins caught, the level money, the gold earned, the wallet, the
// upgrades and the fanus reached, as a CSV table and a chart, so that a designer sees the money
// curve at a glance.
#include <optional>
#include <string>
#include <vector>

#include "app/Sim.h"
#include "engine/render/RgbaImage.h"

namespace fanus::app {

struct EconomyRun {
    std::string bot;  // "smart" or "straight": the driver of the run
    SimResult result;
};

inline constexpr const char* kEconomyCsvHeader =
    "run,level,record,result,ending,seconds,coins,level_money,gold_earned,spent,wallet,"
    "table_upgrade,gold_multiplier,fanus,fanus_name";
inline constexpr int kEconomyChartWidth = 1280;
inline constexpr int kEconomyChartHeight = 720;

// The header line, then one line per level of every run, in run order.
std::string EconomyCsv(const std::vector<EconomyRun>& runs);
// Level money as bars and the wallet as a line per level, the level-start purchases marked; the
// first run in the game's colours, a second one beside it. Empty, with the reason, when the
// chart's font cannot be read.
engine::RgbaImage DrawEconomyChart(const std::vector<EconomyRun>& runs, std::string& error);
// dir/economy.csv and dir/economy.png (dir is made when missing); false with the reason.
bool WriteEconomyReport(const std::string& dir, const std::vector<EconomyRun>& runs,
                        std::string& error);
// The run of options and, with compare, a run of that driver from the store as it stood before
// (its own copy of the store, beside the report): every level played from the same wallet,
// upgrades and doors. Must be called with no engine current.
std::vector<EconomyRun> SimulateForReport(const SimOptions& options, const std::string& dir,
                                          std::optional<SimOptions::Driver> compare);

}  // namespace fanus::app
