/*
 * Passes the entry of a table or the player on to the divider, together with this lane's object,
 * so that the divider knows which lane was taken. The decision about the other lanes and the range
 * is left to the divider.
 */
#include "game/track/RoadCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/track/BarricadeCollisionManager.h"

void RoadCollider::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("WorkTable") && !other.CompareTag("Player")) return;
    auto* divider = GetComponentInParent<BarricadeCollisionManager>();
    if (divider == nullptr) {
        // The error is logged once per lane piece, however many tables enter.
        if (!_warned) {
            _warned = true;
            engine::Log::Error("RoadCollider on '" + name() +
                               "': there is no BarricadeCollisionManager on it or above it, so "
                               "the lane holds nothing");
        }
        return;
    }
    divider->CloseOtherColliderAndClampMovement(sceneObject(), other);
}

void RoadCollider::Reflect(engine::Reflector<RoadCollider>&) {}

ENGINE_REFLECT(RoadCollider)
