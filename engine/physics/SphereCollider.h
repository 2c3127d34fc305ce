#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// The radius scales with the largest axis of the object's world scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ShapeDesc Describe() const override;
    static void Reflect(Reflector<SphereCollider>& r);
};

}  // namespace engine
