#pragma once
// The headless autoplay: plays levels of the game scene with a fixed step, the runner steered by
// the autoplay bot through the scripted touch input (or ended by a stand-in player), tapping the
// screens as a player would.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/IdleSim.h"

namespace engine {
class Engine;
struct Replay;
}  // namespace engine

namespace fanus::app {

struct SimOptions {
    // Who ends the levels: the bot steering the runner to the level's end, the same keeping to
    // the centre line, or a stand-in player that wins (or loses) after runSeconds.
    enum class Driver { Bot, Straight, StandIn };
    int levels = 3;
    Driver driver = Driver::Bot;
    // With the stand-in: lose each level (and retry it) instead of winning.
    bool lose = false;
    std::string dataDir;   // the data folder (RunSim looks for it when none is given)
    std::string savePath;  // empty: sim.db in the user data folder, apart from the game's save
    std::string player;    // a template standing in for the scene's player; empty: its own
    uint64_t seed = 0x5eed;
    double dt = 1.0 / 60.0;
    // The stand-in's game time between the start of a level and its win or loss.
    double runSeconds = 2.0;
    // Called once the game scene is loaded, before its first frame: tests listen in on the
    // engine or narrow the scene there.
    std::function<void(engine::Engine&)> prepare;
    // Runs each frame's Engine::Step in its place when set (a benchmark times the frames there).
    std::function<void(engine::Engine&, double dt)> step;
    // Where to write a replay of the run (app/Replay.h); empty: none. The bot's runs only.
    std::string record;
    // Note what the engine holds as each level stands (SimLevel::stats).
    bool stats = false;
    // Where to append each state of the save as it is written (app/SaveLog.h); empty: nowhere.
    std::string saveLog;
};

// What the engine and the process hold at a moment: a long run must hold as much after many
// levels as after a few.
struct SimStats {
    int objects = 0;      // live scene objects
    int active = 0;       // of those, the active ones
    int inPool = 0;       // of those, the ones of objects waiting in the object pool
    int pooled = 0;       // of those, made by the object pool, spawned or waiting in it
    int poolWaiting = 0;  // of those, waiting in the pool
    int tweens = 0;       // running tweens and sequences
    int tweenCapacity = 0;
    long residentKb = 0;  // the process's resident memory; 0 where it cannot be read
    bool operator==(const SimStats&) const = default;
};

struct SimLevel {
    int index = 0;       // the level index played (0-based)
    std::string record;  // the level record's name; empty when the level has none
    bool won = false;
    int money = 0;          // the level money at the end
    int coins = 0;          // the coins the fanus counted
    int fanus = 0;          // the catalogue entry reached, from 1
    std::string fanusName;  // its name
    double seconds = 0.0;   // game time from the start to the result
    int wallet = 0;         // after the result (and the win's conversion)
    // How a won level ended: "end-game run" or "fanus completion"; empty for a loss.
    std::string ending;
    int spent = 0;       // gold paid for upgrades on the level-start screen
    int goldEarned = 0;  // gold the level brought into the wallet (its run or its conversion)
    // The levels of the table upgrade and the gold multiplier the level was played with.
    int tableUpgrade = 0;
    int goldMultiplier = 0;
    // The money doors of the level by save key: what each owed as the level started, and what
    // the save holds for it once the level is over.
    std::vector<std::pair<std::string, int>> doorsAtStart, doorsAtEnd;
    // With SimOptions::stats: after the frame the level started in.
    std::optional<SimStats> stats;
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
// Plays a replay headless frame for frame, with the levels noted as Simulate notes them; the
// error says when it did not end in the state it was recorded in. Loaded (and checked against the
// game and the data folder) with LoadReplay.
SimResult SimulateReplay(const engine::Replay& replay, const std::string& dataDir);
// The same for a replay of the idle area: its areas and bills.
IdleSimResult SimulateIdleReplay(const engine::Replay& replay, const std::string& dataDir);

// "level 2 \"Level 3\" won, money 250, fanus 3 \"Big Jar\", 20.43 s, fanus completion, gold +2,
// wallet 450, upgrades 1 table 0 gold"
std::string FormatLevel(const SimLevel& level);
// "  stats: objects 2021 (524 active, 1149 in the pool), pooled 254 (waiting 230), tweens 4 of
// 625, resident 44440 kB"
std::string FormatStats(const SimStats& stats);
// What e and the process hold now.
SimStats TakeStats(engine::Engine& e);
// "3 levels: 2 won, 1 lost; wallet 450; 512 frames, 8.53 s"
std::string FormatTotals(const SimResult& result);
// Each level's line (and its stats line, when noted) and the totals on stdout, and the error (after
// "command: ") on stderr.
void PrintLevels(const char* command, const SimResult& result);

}  // namespace fanus::app
