// Overlaps, ray casts and sphere casts over the main world and the carried worlds. Every query
// has a form that writes into the caller's buffer: it allocates nothing (the probes live on the
// stack, Bullet's broadphase walks keep to their own stacks).
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

bool QueryAccepts(const PhysicsWorld::Impl& impl, const btCollisionObject* o, uint32_t mask,
                  QueryTriggers triggers) {
    int i = o->getUserIndex();
    if (i < 0 || size_t(i) >= impl.proxies.size() || !impl.proxies[i].used) return false;
    const Proxy& p = impl.proxies[i];
    if (triggers == QueryTriggers::Ignore && p.kind == Kind::Trigger) return false;
    return (impl.GroupOf(p) & mask) != 0;
}

// The collider of a hit part of a Bullet object, when it is one of ours and still alive.
Collider* ColliderOf(const PhysicsWorld::Impl& impl, const btCollisionObject* o, int part) {
    const int idx = o->getUserIndex();
    if (idx < 0 || size_t(idx) >= impl.proxies.size()) return nullptr;
    return impl.LiveCollider(impl.SerialOf(impl.proxies[idx], part));
}

// cast(world, frame) over the main world and the worlds of moving jars (in their frames).
template <class Cast>
void InEveryWorld(PhysicsWorld::Impl& impl, Cast&& cast) {
    cast(impl.world, btTransform::getIdentity());
    for (auto& cell : impl.cells)
        if (cell) cast(cell->world, cell->pose);
}

// Whether two convex shapes touch: GJK alone, on their cores, with their margins around them
// (the rounded shapes Bullet collides), without the penetration depth a contact would need.
bool Touch(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
           const btTransform& tb) {
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r))
        return r.distance <= a.getMargin() + b.getMargin();
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

// Colliders whose shapes touch probe placed at pose, each given once to add (which returns false
// when it takes no more). The candidates come from the broadphase; every shape of ours is convex
// or a compound of convex parts.
template <class Add>
void ContactQuery(PhysicsWorld::Impl& impl, const btConvexShape& probe, const btTransform& pose,
                  uint32_t mask, QueryTriggers triggers, Add&& add) {
    impl.RebuildDirty();
    struct Callback : btBroadphaseAabbCallback {
        PhysicsWorld::Impl* impl;
        uint32_t mask;
        QueryTriggers triggers;
        const btConvexShape* probe;
        btTransform at;  // the probe, in the frame of the world searched
        std::remove_reference_t<Add>* add;
        bool full = false;
        void Report(const btCollisionObject* o, int part) {
            if (Collider* c = ColliderOf(*impl, o, part)) full = !(*add)(c);
        }
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (full || !QueryAccepts(*impl, o, mask, triggers)) return !full;
            const btCollisionShape* shape = o->getCollisionShape();
            const btTransform& place = o->getWorldTransform();
            if (shape->isCompound()) {
                const auto* compound = static_cast<const btCompoundShape*>(shape);
                for (int i = 0; i < compound->getNumChildShapes() && !full; ++i) {
                    const btCollisionShape* part = compound->getChildShape(i);
                    if (part->isConvex() &&
                        Touch(*probe, at, *static_cast<const btConvexShape*>(part),
                              place * compound->getChildTransform(i)))
                        Report(o, i);
                }
            } else if (shape->isConvex() &&
                       Touch(*probe, at, *static_cast<const btConvexShape*>(shape), place)) {
                Report(o, -1);
            }
            return !full;
        }
    } cb;
    cb.impl = &impl;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.probe = &probe;
    cb.add = &add;
    InEveryWorld(impl, [&](btCollisionWorld& w, const btTransform& frame) {
        if (cb.full) return;
        cb.at = frame.inverse() * pose;
        btVector3 min, max;
        probe.getAabb(cb.at, min, max);
        w.getBroadphase()->aabbTest(min, max, cb);
    });
}

// Adds to a list without repeats.
auto IntoVector(std::vector<Collider*>& out) {
    return [&out](Collider* c) {
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return true;
    };
}
// Writes into a buffer without repeats, as long as there is room.
auto IntoBuffer(std::span<Collider*> out, int& n) {
    return [out, &n](Collider* c) {
        const auto end = out.begin() + n;
        if (std::find(out.begin(), end, c) != end) return true;
        if (static_cast<size_t>(n) >= out.size()) return false;
        out[static_cast<size_t>(n++)] = c;
        return true;
    };
}

btTransform Pose(const Vec3& at, const Quat& rotation) {
    return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), ToBt(at));
}

// A cast along a direction: the unit direction and the reach, or false when there is none.
bool CastLine(const Vec3& direction, float maxDistance, Vec3& unit, float& reach) {
    const float len = glm::length(direction);
    if (!(len > 0.0f) || !(maxDistance > 0.0f)) return false;
    unit = direction / len;
    reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    return true;
}

