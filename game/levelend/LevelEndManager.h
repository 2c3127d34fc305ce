#pragma once
// The level-end line: tables that cross it send their coins into the fanus and dissolve; the
// player crossing it starts the end-game run past the doors that the level money reaches.
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/DataCheck.h"

namespace engine {
template <class T>
class Reflector;
class Collider;
}  // namespace engine

class LevelEndBuildingBlock;

class LevelEndManager : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<LevelEndManager>& r);

    // In track order, with increasing door costs.
    std::vector<engine::Ref<LevelEndBuildingBlock>> levelEndBuildingBlocks;
    // Kept with the level; the run does not use it.
    float cashPerDistance = 0.0f;

    struct Plan {
        std::vector<LevelEndBuildingBlock*> stoppingPoints;
        // In level money, from the line.
        int reach = 0;
    };
    // The doors that money reaches: those still owing whose cost lies within reach, reach
    // falling by each door it pays in full and ending at a door it cannot.
    Plan PlanRun(int money) const;
    // The same into out, whose room is kept.
    void PlanRun(int money, Plan& out) const;

    void OnTriggerEnter(engine::Collider& other) override;
    void Start() override;
    void CheckData(std::vector<std::string>& problems) const override;

private:
    // The win after the run keeps the run's camera: the win rig, made to frame the jars of a
    // fanus completion, would look straight into the door the player stopped at.
    void FrameRunWin();
    bool framingWin_ = false;
    Plan plan_;  // with room for every block from the level's start
};
