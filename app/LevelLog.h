#pragma once
// Notes each level as the game plays it, from the game's own events, whoever plays (the
// autoplay's drivers or a replay), so that the same play gives the same lines: the level that
// was announced; as it starts, the gold the level-start screen spent, the upgrades and the money
// doors it owes; when it was won or lost; one frame after the result how it ended, its level
// money, the fanus and the game time; and when the level-end screen's button changes the level,
// the wallet, the gold the level brought and what the doors' save holds.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/Sim.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
}
class HeavenDoorScript;
namespace TamselTemplate::Controllers {
class GameController;
}
namespace TamselTemplate::Managers {
class GameManager;
}

namespace fanus::app {

class LevelLog {
public:
    // Listens to the scene's game controller and game manager (without a controller nothing is
    // noted) and adds each level to out; dt is the frame step. out must outlive the log.
    LevelLog(engine::Engine& e, double dt, std::vector<SimLevel>& out);
    ~LevelLog();
    LevelLog(const LevelLog&) = delete;
    LevelLog& operator=(const LevelLog&) = delete;

    // After every frame: a result of the frame before is read out now.
    void AfterStep();
    // Notes each level's SimStats after the frame it starts in.
    void KeepStats() { keepStats_ = true; }
    // At the end of a run: a level whose result is in but whose screen was never left is noted
    // as it stands.
    void Finish();

private:
    void Announced();
    void Started();
    void Result(bool won);
    void Closed();

    engine::Engine& e_;
    double dt_;
    engine::Ref<TamselTemplate::Controllers::GameController> game_;
    engine::Ref<TamselTemplate::Managers::GameManager> manager_;
    std::vector<uint64_t> tokens_;
    std::vector<HeavenDoorScript*> doors_;  // scratch of the level's doors, kept for its room
    uint64_t moneyToken_ = 0;
    SimLevel level_;
    int walletAtAnnounce_ = 0;
    int walletAtStart_ = 0;
    int peakMoney_ = 0;
    bool trackingMoney_ = false;
    int64_t startFrame_ = 0;
    std::optional<int64_t> resultFrame_;
    bool awaitingClose_ = false;
    bool keepStats_ = false;
    bool statsDue_ = false;
    std::vector<SimLevel>& levels_;
};

}  // namespace fanus::app
