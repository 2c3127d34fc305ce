#pragma once
// The headless autoplay: plays levels of the game scene with a fixed step through the dummy
// player and the scripted touch input, as a player would tap the screens.
#include <cstdint>
#include <string>
#include <vector>

namespace fanus::app {

struct SimOptions {
    int levels = 3;
    bool lose = false;
    std::string dataDir;   // the data folder (RunSim looks for it when none is given)
    std::string savePath;  // empty: sim.db in the user data folder, apart from the game's save
    uint64_t seed = 0x5eed;
    double dt = 1.0 / 60.0;
    // Game time between the start of a level and its win or loss.
    double runSeconds = 2.0;
};

struct SimLevel {
    int index = 0;       // the level index played (0-based)
    std::string record;  // the level record's name; empty when the level has none
    bool won = false;
    int wallet = 0;  // after the result
};

struct SimResult {
    std::vector<SimLevel> levels;
    int frames = 0;
    double gameSeconds = 0.0;
    std::string error;  // empty when every level was played
    bool ok() const { return error.empty(); }
};

// Must be called with no engine current on this thread (it makes its own).
SimResult Simulate(const SimOptions& options);

// "level 3 \"Level 3\" won, wallet 450"
std::string FormatLevel(const SimLevel& level);
// "3 levels: 2 won, 1 lost; wallet 450; 512 frames, 8.53 s"
std::string FormatTotals(const SimResult& result);

}  // namespace fanus::app
