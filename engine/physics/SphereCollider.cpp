/*
 * Describes a sphere collider to the physics code and reflects its radius on top of the Collider
 * fields.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/data/Reflect.h"

namespace engine {

ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.center = center;
    // Passed on as set, without the object's scale.
    d.radius = radius;
    return d;
}

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
    r.Base<Collider>();
    r.Field("radius", &SphereCollider::radius, engine::NonNegative);
}

}  // namespace engine

ENGINE_REFLECT(engine::SphereCollider)
