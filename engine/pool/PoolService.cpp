/*
 * Hands out copies of templates and takes them back for re-use. members_ knows the copies by
 * handle and says whether each is out or waiting, while the free list of each TemplatePool holds
 * the handles to take from. Spawning goes through Take; despawning goes to DespawnNow, either at
 * once or by way of pending_ and OnLateTick. Component hooks run in the middle of both and may
 * spawn, despawn or destroy objects, so state is looked up again after them.
 */
#include "engine/pool/PoolService.h"

#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/Instantiate.h"
#include "engine/data/ObjectPlan.h"

namespace engine {

namespace {

// The root placement a template gives its copies; an instance of another template takes what it
// does not set from that template's root.
void TemplatePlacement(const TemplateAsset& asset, Vec3& position, Quat& rotation, Vec3& scale) {
    std::optional<Vec3> p, s;
    std::optional<Quat> r;
    // The nearest plan that sets a value wins. If an instance sets only its position and its
    // source only a rotation, both are used and the scale stays 1.
    for (const ObjectPlan* plan = &asset.root; plan != nullptr;
         plan = plan->instanceOf ? &plan->instanceOf->root : nullptr) {
        if (!p) p = plan->position;
        if (!r) r = plan->rotation;
        if (!s) s = plan->scale;
    }
    position = p.value_or(Vec3(0.0f));
    rotation = r.value_or(Quat(1, 0, 0, 0));
    scale = s.value_or(Vec3(1.0f));
}

}  // namespace

PoolService::TemplatePool* PoolService::PoolFor(const Template& t) {
    // Keyed by the asset's address, so templates that share an asset share a pool. t must not be
    // empty, as a new pool reads the asset.
    auto& slot = pools_[t.asset().get()];
    if (!slot) {
        slot = std::make_unique<TemplatePool>();
        slot->source = t;
        TemplatePlacement(*t.asset(), slot->position, slot->rotation, slot->scale);
    }
    return slot.get();
}

SceneObject* PoolService::Spawn(const Template& t, Transform* parent) {
    if (!t) {
        Log::Error("Pool: cannot spawn an empty template");
        return nullptr;
    }
    return Take(*PoolFor(t), parent, nullptr, nullptr);
}

SceneObject* PoolService::Spawn(const Template& t, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    if (!t) {
        Log::Error("Pool: cannot spawn an empty template");
        return nullptr;
    }
    return Take(*PoolFor(t), parent, &position, &rotation);
}

SceneObject* PoolService::Take(TemplatePool& p, Transform* parent, const Vec3* position,
                               const Quat* rotation) {
    // Takes the most recently despawned object first.
    while (!p.free.empty()) {
        Handle h = p.free.back();
        p.free.pop_back();
        auto* obj = static_cast<SceneObject*>(detail::Resolve(h));
        auto it = members_.find(Key(h));
        // OnObjectDestroyed leaves the handle in free, so stale ones are dropped here.
        if (obj == nullptr || it == members_.end()) continue;  // destroyed while pooled
        Member& m = it->second;
        m.pooled = false;
        // Starts a new life: a delayed despawn noted at count 3 no longer matches once this is 4.
        ++m.spawnCount;
        Transform& tr = obj->transform();
        tr.SetParent(parent, false);
        tr.SetLocalPosition(p.position);
        tr.SetLocalRotation(p.rotation);
        tr.SetLocalScale(p.scale);
        // Comes after parenting and the local placement, so it replaces position and rotation but
        // leaves the template's scale.
        if (position) tr.SetPositionAndRotation(*position, *rotation);
        obj->SetActive(true);
        CallHooks(*obj, true);
        // An OnSpawn hook may have destroyed the object.
        return obj->IsAlive() ? obj : nullptr;
    }
    SceneObject* obj = position ? Instantiate(p.source, *position, *rotation, parent)
                                : Instantiate(p.source, parent);
    if (obj == nullptr) return nullptr;
    // Makes room in free now, so that the later push in DespawnNow need not allocate.
    p.Made();
    members_[Key(obj->handle())] = Member{&p, false, 1};
    if (!obj->activeSelf()) obj->SetActive(true);
    CallHooks(*obj, true);
    return obj->IsAlive() ? obj : nullptr;
}

// Uses hookCalls_ as a stack: the handles are gathered in full before the first hook runs, and a
// nested call works past them and cuts the vector back to its own mark. Loops go by index because
// pushing may move the storage.
void PoolService::CallHooks(SceneObject& obj, bool spawn) {
    const size_t mark = hookCalls_.size();
    hookCalls_.push_back(obj.handle());
    // The objects of the hierarchy, root first, then their components in that order.
    for (size_t i = mark; i < hookCalls_.size(); ++i) {
        auto* o = static_cast<SceneObject*>(detail::Resolve(hookCalls_[i]));
        for (Transform* child : o->transform().children())
            hookCalls_.push_back(child->sceneObject().handle());
    }
    const size_t objects = hookCalls_.size();
    for (size_t i = mark; i < objects; ++i) {
        auto* o = static_cast<SceneObject*>(detail::Resolve(hookCalls_[i]));
        for (const auto& c : o->components())
            if (c->created() && c.get() != &o->transform()) hookCalls_.push_back(c->handle());
    }
    const size_t end = hookCalls_.size();
    for (size_t i = objects; i < end; ++i) {
        auto* c = static_cast<Component*>(detail::Resolve(hookCalls_[i]));
        // An earlier hook may have destroyed this component.
        if (c == nullptr) continue;
        if (spawn)
            engine().SafeCall(c, "OnSpawn", [c] { c->OnSpawn(); });
        else
            engine().SafeCall(c, "OnDespawn", [c] { c->OnDespawn(); });
    }
    hookCalls_.resize(mark);
}

void PoolService::Despawn(SceneObject& obj, float delay) {
    auto it = members_.find(Key(obj.handle()));
    if (it == members_.end()) {
        Log::Warning("Pool: '{}' was not spawned by the pool; not despawned", obj.name);
        return;
    }
    Member& m = it->second;
    if (m.pooled) {
        Log::Warning("Pool: '{}' is already despawned", obj.name);
        return;
    }
    if (delay > 0.0f) {
        // The object still counts as spawned until then. At time 10 a delay of 2 falls due at the
        // first late tick with time 12 or more.
        pending_.push_back({obj.handle(), m.spawnCount, engine().time.time + delay});
        return;
    }
    DespawnNow(obj, m);
}

void PoolService::DespawnNow(SceneObject& obj, Member& m) {
    // Set before the hooks, so a hook that despawns the same object gets the warning instead of
    // starting over.
    m.pooled = true;
    const Handle h = obj.handle();
    CallHooks(obj, false);
    // The hooks may have erased the entry m refers to, so m is not used past this point.
    auto it = members_.find(Key(h));
    if (it == members_.end() || detail::Resolve(h) != &obj) return;  // destroyed by a hook
    obj.SetActive(false);
    obj.transform().SetParent(nullptr, false);
    // Added last, so that a spawn made during the deactivation above cannot take this object.
    it->second.pool->free.push_back(h);
}

bool PoolService::IsSpawned(const SceneObject& obj) const {
    auto it = members_.find(Key(obj.handle()));
    return it != members_.end() && !it->second.pooled;
}

uint32_t PoolService::SpawnCount(const SceneObject& obj) const {
    auto it = members_.find(Key(obj.handle()));
    return it == members_.end() ? 0 : it->second.spawnCount;
}

int PoolService::PooledCount(const Template& t) const {
    auto it = pools_.find(t.asset().get());
    if (it == pools_.end()) return 0;
    int n = 0;
    // Handles of objects destroyed while waiting stay in the list and must not be counted.
    for (Handle h : it->second->free)
        if (detail::Resolve(h) != nullptr) ++n;
    return n;
}

int PoolService::Prewarm(const Template& t, int count) {
    if (!t) {
        Log::Error("Pool: cannot prewarm an empty template");
        return 0;
    }
    TemplatePool& p = *PoolFor(t);
    int waiting = PooledCount(t);
    // Only tops up: with 3 waiting and a count of 5 it builds 2, and with 7 waiting it builds none
    // and returns 7.
    for (; waiting < count; ++waiting) {
        SceneObject* obj = Instantiate(p.source, nullptr);
        if (obj == nullptr) break;
        // Straight into the pool as a despawn leaves it, without the spawn and despawn calls.
        obj->SetActive(false);
        // A count of 0 makes the first Take set it to 1, the same as for a copy built by a spawn.
        members_[Key(obj->handle())] = Member{&p, true, 0};
        p.Made();
        p.free.push_back(obj->handle());
    }
    return waiting;
}

bool PoolService::IsWaiting(const SceneObject& obj) const {
    auto it = members_.find(Key(obj.handle()));
    return it != members_.end() && it->second.pooled;
}

int PoolService::WaitingCount() const {
    int n = 0;
    for (const auto& [source, pool] : pools_)
        for (Handle h : pool->free)
            if (detail::Resolve(h) != nullptr) ++n;
    return n;
}

void PoolService::OnLateTick() {
    if (pending_.empty()) return;
    const double now = engine().time.time;
    // Despawning calls OnDisable, which may queue more: take the due ones first.
    size_t w = 0;
    due_.clear();
    for (const PendingDespawn& d : pending_) {
        if (d.due <= now)
            due_.push_back(d);
        else
            pending_[w++] = d;
    }
    // Requests not yet due were moved to the front in their order; of five with two due, three
    // remain.
    pending_.resize(w);
    for (const PendingDespawn& d : due_) {
        auto* obj = static_cast<SceneObject*>(detail::Resolve(d.object));
        auto it = members_.find(Key(d.object));
        // Despawned meanwhile (and maybe spawned again): this request no longer applies.
        if (obj == nullptr || it == members_.end() || it->second.pooled ||
            it->second.spawnCount != d.spawnCount)
            continue;
        // A second request for the same life finds the object pooled and is skipped above.
        DespawnNow(*obj, it->second);
    }
}

void PoolService::OnObjectDestroyed(SceneObject& obj) {
    // Handles left in free or pending_ no longer find a member and are dropped when reached.
    members_.erase(Key(obj.handle()));
}

}  // namespace engine
