/*
 * Forwards the static pool calls to the PoolService of the current engine. The service is looked
 * up anew on each call, so the calls follow whichever engine is current.
 */
#include "engine/pool/Pool.h"

#include "engine/core/Engine.h"
#include "engine/pool/PoolService.h"

namespace engine {

namespace {
PoolService& Pools() {
    return Engine::Current().GetService<PoolService>();
}
}  // namespace

SceneObject* Pool::Spawn(const Template& t, Transform* parent) {
    return Pools().Spawn(t, parent);
}

SceneObject* Pool::Spawn(const Template& t, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
    return Pools().Spawn(t, position, rotation, parent);
}

void Pool::Despawn(SceneObject& obj, float delay) {
    Pools().Despawn(obj, delay);
}

bool Pool::IsSpawned(const SceneObject& obj) {
    return Pools().IsSpawned(obj);
}

uint32_t Pool::SpawnCount(const SceneObject& obj) {
    return Pools().SpawnCount(obj);
}

int Pool::PooledCount(const Template& t) {
    return Pools().PooledCount(t);
}

int Pool::Prewarm(const Template& t, int count) {
    return Pools().Prewarm(t, count);
}

// Typed comes here after the copy was fully spawned, OnSpawn calls included, so it goes back by
// the ordinary despawn.
void Pool::Refuse(SceneObject& obj, const std::string& type) {
    Log::Error("Pool: '{}' has no {} on its root; despawned", obj.name, type);
    Despawn(obj);
}

}  // namespace engine
