// Sphere overlaps and ray casts over the main world and the carried worlds.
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
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   uint32_t layerMask, QueryTriggers triggers) {
    impl_->RebuildDirty();
    std::vector<Collider*> out;
    if (!(radius >= 0.0f)) return out;
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    probe.setUserIndex(-1);
    struct Callback : btCollisionWorld::ContactResultCallback {
        Impl* impl;
        uint32_t mask;
        QueryTriggers triggers;
        std::vector<uint32_t> serials;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return QueryAccepts(*impl, static_cast<btCollisionObject*>(proxy->m_clientObject), mask,
                                triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 0) return 0;
            const btCollisionObjectWrapper* hit =
                w0->getCollisionObject()->getUserIndex() < 0 ? w1 : w0;
            int idx = hit->getCollisionObject()->getUserIndex();
            if (idx < 0) return 0;
            uint32_t s = impl->SerialOf(impl->proxies[idx], hit->m_index);
            if (s != 0 && std::find(serials.begin(), serials.end(), s) == serials.end())
                serials.push_back(s);
            return 0;
        }
    } cb;
    cb.impl = impl_.get();
    cb.mask = layerMask;
    cb.triggers = triggers;
    impl_->world.contactTest(&probe, cb);
    // What jars carry lies in their own worlds, in their frames.
    for (auto& cell : impl_->cells) {
        if (!cell) continue;
        probe.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), cell->pose.invXform(ToBt(center))));
        cell->world.contactTest(&probe, cb);
    }
    for (uint32_t s : cb.serials)
        if (Collider* c = impl_->LiveCollider(s)) out.push_back(c);
    return out;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) {
    impl_->RebuildDirty();
    float len = glm::length(direction);
    if (!(len > 0.0f) || !(maxDistance > 0.0f)) return false;
    Vec3 dir = direction / len;
    float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Impl* impl;
        uint32_t mask;
        QueryTriggers triggers;
        int part = -1;
        Callback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return QueryAccepts(*impl, static_cast<btCollisionObject*>(proxy->m_clientObject), mask,
                                triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            int p = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorld);
            part = p;
            return f;
        }
    };
    // The nearest hit over the main world and the worlds of moving jars (in their frames).
    float best = 2.0f;
    int bestIdx = -1, bestPart = -1;
    btVector3 point(0, 0, 0), normal(0, 1, 0);
    auto cast = [&](btCollisionWorld& w, const btTransform& frame) {
        Callback cb(frame.invXform(from), frame.invXform(to));
        cb.impl = impl_.get();
        cb.mask = layerMask;
        cb.triggers = triggers;
        w.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        if (!cb.hasHit() || cb.m_collisionObject == nullptr || cb.m_closestHitFraction >= best)
            return;
        const int idx = cb.m_collisionObject->getUserIndex();
        if (idx < 0) return;
        best = cb.m_closestHitFraction;
        bestIdx = idx;
        bestPart = cb.part;
        point = frame * cb.m_hitPointWorld;
        normal = frame.getBasis() * cb.m_hitNormalWorld;
    };
    cast(impl_->world, btTransform::getIdentity());
    for (auto& cell : impl_->cells)
        if (cell) cast(cell->world, cell->pose);
    if (bestIdx < 0) return false;
    Collider* c = impl_->LiveCollider(impl_->SerialOf(impl_->proxies[bestIdx], bestPart));
    if (c == nullptr) return false;
    hit.collider = c;
    hit.rigidbody = impl_->BodyOfCollider(*c);
    hit.point = FromBt(point);
    hit.normal = glm::normalize(FromBt(normal));
    hit.distance = best * reach;
    return true;
}

}  // namespace engine
