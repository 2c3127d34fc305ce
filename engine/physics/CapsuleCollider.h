#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// height is the total length including both caps, along direction (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    ShapeDesc Describe() const override;
    static void Reflect(Reflector<CapsuleCollider>& r);
};

}  // namespace engine
