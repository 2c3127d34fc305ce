/*
 * Forwards the static calls to the PhysicsWorld of the engine that is current at that moment.
 * Nothing is stored here, so gravity, layer rules and query results all belong to that world, and
 * a setting changed through one call is changed for everyone who uses the same world. The queries
 * pass their arguments on unchecked and unaltered, though not always in the order in which they
 * came.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Looked up anew on each call instead of being cached, so calls follow a change of the current
// engine. A reference kept by a caller does not: it stays with the engine that was current when it
// was taken.
PhysicsWorld& Physics::World() {
    return Engine::Current().GetService<PhysicsWorld>();
}
Vec3 Physics::gravity() {
    return World().gravity();
}
void Physics::SetGravity(const Vec3& g) {
    World().SetGravity(g);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    World().IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return World().GetIgnoreLayerCollision(a, b);
}
// The names sit in the world's settings, so the answer depends on what is loaded at the time; look
// names up after LoadSettings, not before.
int Physics::NameToLayer(const std::string& name) {
    return World().settings().NameToLayer(name);
}
std::string Physics::LayerToName(int layer) {
    return World().settings().LayerToName(layer);
}
bool Physics::LoadSettings(const std::string& path) {
    return World().LoadSettings(path);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                              QueryTriggers triggers) {
    return World().OverlapSphere(center, radius, layerMask, triggers);
}

int Physics::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                   uint32_t layerMask, QueryTriggers triggers) {
    // The span is copied but still refers to the caller's array, so the world writes its results
    // straight into that storage.
    return World().OverlapSphereNonAlloc(center, radius, results, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                           const Quat& rotation, uint32_t layerMask,
                                           QueryTriggers triggers) {
    return World().OverlapBox(center, halfExtents, rotation, layerMask, triggers);
}

int Physics::OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents,
                                std::span<Collider*> results, const Quat& rotation,
                                uint32_t layerMask, QueryTriggers triggers) {
    return World().OverlapBoxNonAlloc(center, halfExtents, results, rotation, layerMask, triggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
    // The world's Raycast takes maxDistance before hit, the other way round from this signature.
    return World().Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, uint32_t layerMask,
                                            QueryTriggers triggers) {
    return World().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Vec3& origin, const Vec3& direction,
                             std::span<RaycastHit> results, float maxDistance, uint32_t layerMask,
                             QueryTriggers triggers) {
    return World().RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    // Here hit stays ahead of maxDistance on the world's side too, unlike in Raycast, so neither
    // forwarding line can serve as a pattern for the other.
    return World().SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vec3& origin, float radius,
                                               const Vec3& direction, float maxDistance,
                                               uint32_t layerMask, QueryTriggers triggers) {
    // radius and maxDistance are both floats: swapping them would still compile and would sweep a
    // sphere of the wrong size over the wrong distance.
    return World().SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers);
}

int Physics::SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                std::span<RaycastHit> results, float maxDistance,
                                uint32_t layerMask, QueryTriggers triggers) {
    return World().SphereCastNonAlloc(origin, radius, direction, results, maxDistance, layerMask,
                                      triggers);
}

}  // namespace engine
