#include "template/controllers/LevelController.h"

#include "template/data/RemoteParameters.h"

namespace TamselTemplate::Controllers {

float LevelController::coinScaleFactor() const {
    auto params = remoteParameters_ ? remoteParameters_ : Data::RemoteParameters::Instance();
    return params ? params->levelEndCoinScaleFactor : 2.0f;
}

void LevelController::Start() {
    remoteParameters_ = Data::RemoteParameters::Request();
}

void LevelController::Reflect(engine::Reflector<LevelController>& r) {
    using C = LevelController;
    r.Field("levelEndFanusPoint", &C::levelEndFanusPoint);
    r.Field("coinScalerPoint", &C::coinScalerPoint);
    r.Field("fakeFanusCurrentMoneyCount", &C::fakeFanusCurrentMoneyCount);
    r.Field("fakeFanusAimMoneyCount", &C::fakeFanusAimMoneyCount);
    r.Field("LevelEndDelay", &C::LevelEndDelay);
    r.Field("progressStart", &C::progressStart);
    r.Field("progressEnd", &C::progressEnd);
    r.Field("newFanusUnlocked", &C::newFanusUnlocked);
    r.Field("LevelEndSequenceActive", &C::LevelEndSequenceActive);
    r.Field("percentageField", &C::percentageField);
    r.Field("endPos", &C::endPos);
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::LevelController)
