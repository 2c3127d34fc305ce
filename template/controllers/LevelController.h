#pragma once
// The root component of every level: anchor points and the numbers of the fanus progress display.
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/text/Text3D.h"

namespace TamselTemplate::Data {
class RemoteParameters;
}

namespace TamselTemplate::Controllers {

class LevelController : public engine::Component {
public:
    static void Reflect(engine::Reflector<LevelController>& r);
    engine::Ref<engine::Transform> levelEndFanusPoint;
    engine::Ref<engine::Transform> coinScalerPoint;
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

    // The tuning record's level-end coin scale, read at each use.
    float coinScaleFactor() const;

    void Start() override;

private:
    engine::Ref<Data::RemoteParameters> remoteParameters_;
};

}  // namespace TamselTemplate::Controllers
