#pragma once
// One building block beyond the level-end line: a row of price markers placed along the track at
// distances proportional to their amounts, ending in a money door. The layout is an edit-time
// tool (fanus bake); the run reads doorCost, the door's place in money along the block.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Bakeable.h"
#include "engine/data/DataCheck.h"
#include "game/levelend/LevelEndObjectsCost.h"

namespace engine {
template <class T>
class Reflector;
}

class HeavenDoorScript;

class LevelEndBuildingBlock : public engine::Component,
                              public engine::Bakeable,
                              public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<LevelEndBuildingBlock>& r);

    // In track order; the last one stands at the door and shows only once the door is open.
    std::vector<LevelEndObjectsCost> _levelEndObjects;
    engine::Ref<HeavenDoorScript> dedicatedDoor;
    // Money per unit of distance along the block.
    float cashPerDistance = 0.0f;
    // The last marker's cost, set by the layout.
    int doorCost = 0;

    // Local height of the door above the block.
    static constexpr float kDoorHeight = 2.04f;

    void SetLastObjectOpen(bool isOPen);
    // Places every marker at its cost's distance, writes its label ("$ 400") and puts the door at
    // the last one; false (logged) when cashPerDistance cannot place anything.
    bool SetObjectLocations();

    void OnBake() override { laidOut_ = SetObjectLocations(); }
    // Nothing when the layout failed: the file stays as it was.
    std::vector<std::string> BakedFields() const override;
    std::vector<engine::SceneObject*> BakedObjects() const override;
    void CheckData(std::vector<std::string>& problems) const override;
    void Start() override;

private:
    bool laidOut_ = false;
};
