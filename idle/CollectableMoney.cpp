/*
 * Turns the player's first touch into one collected bill and readies the same object for its next
 * spawn, switching the collected flag and the collider together.
 */
#include "idle/CollectableMoney.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "idle/MoneyStack.h"
#include "template/managers/GameManager.h"

namespace ActionIdleMovement {

void CollectableMoney::OnTriggerEnter(engine::Collider& other) {
    if (_isCollected || !other.CompareTag("Player")) return;
    if (auto* own = GetComponent<engine::Collider>()) own->SetEnabled(false);
    if (auto* stack = other.sceneObject().GetComponent<MoneyStack>()) {
        stack->CollectMoney(sceneObject());
    }
    // The level money grows even when the player's object has no MoneyStack; then only the
    // hand-over of the bill is skipped.
    if (auto gm = TamselTemplate::Managers::GameManager::Request()) {
        gm->SetLevelMoney(gm->LevelMoney() + 1);
    }
    _isCollected = true;
}

void CollectableMoney::OnSpawn() {
    _isCollected = false;
    if (auto* own = GetComponent<engine::Collider>()) own->SetEnabled(true);
}

void CollectableMoney::Reflect(engine::Reflector<CollectableMoney>&) {}

}  // namespace ActionIdleMovement

ENGINE_REFLECT(ActionIdleMovement::CollectableMoney)
