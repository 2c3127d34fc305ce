#pragma once
// Plain value types of the physics module: bounds, force modes, axis locks, contacts and hits.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/EnumReflector.h"

namespace engine {

class Collider;
class Rigidbody;

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half the size
    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    bool Contains(const Vec3& p) const {
        Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const {
        Vec3 d = glm::abs(o.center - center);
        Vec3 e = extents + o.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
};

enum class ForceMode {
    Force,           // newtons, over one step: dv = F / m * dt
    Acceleration,    // m/s^2 over one step, mass ignored
    Impulse,         // N*s at once: dv = J / m
    VelocityChange,  // m/s at once, mass ignored
};

// Axis locks of a rigid body, combinable with |.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = 0x7,
    FreezeRotation = 0x38,
    FreezeAll = 0x3f,
};
// Single locks and the usual sets are named in data; other combinations are written as numbers.
ENGINE_ENUM(RigidbodyConstraints, None, FreezePositionX, FreezePositionY, FreezePositionZ,
            FreezeRotationX, FreezeRotationY, FreezeRotationZ, FreezePosition, FreezeRotation,
            FreezeAll)
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints f) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(f)) == static_cast<uint32_t>(f);
}

enum class CollisionDetectionMode {
    Discrete,
    // Swept tests while the body flies free; off while it touches a moving (kinematic) body,
    // where sweeps against the mover's old placement push bodies out.
    Continuous,
};

ENGINE_ENUM(CollisionDetectionMode, Discrete, Continuous)

// Whether queries report trigger colliders.
enum class QueryTriggers { Collide, Ignore };

constexpr uint32_t kAllLayers = 0xffffffffu;

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // from the other collider towards this one
    float separation = 0.0f;
};

// What a collision handler is told: the other collider, its body, the contact points and the
// impulse that resolved the contact.
struct Collision {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // empty when the other collider is static
    std::vector<ContactPoint> contacts;
    Vec3 normal{0.0f};  // of the first contact
    Vec3 impulse{0.0f};
    Vec3 relativeVelocity{0.0f};
};

struct RaycastHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

}  // namespace engine
