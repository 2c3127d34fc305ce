#pragma once
// Keeps the pools of one engine, one per template. Made on first use through Engine::GetService.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Service.h"
#include "engine/data/Template.h"

namespace engine {

class SceneObject;
class Transform;

class PoolService final : public Service {
public:
    // Room for the despawns a busy level asks for at once, so that asking takes nothing from the
    // heap.
    explicit PoolService(Engine& e) : Service(e, ServiceOrder::Pool) {
        pending_.reserve(kReservedDespawns);
        due_.reserve(kReservedDespawns);
    }

    SceneObject* Spawn(const Template& t, Transform* parent);
    SceneObject* Spawn(const Template& t, const Vec3& position, const Quat& rotation,
                       Transform* parent);
    void Despawn(SceneObject& obj, float delay);
    bool IsSpawned(const SceneObject& obj) const;
    uint32_t SpawnCount(const SceneObject& obj) const;
    int PooledCount(const Template& t) const;
    int Prewarm(const Template& t, int count);
    // Live objects the pools made, spawned or waiting, and of those the ones waiting: what a long
    // run must find the same after many levels as after a few.
    int MemberCount() const { return static_cast<int>(members_.size()); }
    int WaitingCount() const;
    // Whether obj is a pool's object waiting to be spawned again.
    bool IsWaiting(const SceneObject& obj) const;

    // Delayed despawns fall due after the late ticks, before deferred destruction.
    void OnLateTick() override;
    void OnObjectDestroyed(SceneObject& obj) override;

private:
    struct TemplatePool {
        Template source;
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.0f};
        std::vector<Handle> free;  // most recently despawned last
        size_t made = 0;           // copies made for this pool
        // Room in free for every copy made, so that despawning them allocates nothing.
        void Made() {
            if (++made > free.capacity()) free.reserve(std::max(made, 2 * free.capacity()));
        }
    };
    struct Member {
        TemplatePool* pool = nullptr;
        bool pooled = false;
        uint32_t spawnCount = 0;  // tells a delayed despawn whether it still applies
    };
    struct PendingDespawn {
        Handle object;
        uint32_t spawnCount;
        double due;
    };

    static uint64_t Key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }
    TemplatePool* PoolFor(const Template& t);
    // A pooled object of p made ready under parent, or a new copy; null when it cannot be built.
    SceneObject* Take(TemplatePool& p, Transform* parent, const Vec3* position,
                      const Quat* rotation);
    void DespawnNow(SceneObject& obj, Member& m);
    // OnSpawn or OnDespawn of the created components of obj and its descendants, root first.
    void CallHooks(SceneObject& obj, bool spawn);

    std::unordered_map<const void*, std::unique_ptr<TemplatePool>> pools_;
    std::unordered_map<uint64_t, Member> members_;
    static constexpr size_t kReservedDespawns = 1024;
    std::vector<PendingDespawn> pending_;
    std::vector<PendingDespawn> due_;  // kept to spare a frame's allocation
    std::vector<Handle> hookCalls_;    // likewise; nested spawns use the part past their caller's
};

}  // namespace engine