// Keeps the hits of a cast in out, nearest first, one per collider, at most out.size() of them;
// returns the new count.
int KeepHit(std::span<RaycastHit> out, int n, const RaycastHit& hit) {
    for (int i = 0; i < n; ++i) {
        if (out[size_t(i)].collider != hit.collider) continue;
        if (out[size_t(i)].distance <= hit.distance) return n;
        // A nearer hit of the same collider: the older one goes.
        std::move(out.begin() + i + 1, out.begin() + n, out.begin() + i);
        --n;
        break;
    }
    int at = n;
    while (at > 0 && out[size_t(at - 1)].distance > hit.distance) --at;
    if (static_cast<size_t>(at) >= out.size()) return n;  // full of nearer ones
    const int kept = std::min<int>(n + 1, static_cast<int>(out.size()));
    std::move_backward(out.begin() + at, out.begin() + kept - 1, out.begin() + kept);
    out[size_t(at)] = hit;
    return kept;
}

// What ray and sphere casts share: which objects they see, and how a hit reported in the frame
// of one of the worlds becomes a hit in world space for sink.
template <class Sink>
struct CastSink {
    PhysicsWorld::Impl* impl;
    uint32_t mask;
    QueryTriggers triggers;
    float reach;
    bool nearestOnly;
    Sink* sink;
    const btTransform* frame = nullptr;

    bool Accepts(btBroadphaseProxy* proxy) const {
        return QueryAccepts(*impl, static_cast<btCollisionObject*>(proxy->m_clientObject), mask,
                            triggers);
    }
    // Returns the fraction beyond which Bullet need report nothing more.
    btScalar Take(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info,
                  btScalar fraction, const btVector3& point, const btVector3& normalLocal,
                  bool normalInWorld, btScalar closest) const {
        const int part = info ? info->m_triangleIndex : -1;
        Collider* c = ColliderOf(*impl, o, part);
        if (c == nullptr) return closest;
        const btVector3 normal =
            normalInWorld ? normalLocal : o->getWorldTransform().getBasis() * normalLocal;
        RaycastHit hit;
        hit.collider = c;
        hit.rigidbody = impl->BodyOfCollider(*c);
        hit.point = FromBt(*frame * point);
        const btVector3 n = frame->getBasis() * normal;
        hit.normal = n.length2() > 0 ? glm::normalize(FromBt(n)) : Vec3(0.0f);
        hit.distance = fraction * reach;
        (*sink)(hit);
        // Nearest only: nothing beyond this hit matters any more.
        return nearestOnly ? fraction : closest;
    }
};

template <class Sink>
void RayHits(PhysicsWorld::Impl& impl, const Vec3& origin, const Vec3& dir, float reach,
             uint32_t mask, QueryTriggers triggers, bool nearestOnly, Sink&& sink) {
    impl.RebuildDirty();
    using Target = std::remove_reference_t<Sink>;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    struct Callback : btCollisionWorld::RayResultCallback {
        CastSink<Target> take;
        btVector3 rayFrom, rayTo;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return take.Accepts(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            m_collisionObject = r.m_collisionObject;
            m_closestHitFraction =
                take.Take(r.m_collisionObject, r.m_localShapeInfo, r.m_hitFraction,
                          rayFrom.lerp(rayTo, r.m_hitFraction), r.m_hitNormalLocal, normalInWorld,
                          m_closestHitFraction);
            return m_closestHitFraction;
        }
    };
    InEveryWorld(impl, [&](btCollisionWorld& w, const btTransform& frame) {
        Callback cb;
        cb.take = {&impl, mask, triggers, reach, nearestOnly, &sink, &frame};
        cb.rayFrom = frame.invXform(from);
        cb.rayTo = frame.invXform(to);
        w.rayTest(cb.rayFrom, cb.rayTo, cb);
    });
}

template <class Sink>
void SphereHits(PhysicsWorld::Impl& impl, const Vec3& origin, float radius, const Vec3& dir,
                float reach, uint32_t mask, QueryTriggers triggers, bool nearestOnly, Sink&& sink) {
    impl.RebuildDirty();
    using Target = std::remove_reference_t<Sink>;
    btSphereShape sphere(std::max(radius, 1e-4f));
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * reach));
    struct Callback : btCollisionWorld::ConvexResultCallback {
        CastSink<Target> take;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return take.Accepts(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                 bool normalInWorld) override {
            // Bullet's "local" hit point of a sweep is in the world the sweep ran in.
            m_closestHitFraction = take.Take(r.m_hitCollisionObject, r.m_localShapeInfo,
                                             r.m_hitFraction, r.m_hitPointLocal, r.m_hitNormalLocal,
                                             normalInWorld, m_closestHitFraction);
            return m_closestHitFraction;
        }
    };
    InEveryWorld(impl, [&](btCollisionWorld& w, const btTransform& frame) {
        Callback cb;
        cb.take = {&impl, mask, triggers, reach, nearestOnly, &sink, &frame};
        w.convexSweepTest(&sphere, frame.inverse() * from, frame.inverse() * to, cb);
    });
}

// The nearest of the hits a cast reports.
struct Nearest {
    RaycastHit* hit;
    bool found = false;
    void operator()(const RaycastHit& h) {
        if (found && h.distance >= hit->distance) return;
        *hit = h;
        found = true;
    }
};

