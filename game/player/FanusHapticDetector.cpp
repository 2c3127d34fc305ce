/*
 * Turns coin contacts on a glass into a soft haptic, gated by a remote parameter that Start
 * requests and OnCollisionEnter reads.
 */
#include "game/player/FanusHapticDetector.h"

#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "template/controllers/HapticTimerController.h"
#include "template/data/RemoteParameters.h"

using TamselTemplate::Controllers::HapticTimerController;
using TamselTemplate::Data::RemoteParameters;

void FanusHapticDetector::OnCreate() {
    EnsureBody();
}

void FanusHapticDetector::EnsureBody() {
    if (GetComponent<engine::Rigidbody>() == nullptr) {
        // Kinematic, so that forces and gravity do not move the glass. A body already present
        // keeps its own settings, and a second call adds nothing.
        sceneObject().AddComponent<engine::Rigidbody>().isKinematic = true;
    }
}

void FanusHapticDetector::Start() {
    _remoteParameters = RemoteParameters::Request();
}

void FanusHapticDetector::OnCollisionEnter(const engine::Collision& collision) {
    // Before Start has run, or when the request gave nothing, the haptic counts as on.
    const bool haptic = _remoteParameters ? _remoteParameters->levelEndHaptic : true;
    engine::Collider* other = collision.collider.Get();
    if (!haptic || other == nullptr || !other->sceneObject().CompareTag("Money")) return;
    if (auto haptics = HapticTimerController::Instance())
        haptics->PlayPreset(engine::HapticPreset::SoftImpact);
}

void FanusHapticDetector::Reflect(engine::Reflector<FanusHapticDetector>& r) {
    (void)r;
}

ENGINE_REFLECT(FanusHapticDetector)
