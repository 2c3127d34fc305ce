#pragma once
// The physics world of an engine: a Bullet dynamics world stepped once per fixed step, after the
// components' FixedUpdate. Before each step it applies queued changes (colliders and bodies
// enabled, disabled, resized, re-layered, switched kinematic) and pushes the placements of
// kinematic bodies, static colliders and triggers from their transforms; after it, dynamic bodies
// write their placements back, then the trigger and collision contacts of the step are delivered
// to the components of both objects. Handlers may destroy, move or disable anything.
#include <memory>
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

    // Colliders whose shapes overlap the sphere, one entry each, on layers in layerMask.
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                         uint32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    // The nearest hit along the ray within maxDistance.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);

    // The body a registered collider moves with (null when static or not registered).
    Rigidbody* BodyOf(const Collider& c) const;
    // Counts for tests and benchmarks.
    int SettledCount() const;
    int ProxyCount() const;

    // Called by the components.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);

    void OnFixedStep(float dt) override;
    void OnObjectDestroyed(SceneObject& obj) override;
    void OnLayerChanged(SceneObject& obj) override;
    void OnActiveChanged(SceneObject& obj) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
