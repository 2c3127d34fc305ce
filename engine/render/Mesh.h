#pragma once
// Triangle meshes of the built-in primitives, in the object's local space (+y up, +z forward).
// Sizes: cube 1, sphere diameter 1, cylinder and capsule 2 high with radius 0.5, plane 10 x 10
// on the xz plane facing +y, quad 1 x 1 on the xy plane facing -z (towards a camera that looks
// along +z), glass jar an open cylinder 2 high with radius 0.5, seen from both sides, disc the two
// end faces of the cylinder without its side (a coin's face, on both sides).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PrimitiveType { Cube, Sphere, Cylinder, Capsule, Plane, Quad, GlassCylinder, Disc };
inline constexpr int kPrimitiveCount = static_cast<int>(PrimitiveType::Disc) + 1;

const char* PrimitiveName(PrimitiveType p);

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from the front
    bool doubleSided = false;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
    // The widest gap between the round outline the mesh stands for and its polygon, as a share
    // of the radius: 1 - cos(pi / sides); 0 for a flat-sided shape.
    float outlineGap = 0.0f;

    // Levels of detail of the round primitives, each with fewer sides than the one before.
    static constexpr int kDetailLevels = 4;
    // The shared, immutable mesh of a primitive at a level of detail (0, the finest, by default;
    // a level past the primitive's last gives its last).
    static const Mesh& Primitive(PrimitiveType p, int detail = 0);
    // How many levels p has: 1 for the flat-sided cube, plane and quad, 3 for the cylinder and
    // disc, else kDetailLevels.
    static int DetailLevels(PrimitiveType p);
    // The coarsest level of p whose outline keeps within maxGap of the true shape's for a radius
    // of radius (maxGap in the radius's unit, e.g. screen pixels).
    static int DetailFor(PrimitiveType p, float radius, float maxGap);
};

}  // namespace engine
