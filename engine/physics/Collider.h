#pragma once
// Base of the colliders. A collider belongs to the first enabled Rigidbody on its object or a
// parent; with none it is static and follows its object's transform. Sizes follow the object's
// world scale. Trigger colliders report overlaps instead of pushing bodies apart.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld;

// The geometry of a collider in its object's space, before world scale. Also the collider's
// change signature: the world rebuilds a shape whose description changed.
struct ShapeDesc {
    enum class Kind : uint8_t { Box, Sphere, Capsule, Jar };
    Kind kind = Kind::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};         // box
    float radius = 0.5f;     // sphere, capsule, jar (inner)
    float height = 2.0f;     // capsule (total), jar (inner)
    int direction = 1;       // capsule axis: 0 x, 1 y, 2 z
    float thickness = 0.0f;  // jar walls and floor
    int staves = 0;          // jar
    bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
public:
    // Overlap reporting only; may be switched at any time.
    bool isTrigger = false;
    // Offset of the shape in the object's space.
    Vec3 center{0.0f};

    // The body this collider moves with: on its object or the nearest parent; null when static.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider (exact for boxes).
    Bounds bounds() const;
    // True while the collider takes part in the simulation.
    bool registered() const { return serial_ != 0; }

    virtual ShapeDesc Describe() const = 0;
    static void Reflect(Reflector<Collider>& r);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    uint32_t serial_ = 0;  // fresh for every enable: pairs of an earlier life never match
    uint32_t proxy_ = 0;   // index + 1 into the world's proxies
    int child_ = 0;        // place among the proxy's shapes
    const Transform* parent_ = nullptr;
    bool wasTrigger_ = false;
};

}  // namespace engine
