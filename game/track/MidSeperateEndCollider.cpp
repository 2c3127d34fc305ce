/*
 * Lifts the limits a divider put on whatever passes its end. A table resets its own range, while
 * the player is told to unlock with this object's box.
 */
#include "game/track/MidSeperateEndCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "game/player/PlayerController.h"
#include "game/track/WorkTableObject.h"

void MidSeperateEndCollider::Start() {
    engine::LogDataProblems(*this);
}

void MidSeperateEndCollider::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("WorkTable")) {
        // The tag is on the collider's object, but the table component may sit higher up, so the
        // search goes through the parents.
        if (auto* table = other.GetComponentInParent<WorkTableObject>())
            table->RemoveMovementRangeLock();
    } else if (other.CompareTag("Player")) {
        // The player is reached through its instance, not through the collider that entered.
        if (auto player = PlayerController::Instance())
            player->LockUnlockInput(false, GetComponent<engine::BoxCollider>());
    }
}

void MidSeperateEndCollider::CheckData(std::vector<std::string>& problems) const {
    auto* box = GetComponent<engine::BoxCollider>();
    if (box == nullptr || !box->isTrigger)
        problems.push_back("the divider's end has no trigger box collider, so nothing passes it");
}

void MidSeperateEndCollider::Reflect(engine::Reflector<MidSeperateEndCollider>&) {}

ENGINE_REFLECT(MidSeperateEndCollider)
