#pragma once
// The physics world of an engine: a Bullet dynamics world stepped once per fixed step, after the
// components' FixedUpdate. Before each step it applies queued changes (colliders and bodies
// enabled, disabled, resized, re-layered, switched kinematic) and pushes the placements of
// kinematic bodies, static colliders and triggers from their transforms; after it, dynamic bodies
// write their placements back, then the trigger and collision contacts of the step are delivered
// to the components of both objects. Handlers may destroy, move or disable anything.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Service.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld final : public Service {
public:
    explicit PhysicsWorld(Engine& e);
    ~PhysicsWorld() override;

    // Read freely; change through the methods below so that bodies pick the change up.
    const PhysicsSettings& settings() const;
    void SetSettings(const PhysicsSettings& s);
    // Reads a settings file (see PhysicsSettings); on error logs it and keeps the current ones.
    bool LoadSettings(const std::string& path);
    Vec3 gravity() const;
    void SetGravity(const Vec3& g);
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Queries see the colliders on layers in layerMask (triggers too unless told to ignore them),
    // in the main world and in the jars' own worlds. The NonAlloc forms write into results and
    // return how many they wrote; they allocate nothing.

    // Colliders whose shapes overlap the sphere, one entry each.
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                         uint32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                              uint32_t layerMask = kAllLayers,
                              QueryTriggers triggers = QueryTriggers::Collide);
    // Colliders whose shapes overlap the box of the given half size, turned by rotation.
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                      const Quat& rotation = Quat(1, 0, 0, 0),
                                      uint32_t layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);
    int OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents,
                           std::span<Collider*> results, const Quat& rotation = Quat(1, 0, 0, 0),
                           uint32_t layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Collide);
    // The nearest hit along the ray within maxDistance.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider the ray hits, once each at its nearest hit, nearest first (the NonAlloc form
    // keeps the nearest results.size() of them).
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                        float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
    // A sphere swept from origin along direction: the nearest hit (distance: how far the centre
    // went), or every one as for RaycastAll.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<RaycastHit> SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                          float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Collide);
    int SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                           std::span<RaycastHit> results, float maxDistance = 1e6f,
                           uint32_t layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Collide);

    // The body a registered collider moves with (null when static or not registered).
    Rigidbody* BodyOf(const Collider& c) const;
    // Counts for tests and benchmarks.
    int SettledCount() const;
    int ProxyCount() const;
    // How many times a proxy's Bullet objects have been built (a new or changed collider).
    uint64_t BuildCount() const;

    // Called by the components.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);

    void OnFixedStep(float dt) override;
    void OnEndOfFrame() override;
    void OnObjectDestroyed(SceneObject& obj) override;
    void OnLayerChanged(SceneObject& obj) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
