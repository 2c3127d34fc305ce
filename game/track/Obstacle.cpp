/*
 * Plays the haptic knock for a hit and changes nothing on the obstacle; without a haptic
 * controller it does nothing.
 */
#include "game/track/Obstacle.h"

#include "engine/data/Reflect.h"
#include "template/controllers/HapticTimerController.h"

void Obstacle::GetDestroyed() {
    if (auto haptics = TamselTemplate::Controllers::HapticTimerController::Request())
        haptics->PlayPreset(engine::HapticPreset::HeavyImpact);
}

void Obstacle::Reflect(engine::Reflector<Obstacle>& r) {
    r.Method("GetDestroyed", &Obstacle::GetDestroyed);
}

ENGINE_REFLECT(Obstacle)
