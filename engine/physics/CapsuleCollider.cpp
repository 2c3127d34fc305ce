/*
 * Turns the capsule's fields into the description that bounds() reads and whose change makes the
 * world rebuild the shape; box and jar entries keep their defaults, so they never cause a
 * mismatch.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/data/Reflect.h"

namespace engine {

ShapeDesc CapsuleCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.direction = direction;
    return d;
}

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
    r.Base<Collider>();
    r.Field("radius", &CapsuleCollider::radius, engine::NonNegative);
    r.Field("height", &CapsuleCollider::height, engine::NonNegative);
    r.Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine

ENGINE_REFLECT(engine::CapsuleCollider)
