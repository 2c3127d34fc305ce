#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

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

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
    return World().Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

}  // namespace engine
