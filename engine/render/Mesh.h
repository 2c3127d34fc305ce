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

const char* PrimitiveName(PrimitiveType p);

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from the front
    bool doubleSided = false;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};

    // The shared, immutable mesh of a primitive.
    static const Mesh& Primitive(PrimitiveType p);
};

}  // namespace engine
