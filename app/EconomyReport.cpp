/*
 * Runs the simulation once or twice and turns the results into a table and a chart.
 * SimulateForReport yields the runs in order, the compared one last, and WriteEconomyReport takes
 * such a list and writes the CSV before it draws the PNG. A chart that fails therefore leaves the
 * finished CSV in place. The two runs share no store: the second works on a copy taken before the
 * first one starts.
 */
#include "app/EconomyReport.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "engine/storage/SqliteStore.h"

namespace fanus::app {

namespace {

namespace fs = std::filesystem;

// A field as CSV holds it: quoted (quotes doubled) when it carries a comma, quote or line break.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // The text a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

const char* DriverName(SimOptions::Driver driver) {
    return driver == SimOptions::Driver::Straight ? "straight"
           : driver == SimOptions::Driver::Bot    ? "smart"
                                                  : "stand-in";
}

void RemoveStore(const fs::path& path) {
    std::error_code ec;
    // SQLite may keep -wal and -shm files beside a database, and they must go with it, or old ones
    // would sit next to a new copy.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix, ec);
}

}  // namespace

std::string EconomyCsv(const std::vector<EconomyRun>& runs) {
    std::string out = std::string(kEconomyCsvHeader) + "\n";
    for (const EconomyRun& run : runs) {
        for (const SimLevel& l : run.result.levels) {
            // The fifteen values must stay in the order of kEconomyCsvHeader.
            out += fmt::format("{},{},{},{},{},{:.2f},{},{},{},{},{},{},{},{},{}\n", Field(run.bot),
                               l.index, Field(l.record), l.won ? "won" : "lost", Field(l.ending),
                               l.seconds, l.coins, l.money, l.goldEarned, l.spent, l.wallet,
                               l.tableUpgrade, l.goldMultiplier, l.fanus, Field(l.fanusName));
        }
    }
    return out;
}

bool WriteEconomyReport(const std::string& dir, const std::vector<EconomyRun>& runs,
                        std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = fmt::format("cannot make the report folder '{}': {}", dir, ec.message());
        return false;
    }
    const fs::path csv = fs::path(dir) / "economy.csv";
    {
        std::ofstream out(csv, std::ios::binary | std::ios::trunc);
        out << EconomyCsv(runs);
        // Closed before the test so that an error in the last flush shows in the stream's state.
        out.close();
        if (!out) {
            error = fmt::format("cannot write '{}'", csv.string());
            return false;
        }
    }
    const engine::RgbaImage chart = DrawEconomyChart(runs, error);
    // DrawEconomyChart has already put the reason in error.
    if (chart.empty()) return false;
    return engine::WritePng((fs::path(dir) / "economy.png").string(), chart, &error);
}

std::vector<EconomyRun> SimulateForReport(const SimOptions& options, const std::string& dir,
                                          std::optional<SimOptions::Driver> compare) {
    SimOptions first = options;
    if (first.savePath.empty()) first.savePath = (engine::UserDataFolder() / "sim.db").string();
    // The store as it stands now is the start of the compared run too.
    const fs::path copy = fs::path(dir) / "compare.db";
    std::error_code ec;
    if (compare) {
        fs::create_directories(dir, ec);
        // A copy left from an earlier report must not stand in when there is no store to copy now.
        RemoveStore(copy);
        // The -wal file can hold commits not yet moved into the main file; SQLite rebuilds the
        // -shm file itself.
        for (const char* suffix : {"", "-wal"}) {
            const fs::path from = first.savePath + suffix;
            if (fs::exists(from, ec)) fs::copy_file(from, copy.string() + suffix, ec);
        }
    }
    std::vector<EconomyRun> runs;
    runs.push_back({DriverName(first.driver), Simulate(first)});
    // A failed first run is returned alone, with nothing to compare.
    if (compare && runs.front().result.ok()) {
        SimOptions second = options;
        second.driver = *compare;
        second.savePath = copy.string();
        second.record.clear();
        runs.push_back({DriverName(*compare), Simulate(second)});
    }
    if (compare) RemoveStore(copy);
    return runs;
}

}  // namespace fanus::app