// Every hit into a growing list, then nearest first, one per collider.
std::vector<RaycastHit> Sorted(std::vector<RaycastHit> hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance;
    });
    std::vector<RaycastHit> out;
    for (const RaycastHit& h : hits) {
        bool seen = false;
        for (const RaycastHit& o : out) seen = seen || o.collider == h.collider;
        if (!seen) out.push_back(h);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- overlaps

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   uint32_t layerMask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    if (!(radius >= 0.0f)) return out;
    btSphereShape sphere(std::max(radius, 1e-4f));
    ContactQuery(*impl_, sphere, Pose(center, Quat(1, 0, 0, 0)), layerMask, triggers,
                 IntoVector(out));
    return out;
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vec3& center, float radius,
                                        std::span<Collider*> results, uint32_t layerMask,
                                        QueryTriggers triggers) {
    int n = 0;
    if (!(radius >= 0.0f) || results.empty()) return 0;
    btSphereShape sphere(std::max(radius, 1e-4f));
    ContactQuery(*impl_, sphere, Pose(center, Quat(1, 0, 0, 0)), layerMask, triggers,
                 IntoBuffer(results, n));
    return n;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& rotation, uint32_t layerMask,
                                                QueryTriggers triggers) {
    std::vector<Collider*> out;
    if (!(glm::all(glm::greaterThanEqual(halfExtents, Vec3(0.0f))))) return out;
    btBoxShape box(ToBt(glm::max(halfExtents, Vec3(1e-4f))));
    box.setMargin(0);
    ContactQuery(*impl_, box, Pose(center, rotation), layerMask, triggers, IntoVector(out));
    return out;
}

int PhysicsWorld::OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents,
                                     std::span<Collider*> results, const Quat& rotation,
                                     uint32_t layerMask, QueryTriggers triggers) {
    int n = 0;
    if (!(glm::all(glm::greaterThanEqual(halfExtents, Vec3(0.0f)))) || results.empty()) return 0;
    btBoxShape box(ToBt(glm::max(halfExtents, Vec3(1e-4f))));
    box.setMargin(0);
    ContactQuery(*impl_, box, Pose(center, rotation), layerMask, triggers, IntoBuffer(results, n));
    return n;
}

// ---------------------------------------------------------------- rays

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) {
    Vec3 dir;
    float reach = 0;
    if (!CastLine(direction, maxDistance, dir, reach)) return false;
    Nearest nearest{&hit};
    RayHits(*impl_, origin, dir, reach, layerMask, triggers, true, nearest);
    return nearest.found;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, uint32_t layerMask,
                                                 QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    Vec3 dir;
    float reach = 0;
    if (!CastLine(direction, maxDistance, dir, reach)) return hits;
    RayHits(*impl_, origin, dir, reach, layerMask, triggers, false,
            [&hits](const RaycastHit& h) { hits.push_back(h); });
    return Sorted(std::move(hits));
}

int PhysicsWorld::RaycastNonAlloc(const Vec3& origin, const Vec3& direction,
                                  std::span<RaycastHit> results, float maxDistance,
                                  uint32_t layerMask, QueryTriggers triggers) {
    Vec3 dir;
    float reach = 0;
    if (results.empty() || !CastLine(direction, maxDistance, dir, reach)) return 0;
    int n = 0;
    RayHits(*impl_, origin, dir, reach, layerMask, triggers, false,
            [&](const RaycastHit& h) { n = KeepHit(results, n, h); });
    return n;
}

// ---------------------------------------------------------------- swept spheres

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              RaycastHit& hit, float maxDistance, uint32_t layerMask,
                              QueryTriggers triggers) {
    Vec3 dir;
    float reach = 0;
    if (!(radius >= 0.0f) || !CastLine(direction, maxDistance, dir, reach)) return false;
    Nearest nearest{&hit};
    SphereHits(*impl_, origin, radius, dir, reach, layerMask, triggers, true, nearest);
    return nearest.found;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vec3& origin, float radius,
                                                    const Vec3& direction, float maxDistance,
                                                    uint32_t layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    Vec3 dir;
    float reach = 0;
    if (!(radius >= 0.0f) || !CastLine(direction, maxDistance, dir, reach)) return hits;
    SphereHits(*impl_, origin, radius, dir, reach, layerMask, triggers, false,
               [&hits](const RaycastHit& h) { hits.push_back(h); });
    return Sorted(std::move(hits));
}

int PhysicsWorld::SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                     std::span<RaycastHit> results, float maxDistance,
                                     uint32_t layerMask, QueryTriggers triggers) {
    Vec3 dir;
    float reach = 0;
    if (results.empty() || !(radius >= 0.0f) || !CastLine(direction, maxDistance, dir, reach))
        return 0;
    int n = 0;
    SphereHits(*impl_, origin, radius, dir, reach, layerMask, triggers, false,
               [&](const RaycastHit& h) { n = KeepHit(results, n, h); });
    return n;
}

}  // namespace engine
