/*
 * Ties a collider's enabled life to the physics world and works out its body and its world-space
 * box. Enabling registers it and disabling takes it out; in between, attachedRigidbody asks the
 * world before it searches the objects. bounds() works from Describe(), so a collider class
 * supplies only its geometry.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Collider::OnEnable() {
    engine().GetService<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    // FindService, not GetService: with no world there is nothing to leave.
    if (auto* w = engine().FindService<PhysicsWorld>()) w->Unregister(*this);
}

void Collider::Reflect(Reflector<Collider>& r) {
    r.Field("isTrigger", &Collider::isTrigger);
    r.Field("center", &Collider::center);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (registered()) {
        if (auto* w = engine().FindService<PhysicsWorld>(); w && proxy_ != 0)
            return w->BodyOf(*this);
    }
    // With no proxy in a world, walk up from the object itself; disabled bodies are passed over.
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        for (Rigidbody* b : t->sceneObject().GetComponents<Rigidbody>())
            if (b->enabled()) return b;
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    const ShapeDesc d = Describe();
    const Vec3 s = glm::abs(transform().lossyScale());
    const Vec3 c = transform().TransformPoint(d.center);
    const Quat q = transform().rotation();
    Vec3 local{0.0f};  // half extents in the object's axes, scaled
    switch (d.kind) {
        case ShapeDesc::Kind::Box:
            local = glm::abs(d.size) * s * 0.5f;
            break;
        case ShapeDesc::Kind::Sphere: {
            float r = std::abs(d.radius) * std::max({s.x, s.y, s.z});
            return Bounds{c, Vec3(r)};
        }
        case ShapeDesc::Kind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float r = std::abs(d.radius) * across;
            local = Vec3(r);
            // Never less than the caps: radius 0.5 and height 0.6 at scale 1 give max(0.3, 0.5) =
            // 0.5, a sphere.
            local[axis] = std::max(std::abs(d.height) * s[axis] * 0.5f, r);
            break;
        }
        case ShapeDesc::Kind::Jar: {
            // The inner cylinder with its walls, from the floor's underside to the rim.
            float radial = 0.5f * (s.x + s.z);
            float t = d.thickness * std::max(radial, s.y);
            float r = d.radius * radial + t;
            float h = d.height * s.y;
            // center marks the floor's top: height 2 and thickness 0.2 at scale 1 span -0.2 to 2,
            // so the middle is 0.9 up and the half height 1.1.
            Vec3 mid = transform().TransformPoint(d.center) + q * Vec3(0.0f, (h - t) * 0.5f, 0.0f);
            Vec3 half(r, (h + t) * 0.5f, r);
            glm::mat3 m = glm::mat3_cast(q);
            Vec3 ext{0.0f};
            for (int i = 0; i < 3; ++i) ext += glm::abs(m[i]) * half[i];
            return Bounds{mid, ext};
        }
    }
    glm::mat3 m = glm::mat3_cast(q);
    Vec3 ext{0.0f};
    // Each turned axis adds its absolute reach: half extents (1, 2, 3) turned 90 degrees about z
    // give (2, 1, 3).
    for (int i = 0; i < 3; ++i) ext += glm::abs(m[i]) * local[i];
    return Bounds{c, ext};
}

}  // namespace engine
