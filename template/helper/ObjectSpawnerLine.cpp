/*
 * Places copies of a template in a row, and previews the row with gizmos. Spawning and drawing
 * share PointAt, so the spheres mark the places the copies will take.
 */
#include "template/helper/ObjectSpawnerLine.h"

#include "engine/core/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

// Copy 0 stands on the spawner itself; with a gap of 2, copy 3 stands 6 units ahead.
engine::Vec3 ObjectSpawnerLine::PointAt(int i) const {
    return transform().position() +
           gapBetweenObjects * static_cast<float>(i) * transform().forward();
}

void ObjectSpawnerLine::CrateObjects() {
    if (!objectTemplate) {
        engine::Log::Error("The object template of " + name() + " is not referenced");
        return;
    }
    engine::Transform& parent = spawnParent ? *spawnParent : transform();
    for (int i = 0; i < numberOfObjectsToCreate; ++i) {
        engine::SceneObject* copy = engine::Instantiate(objectTemplate, &parent);
        // Set in world space after parenting, so spawnParent decides who owns the copies but not
        // where the row lies. A further call adds a second row on the same places.
        if (copy != nullptr) copy->transform().SetPosition(PointAt(i));
    }
}

void ObjectSpawnerLine::OnDrawGizmos() {
    engine::Gizmos::SetColor(engine::Color(1, 0, 1, 1));
    for (int i = 0; i < numberOfObjectsToCreate; ++i)
        engine::Gizmos::DrawSphere(PointAt(i), gizmoRadius);
}

void ObjectSpawnerLine::Reflect(engine::Reflector<ObjectSpawnerLine>& r) {
    using C = ObjectSpawnerLine;
    r.Field("objectTemplate", &C::objectTemplate);
    r.Field("gapBetweenObjects", &C::gapBetweenObjects);
    r.Field("numberOfObjectsToCreate", &C::numberOfObjectsToCreate);
    r.Field("spawnParent", &C::spawnParent);
    r.Field("gizmoRadius", &C::gizmoRadius);
    r.Method("CrateObjects", &C::CrateObjects);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::ObjectSpawnerLine)
