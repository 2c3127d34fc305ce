// Trigger and collision contacts: found after the step, delivered to both sides.
#include "engine/physics/PhysicsWorldImpl.h"

#include <array>

namespace engine {

uint32_t PhysicsWorld::Impl::SerialOf(const Proxy& p, int pointIndex) const {
    if (p.colliders.empty()) return 0;
    int owner = 0;
    if (p.partOwner.size() > 1 && pointIndex >= 0 && size_t(pointIndex) < p.partOwner.size())
        owner = p.partOwner[pointIndex];
    auto* c = ResolveAs<Collider>(p.colliders[std::min<size_t>(owner, p.colliders.size() - 1)]);
    return c ? c->serial_ : 0;
}

Vec3 PhysicsWorld::Impl::VelocityBefore(const Proxy& p) const {
    if (p.kind == Kind::Dynamic && !p.settled) return p.preVelocity;
    if (const btRigidBody* rb = p.rigid()) return FromBt(rb->getLinearVelocity());
    return Vec3(0.0f);
}

void PhysicsWorld::Impl::ScanContacts() {
    // The lists are the world's, kept between steps: a step with overlaps allocates nothing.
    std::vector<uint64_t>& nowTrig = scanTriggers;
    nowTrig.clear();
    std::unordered_map<uint64_t, std::pair<uint32_t, ContactInfo>> nowSolid;  // a-serial, info
    std::vector<uint32_t>& thaw = scanThaw;
    thaw.clear();
    // The manifolds of a carried world are in its jar's frame.
    auto scan = [&](btCollisionDispatcher& disp, const CarriedWorld* cell) {
        const btTransform frame = cell ? cell->pose : btTransform::getIdentity();
        auto before = [cell, this](const Proxy& q) {
            if (!cell) return VelocityBefore(q);
            return q.cell != 0 ? q.preVelocity : Vec3(0.0f);
        };
        const int n = disp.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            btPersistentManifold* man = disp.getManifoldByIndexInternal(m);
            const int pts = man->getNumContacts();
            if (pts == 0) continue;
            const int i0 = man->getBody0()->getUserIndex();
            const int i1 = man->getBody1()->getUserIndex();
            if (i0 < 0 || i1 < 0 || size_t(i0) >= proxies.size() || size_t(i1) >= proxies.size())
                continue;
            Proxy& p0 = proxies[i0];
            Proxy& p1 = proxies[i1];
            if (p0.kind == Kind::Trigger || p1.kind == Kind::Trigger) {
                for (int k = 0; k < pts; ++k) {
                    const btManifoldPoint& pt = man->getContactPoint(k);
                    uint32_t s0 = SerialOf(p0, pt.m_index0), s1 = SerialOf(p1, pt.m_index1);
                    if (s0 == 0 || s1 == 0) continue;
                    uint64_t key = PairKey(s0, s1);
                    bool was = std::binary_search(triggerPairs.begin(), triggerPairs.end(), key);
                    if (pt.getDistance() < (was ? kTriggerStay : kTriggerEnter))
                        nowTrig.push_back(key);
                }
                // Stale deep points would delay exits by several steps.
                man->clearManifold();
                continue;
            }
            for (int k = 0; k < pts; ++k) {
                const btManifoldPoint& pt = man->getContactPoint(k);
                uint32_t s0 = SerialOf(p0, pt.m_index0), s1 = SerialOf(p1, pt.m_index1);
                if (s0 == 0 || s1 == 0) continue;
                uint64_t key = PairKey(s0, s1);
                auto& [aSerial, info] = nowSolid[key];
                if (aSerial == 0) {
                    aSerial = s0;
                    info.relativeVelocity =
                        FromBt(frame.getBasis() * ToBt(before(p0) - before(p1)));
                }
                const float sign = aSerial == s0 ? 1.0f : -1.0f;
                Vec3 normal = FromBt(frame.getBasis() * pt.m_normalWorldOnB) * sign;  // towards A
                Vec3 at = FromBt(
                    frame * (aSerial == s0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB()));
                info.points.push_back({at, normal, pt.getDistance()});
                info.impulse += normal * pt.getAppliedImpulse();
                if (pt.getDistance() < 0) info.penetrating = true;
            }
            // Freezing: who rests on a carrier, and who moves against a frozen body.
            for (int side = 0; side < 2; ++side) {
                Proxy& self = side == 0 ? p0 : p1;
                Proxy& other = side == 0 ? p1 : p0;
                const uint32_t otherIdx1 = uint32_t(side == 0 ? i1 : i0) + 1;
                if (self.kind != Kind::Dynamic && !self.settled) continue;
                const bool otherMover = other.kind == Kind::Kinematic ||
                                        (other.kind == Kind::Static && other.movingStatic);
                if (self.settled || self.frozenInCell) {
                    // A frozen pile in a jar takes what lands on it as the jar's floor does.
                    if (other.kind == Kind::Dynamic && !self.frozenInCell) {
                        // normal on B points to A; approach speed of the other towards self
                        btVector3 nB = man->getContactPoint(0).m_normalWorldOnB;
                        Vec3 towardsSelf = FromBt(side == 0 ? nB : -nB);
                        Vec3 vs = CarrierValid(self)
                                      ? CarrierVelocityAt(proxies[self.carrier - 1],
                                                          self.obj->getWorldTransform().getOrigin())
                                      : Vec3(0.0f);
                        float approach = glm::dot(other.preVelocity - vs, towardsSelf);
                        if (approach > kThawSpeed) thaw.push_back(uint32_t(side == 0 ? i0 : i1));
                    }
                    continue;
                }
                // Swept tests stop a body against a neighbour that moves with it (a falling
                // handful of coins stalls): they are for bodies that fly alone.
                if (other.kind == Kind::Dynamic) self.touchesMover = true;
                if (otherMover || other.settled || other.frozenInCell) {
                    self.touchesMover = true;
                    uint32_t root = RootCarrier(otherIdx1);
                    if (root != 0 && self.support == 0) self.support = root;
                }
            }
        }
    };
    scan(dispatcher, nullptr);
    for (auto& c : cells)
        if (c) scan(c->dispatcher, c.get());
    for (uint32_t i : thaw) {
        if (!proxies[i].used) continue;
        if (proxies[i].settled)
            Thaw(i);
        else if (proxies[i].frozenInCell)
            ThawInCell(i);
    }

