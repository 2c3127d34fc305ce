#pragma once
// Tells every frame whether a sphere of checkRadius around colliderTrigger overlaps a collider on
// the layers of colliderLayer.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/render/Gizmos.h"

namespace TamselTemplate::Helper {

class ColliderChecker : public engine::Component, public engine::GizmoDrawer {
public:
    static void Reflect(engine::Reflector<ColliderChecker>& r);

    // A mask of layers (bit n for layer n).
    uint32_t colliderLayer = 0;
    // Its own object when unset on the first frame.
    engine::Ref<engine::SceneObject> colliderTrigger;
    float checkRadius = 1.0f;
    bool isThereCollider = false;

    void Start() override;
    void Update() override;
    // The probe sphere, in the engine's standard yellow.
    void OnDrawGizmos() override;
};

}  // namespace TamselTemplate::Helper
