#pragma once
// Static access to the physics world of the current engine: queries and layer settings.
#include <string>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class PhysicsWorld;

class Physics {
public:
    static PhysicsWorld& World();
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    // Reads the layer names, the collision matrix and gravity; logs and returns false on error.
    static bool LoadSettings(const std::string& path);

    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                uint32_t layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Collide);
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
};

}  // namespace engine
