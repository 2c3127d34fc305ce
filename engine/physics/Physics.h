/*
 * Lets code ask what overlaps a volume or lies along a cast without holding a world itself. The
 * members are all static and act on whichever engine is current when they are called. Casts with a
 * bool result report one hit, the vector forms return their results in a new vector, and the
 * NonAlloc forms fill a span that the caller owns. Each query also takes a layer mask, by default
 * every layer, and a choice for trigger colliders, by default Collide.
 */
#pragma once
// Static access to the physics world of the current engine: queries and layer settings.
#include <span>
#include <string>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

// Declarations are enough here because both types appear only as pointers and references; code
// that uses a Collider or the world itself must include the full header.
class Collider;
class PhysicsWorld;

class Physics {
public:
    static PhysicsWorld& World();
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    // A call with two layers alone asks for the pair to be ignored; pass false for the opposite.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    // Reads the layer names, the collision matrix and gravity; logs and returns false on error.
    static bool LoadSettings(const std::string& path);

    // The queries of PhysicsWorld (see there); NonAlloc forms write into results, return how
    // many they wrote and allocate nothing:
    //   std::array<Collider*, 16> near;
    //   int n = Physics::OverlapBoxNonAlloc(center, {1, 1, 1}, near, rotation, coinLayers);
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                uint32_t layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Collide);
    // Only the first n entries count after a return of n. A full span may hide further colliders:
    // with 16 slots, a return of 16 does not show whether there was a seventeenth.
    static int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                     uint32_t layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);
    static std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                             const Quat& rotation = Quat(1, 0, 0, 0),
                                             uint32_t layerMask = kAllLayers,
                                             QueryTriggers triggers = QueryTriggers::Collide);
    // results has no default value, so it must come before rotation, which has one. Quat takes w
    // first, which makes (1, 0, 0, 0) no rotation at all.
    static int OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents,
                                  std::span<Collider*> results,
                                  const Quat& rotation = Quat(1, 0, 0, 0),
                                  uint32_t layerMask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::Collide);
    // Test the returned bool before using hit. The default reach is long but finite, 1e6f, so pass
    // a larger maxDistance for anything farther away.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = 1e6f,
                                              uint32_t layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide);
    static int RaycastNonAlloc(const Vec3& origin, const Vec3& direction,
                               std::span<RaycastHit> results, float maxDistance = 1e6f,
                               uint32_t layerMask = kAllLayers,
                               QueryTriggers triggers = QueryTriggers::Collide);
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Collide);
    static std::vector<RaycastHit> SphereCastAll(const Vec3& origin, float radius,
                                                 const Vec3& direction, float maxDistance = 1e6f,
                                                 uint32_t layerMask = kAllLayers,
                                                 QueryTriggers triggers = QueryTriggers::Collide);
    // radius comes before direction and maxDistance after results: (origin, 0.5f, direction,
    // results, 10.0f) sweeps a sphere of radius 0.5 over at most 10.
    static int SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                  std::span<RaycastHit> results, float maxDistance = 1e6f,
                                  uint32_t layerMask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::Collide);
};

}  // namespace engine
