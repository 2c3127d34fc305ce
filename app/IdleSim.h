#pragma once
// The headless autoplay of the idle area: a bot walks the character with the joystick (a
// scripted finger) to the bills lying about and then into a deposit area that can still level
// up, and stands there until it has paid in what it carried.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Engine;
}
namespace TamselTemplate::Managers {
class GameManager;
}

namespace fanus::app {

struct IdleSimOptions {
    double seconds = 60.0;  // game time played
    std::string dataDir;    // the data folder (RunSceneSim looks for it when none is given)
    std::string savePath;   // empty: sim.db in the user data folder
    uint64_t seed = 0x5eed;
    double dt = 1.0 / 60.0;
};

struct IdleArea {
    std::string saveId;
    int level = 0;      // the level index reached
    int levels = 0;     // how many the area has
    int deposited = 0;  // bills paid toward the next level
    int required = 0;   // bills still needed (0 at the top)
};

struct IdleSimResult {
    std::vector<IdleArea> areas;  // in the order of the scene's IdleLevelEndController
    int picked = 0;               // bills picked up
    int deposited = 0;            // bills that landed in an area and were counted
    int carried = 0;              // at the end
    int frames = 0;
    double gameSeconds = 0.0;
    std::string error;  // empty when the run went through
    bool ok() const { return error.empty(); }
};

// Must be called with no engine current on this thread (it makes its own).
IdleSimResult SimulateIdle(const IdleSimOptions& options);

// What an idle session went through, for the lines it prints: the bills picked up and
// deposited (told by the level money), its frames, and at the end its areas and what is carried.
// Made once the idle scene is booted; lives no longer than the engine.
class IdleTally {
public:
    explicit IdleTally(engine::Engine& e);
    ~IdleTally();
    IdleTally(const IdleTally&) = delete;
    IdleTally& operator=(const IdleTally&) = delete;
    void AfterStep(double dt);
    // Reads the areas, in the order of the scene's IdleLevelEndController, and the carried bills.
    void Finish(engine::Engine& e);
    IdleSimResult result;

private:
    engine::Ref<TamselTemplate::Managers::GameManager> money_;
    uint64_t token_ = 0;
    int last_ = 0;
};

// Each area's line, then the totals; the error, if any, on stderr after command's name.
void PrintIdle(const char* command, const IdleSimResult& result);

// "area deposit_area_1: level 2 of 3, 4 bills deposited, 16 still needed"
std::string FormatArea(const IdleArea& area);
// "idle: 84 bills picked up, 70 deposited, 14 carried; 3600 frames, 60.00 s"
std::string FormatIdleTotals(const IdleSimResult& result);

// fanus sim with --scene: "idle" plays the idle area, "game" the levels as without it.
bool HasSceneOption(const std::vector<std::string>& args);
int RunSceneSim(const std::vector<std::string>& args);

}  // namespace fanus::app
