#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// An open glass: a floor and upright staves around an inner cylinder of radius and height, its
// floor at the object's origin (plus center). The walls are built as thick boxes that extend
// outward and below the floor, so small fast bodies inside neither tunnel out nor catch on seams;
// disabling the collider lets whatever lies inside fall out.
class MeshCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 1.0f;
    float thickness = 0.2f;
    int staves = 16;
    ShapeDesc Describe() const override;
    static void Reflect(Reflector<MeshCollider>& r);
};

}  // namespace engine
