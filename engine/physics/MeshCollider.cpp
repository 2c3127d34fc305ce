/*
 * Describes the collider as a jar from its inner radius and height, wall thickness and stave
 * count; no triangle data takes part. A change to any of these makes the description differ, which
 * is what triggers a rebuild.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/data/Reflect.h"

namespace engine {

ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Jar;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.thickness = thickness;
    d.staves = staves;
    return d;
}

void MeshCollider::Reflect(Reflector<MeshCollider>& r) {
    r.Base<Collider>();
    r.Field("radius", &MeshCollider::radius, engine::NonNegative);
    r.Field("height", &MeshCollider::height, engine::NonNegative);
    r.Field("thickness", &MeshCollider::thickness, engine::NonNegative);
    r.Field("staves", &MeshCollider::staves, engine::NonNegative);
}

}  // namespace engine

ENGINE_REFLECT(engine::MeshCollider)