    // Triggers: new keys enter, missing keys exit.
    std::sort(nowTrig.begin(), nowTrig.end());
    nowTrig.erase(std::unique(nowTrig.begin(), nowTrig.end()), nowTrig.end());
    std::vector<uint64_t>& diff = scanKeys;
    diff.clear();
    std::set_difference(nowTrig.begin(), nowTrig.end(), triggerPairs.begin(), triggerPairs.end(),
                        std::back_inserter(diff));
    for (uint64_t k : diff)
        events.push_back({EventType::TriggerEnter, uint32_t(k >> 32), uint32_t(k), {}});
    diff.clear();
    std::set_difference(triggerPairs.begin(), triggerPairs.end(), nowTrig.begin(), nowTrig.end(),
                        std::back_inserter(diff));
    for (uint64_t k : diff)
        events.push_back({EventType::TriggerExit, uint32_t(k >> 32), uint32_t(k), {}});
    triggerPairs.swap(nowTrig);

    // Solid contacts: enter on penetration, exit after a few steps without points.
    std::vector<uint64_t>& ended = scanKeys;
    ended.clear();
    for (auto& [key, state] : solidPairs) {
        if (nowSolid.count(key))
            state.missing = 0;
        else if (++state.missing >= kSolidExitSteps)
            ended.push_back(key);
    }
    std::sort(ended.begin(), ended.end());
    for (uint64_t key : ended) {
        const SolidState& s = solidPairs[key];
        events.push_back({EventType::CollisionExit, s.a, s.b, {}});
        solidPairs.erase(key);
    }
    std::vector<uint64_t>& newKeys = scanKeys;
    newKeys.clear();
    for (auto& [key, v] : nowSolid)
        if (v.second.penetrating && !solidPairs.count(key)) newKeys.push_back(key);
    std::sort(newKeys.begin(), newKeys.end());
    for (uint64_t key : newKeys) {
        auto& [aSerial, info] = nowSolid[key];
        uint32_t b = uint32_t(key >> 32) == aSerial ? uint32_t(key) : uint32_t(key >> 32);
        solidPairs[key] = {0, aSerial, b};
        events.push_back({EventType::CollisionEnter, aSerial, b, std::move(info)});
    }
}

