#pragma once
// The root component of every level: anchor points, the numbers of the fanus progress display,
// and the fanus completion: the runner stops, the full fanus slides to a display point, rises with
// the next level's fanus, turns over to pour its coins while the progress percentage counts up,
// and the game is won after a fixed delay.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/ReflectFwd.h"
#include "engine/text/Text3D.h"

namespace engine {
class VirtualCamera;
}

namespace TamselTemplate::Data {
class RemoteParameters;
}

namespace TamselTemplate::Controllers {

class LevelFanus;

class LevelController : public engine::Component {
public:
    static void Reflect(engine::Reflector<LevelController>& r);
    engine::Ref<engine::Transform> levelEndFanusPoint;
    engine::Ref<engine::Transform> coinScalerPoint;
    // The next level's fanus placed in this level; may be empty.
    engine::Ref<LevelFanus> nextLevelFanus;
    // The player's fanus, taken shortly after the level starts (and again at completion when the
    // one taken has been replaced since).
    engine::Ref<LevelFanus> activeFanus;
    int fakeFanusCurrentMoneyCount = 0;
    int fakeFanusAimMoneyCount = 0;
    float LevelEndDelay = 3.0f;
    float progressStart = 0.0f;
    float progressEnd = 0.0f;
    bool newFanusUnlocked = false;
    bool LevelEndSequenceActive = false;
    // Optional percentage label of the fanus progress.
    engine::Ref<engine::Text3D> percentageField;
    engine::Ref<engine::Transform> endPos;
    // Optional: what the win camera follows and looks at instead of the player, so that the jars
    // are framed the same wherever on the road the runner stopped.
    engine::Ref<engine::Transform> winCameraTarget;

    // The tuning record's level-end coin scale, read at each use.
    float coinScaleFactor() const;
    // "12%": the fraction times 100, rounded half to even.
    static std::string PercentageText(float fraction);

    // The completion sequence; for wiring in level data (a trigger at the end of the track).
    void CompleteLevel();
    // Has the table on tableObject (or its parents) throw its coins to the player and dissolve.
    void DestroyWorktable(engine::Ref<engine::SceneObject> tableObject);

    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartUp();
    void RiseStep();
    void PourStep();
    void WinGame();

    engine::Ref<Data::RemoteParameters> remoteParameters_;
    // The win rigs' own targets while winCameraTarget stands in for them, given back with the
    // level.
    struct RigTargets {
        engine::Ref<engine::VirtualCamera> rig;
        engine::Ref<engine::Transform> follow, lookAt;
    };
    std::vector<RigTargets> winRigTargets_;
};

}  // namespace TamselTemplate::Controllers
