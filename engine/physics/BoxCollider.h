/*
 * Box-shaped collider whose size holds full edge lengths, not half extents, before world scale.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};
    ShapeDesc Describe() const override;
    static void Reflect(Reflector<BoxCollider>& r);
};

}  // namespace engine