Collider* PhysicsWorld::Impl::LiveCollider(uint32_t serial) const {
    const Handle* h = bySerial.Find(serial);
    if (h == nullptr) return nullptr;
    auto* c = ResolveAs<Collider>(*h);
    return (c && c->serial_ == serial) ? c : nullptr;
}

void PhysicsWorld::Impl::Deliver(EventType type, uint32_t selfSerial, uint32_t otherSerial,
                                 const ContactInfo& info, bool flip) {
    Collider* self = LiveCollider(selfSerial);
    Collider* other = LiveCollider(otherSerial);
    if (!self || !other) return;
    // The lists and the collision are kept between calls: delivering allocates nothing once they
    // have grown.
    std::array<Handle, 2> targets{self->sceneObject().handle(), Handle{}};
    size_t targetCount = 1;
    if (Rigidbody* b = BodyOfCollider(*self); b && &b->sceneObject() != &self->sceneObject())
        targets[targetCount++] = b->sceneObject().handle();
    Collision& col = deliverCollision;
    col = Collision{};
    if (type == EventType::CollisionEnter || type == EventType::CollisionExit) {
        col.collider = other;
        col.rigidbody = BodyOfCollider(*other);
        col.contacts.assign(info.points.begin(), info.points.end());
        const float s = flip ? -1.0f : 1.0f;
        for (auto& c : col.contacts) c.normal *= s;
        if (!col.contacts.empty()) col.normal = col.contacts.front().normal;
        col.impulse = info.impulse * s;
        col.relativeVelocity = info.relativeVelocity * s;
    }
    for (size_t t = 0; t < targetCount; ++t) {
        auto* obj = ResolveAs<SceneObject>(targets[t]);
        if (!obj || !obj->ActiveInHierarchy()) continue;
        std::vector<Handle>& comps = deliverComponents;
        comps.clear();
        for (auto& c : obj->components()) comps.push_back(c->handle());
        for (Handle h : comps) {
            // A handler may have destroyed or disabled either side meanwhile.
            other = LiveCollider(otherSerial);
            if (!other || !LiveCollider(selfSerial)) return;
            auto* c = ResolveAs<Component>(h);
            if (!c || !c->isActiveAndEnabled()) continue;
            switch (type) {
                case EventType::TriggerEnter:
                    engine.SafeCall(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); });
                    break;
                case EventType::TriggerExit:
                    engine.SafeCall(c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); });
                    break;
                case EventType::CollisionEnter:
                    engine.SafeCall(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(col); });
                    break;
                case EventType::CollisionExit:
                    engine.SafeCall(c, "OnCollisionExit", [&] { c->OnCollisionExit(col); });
                    break;
            }
        }
    }
}

void PhysicsWorld::Impl::Dispatch() {
    if (events.empty()) return;
    dispatchList.clear();
    dispatchList.swap(events);
    dispatching = true;
    for (const Event& e : dispatchList) {
        Deliver(e.type, e.a, e.b, e.info, false);
        Deliver(e.type, e.b, e.a, e.info, true);
    }
    dispatching = false;
    dispatchList.clear();
}

Rigidbody* PhysicsWorld::Impl::BodyOfCollider(const Collider& c) const {
    if (c.proxy_ == 0 || c.proxy_ > proxies.size()) return nullptr;
    const Proxy& p = proxies[c.proxy_ - 1];
    return p.used ? ResolveAs<Rigidbody>(p.body) : nullptr;
}

void PhysicsWorld::Impl::ForgetSerial(uint32_t s) {
    std::erase_if(triggerPairs,
                  [s](uint64_t k) { return uint32_t(k >> 32) == s || uint32_t(k) == s; });
    std::erase_if(solidPairs, [s](const auto& kv) {
        return uint32_t(kv.first >> 32) == s || uint32_t(kv.first) == s;
    });
    bySerial.Erase(s);
}

}  // namespace engine
