/*
 * Fills the bounds of a box collider with copies of a template while the game runs. A single
 * VolumeFiller serves all copies of one call and proposes a place for each from its collider's
 * bounds.
 */
#include "template/helper/RandomPool.h"

#include "engine/core/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "template/helper/VolumeFiller.h"

namespace TamselTemplate::Helper {

void RandomPool::SpawnObjectsRuntime() {
    if (!engine::Application::isPlaying()) return;
    auto* box = GetComponent<engine::BoxCollider>();
    if (box == nullptr) {
        engine::Log::Error("RandomPool on " + name() + " has no box collider to fill");
        return;
    }
    VolumeFiller filler(box->bounds(), NumberOfTrials);
    for (int i = 0; i < numberOfObjects; ++i) {
        engine::SceneObject* copy = engine::Instantiate(objectTemplate);
        if (copy == nullptr) continue;
        auto* collider = copy->GetComponent<engine::Collider>();
        // A copy without a collider is handled as bounds of no size at its own position.
        engine::Bounds b = collider != nullptr ? collider->bounds()
                                               : engine::Bounds{copy->transform().position(), {}};
        engine::Vec3 at;
        // The output is used only on success. When no place is found the copy stays where it was
        // instantiated, but it still becomes a child.
        if (filler.FindPositionToBounds(b, at)) copy->transform().SetPosition(at);
        // Parented last, after the world position has been set.
        copy->transform().SetParent(&transform(), true);
    }
}

void RandomPool::Reflect(engine::Reflector<RandomPool>& r) {
    using C = RandomPool;
    r.Field("objectTemplate", &C::objectTemplate);
    r.Field("numberOfObjects", &C::numberOfObjects);
    r.Field("NumberOfTrials", &C::NumberOfTrials);
    r.Method("SpawnObjectsRuntime", &C::SpawnObjectsRuntime);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::RandomPool)
