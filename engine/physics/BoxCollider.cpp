/*
 * Gives the box's geometry in the object's space, before world scale, and lists its size for
 * reflection with the NonNegative marker.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/data/Reflect.h"

namespace engine {

ShapeDesc BoxCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.center = center;
    d.size = size;
    return d;
}

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
    r.Base<Collider>();
    r.Field("size", &BoxCollider::size, engine::NonNegative);
}

}  // namespace engine

ENGINE_REFLECT(engine::BoxCollider)
