/*
 * Passes a haptic preset on only when the tuned spacing has elapsed since the last one played.
 */
#include "template/controllers/HapticTimerController.h"

#include "engine/data/Reflect.h"
#include "template/data/RemoteParameters.h"

namespace TamselTemplate::Controllers {

float HapticTimerController::timePassNeeded() const {
    auto params = Data::RemoteParameters::Instance();
    return params ? params->timeBetweenHaptics : 0.25f;
}

void HapticTimerController::PlayPreset(engine::HapticPreset preset) {
    const double now = engine().RealNow();
    // With a spacing of 0.25 s and a preset played at 10.0, a request at 10.2 is dropped without
    // moving eventTime, so one at 10.25 plays.
    if (now - eventTime < static_cast<double>(timePassNeeded())) return;
    eventTime = now;
    engine::Haptics::Play(preset);
}

void HapticTimerController::Reflect(engine::Reflector<HapticTimerController>& r) {
    (void)r;
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::HapticTimerController)
