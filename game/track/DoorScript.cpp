/*
 * Passes a gate's settings to the work table inside it, and removes the gate once it is taken.
 * SetTableValue copies the door's operation, number and upgrade flags into the table, so the
 * door's fields are the ones to edit. On taking, the sound plays first, then colliders go off
 * across the whole pair, and each door shrinks and destroys itself.
 */
#include "game/track/DoorScript.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/render/MaterialFields.h"
#include "engine/render/MeshRenderer.h"
#include "engine/text/Text3D.h"
#include "engine/tween/Tween.h"
#include "game/track/DoubleDoorScript.h"
#include "template/helper/SoundController.h"

void DoorScript::Start() {
    engine::LogDataProblems(*this);
    SetTableValue();
}

void DoorScript::CheckData(std::vector<std::string>& problems) const {
    if (!table || GetComponentInChildren<WorkTableObject>(true) == nullptr)
        problems.push_back("the door has no work table to hand over");
}

void DoorScript::SetTableValue() {
    WorkTableObject* inner = GetComponentInChildren<WorkTableObject>();
    if (inner != nullptr) {
        inner->mathOperation = _mathSystem;
        inner->mathNumber = tableNumber;
        inner->isUpgrade = isUpgrade;
        inner->isDownGrade = isDowngrade;
        // Called after the fields are set, the same order FrontStackController keeps for its
        // constant table.
        inner->StartFunctions();
    }
    if (isUpgrade) {
        if (upgradeText) upgradeText->sceneObject().SetActive(true);
        if (doorText) doorText->sceneObject().SetActive(false);
        if (doorMesh) doorMesh->material = upgradeMaterial;
    } else {
        if (upgradeText) upgradeText->sceneObject().SetActive(false);
        if (doorText) doorText->sceneObject().SetActive(true);
    }
}

bool DoorScript::TakesAway() const {
    // A downgrade door takes away whatever its operation is, while isUpgrade overrides the
    // operation: an upgrade door left on Substract still counts as a gain.
    return isDowngrade || (!isUpgrade && _mathSystem == WorkTableObject::mathSystem::Substract);
}

void DoorScript::ScaleDownAndGetDestroyed() {
    TamselTemplate::Helper::SoundController::PlayEffect(TakesAway() ? lossSound : gainSound);
    DoubleDoorScript* pair = GetComponentInParent<DoubleDoorScript>();
    engine::SceneObject& scope = pair ? pair->sceneObject() : sceneObject();
    // The shrinking takes time, so live colliders could still be hit meanwhile and the second door
    // taken too. The search covers all descendants, so a table still parented under either door is
    // switched off with them.
    for (engine::Collider* c : scope.GetComponentsInChildren<engine::Collider>()) {
        if (c->enabled()) c->SetEnabled(false);
    }
    if (pair == nullptr) {
        ScaleDownAndDestroy();
        return;
    }
    // This door lies within the pair's scope, so the loop shrinks it along with its partner.
    for (DoorScript* door : scope.GetComponentsInChildren<DoorScript>())
        door->ScaleDownAndDestroy();
}

void DoorScript::ScaleDownAndDestroy() {
    // The object outlives this call and is destroyed only when the tween has finished.
    engine::tween::Scale(transform(), engine::Vec3(0.0f), 0.3f).OnComplete([this] {
        engine().Destroy(sceneObject());
    });
}

void DoorScript::Reflect(engine::Reflector<DoorScript>& r) {
    using C = DoorScript;
    r.Field("table", &C::table);
    r.Field("doorText", &C::doorText);
    r.Field("upgradeText", &C::upgradeText);
    r.Field("upgradeMaterial", &C::upgradeMaterial);
    r.Field("doorMesh", &C::doorMesh);
    r.Field("tableNumber", &C::tableNumber);
    r.Field("_mathSystem", &C::_mathSystem);
    r.Field("isUpgrade", &C::isUpgrade);
    r.Field("isDowngrade", &C::isDowngrade);
    r.Field("gainSound", &C::gainSound);
    r.Field("lossSound", &C::lossSound);
    r.Method("SetTableValue", &C::SetTableValue);
    r.Method("ScaleDownAndGetDestroyed", &C::ScaleDownAndGetDestroyed);
}

ENGINE_REFLECT(DoorScript)
