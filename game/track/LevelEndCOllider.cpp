/*
 * Keeps a model until ReturnModelObject is called, and reports at start what would make the
 * hand-over impossible.
 */
#include "game/track/LevelEndCOllider.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"

void LevelEndCOllider::Start() {
    engine::LogDataProblems(*this);
}

engine::SceneObject* LevelEndCOllider::ReturnModelObject() {
    // The collider goes off even when no model is set, so a door can't be triggered again either
    // way. The reference is not cleared, so another direct call returns the same model.
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
    return carriedModel.Get();
}

void LevelEndCOllider::CheckData(std::vector<std::string>& problems) const {
    if (!carriedModel)
        problems.push_back("'carriedModel' is not set: there is nothing to hand over");
    if (GetComponent<engine::Collider>() == nullptr)
        problems.push_back("it has no collider, so the player never touches it");
}

void LevelEndCOllider::Reflect(engine::Reflector<LevelEndCOllider>& r) {
    r.Field("carriedModel", &LevelEndCOllider::carriedModel);
}

ENGINE_REFLECT(LevelEndCOllider)
