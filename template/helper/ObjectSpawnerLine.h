#pragma once
// Lays out a row of copies of a template along its forward axis, gapBetweenObjects apart from its
// own position on, under spawnParent (itself when unset); fanus bake runs it. Each place is marked
// with a magenta gizmo sphere.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/Bakeable.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/Template.h"
#include "engine/render/Gizmos.h"

namespace TamselTemplate::Helper {

class ObjectSpawnerLine : public engine::Component,
                          public engine::Bakeable,
                          public engine::GizmoDrawer {
public:
    static void Reflect(engine::Reflector<ObjectSpawnerLine>& r);

    engine::Template objectTemplate;
    float gapBetweenObjects = 2.0f;
    int numberOfObjectsToCreate = 10;
    engine::Ref<engine::Transform> spawnParent;
    float gizmoRadius = 0.1f;

    void CrateObjects();
    // Where copy i goes.
    engine::Vec3 PointAt(int i) const;

    void OnBake() override { CrateObjects(); }
    void OnDrawGizmos() override;
};

}  // namespace TamselTemplate::Helper
