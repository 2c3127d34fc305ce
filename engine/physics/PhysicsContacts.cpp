// Trigger and collision contacts: found after the step, delivered to both sides.
#include "engine/physics/PhysicsWorldImpl.h"

#include <array>

namespace engine {

Dispatcher::Dispatcher(btCollisionConfiguration& config, const std::vector<Proxy>& proxies)
    : btCollisionDispatcher(&config), proxies_(proxies) {
    // Near is static, as Bullet's callback is a plain function pointer, so it gets its Dispatcher
    // back by a cast. That holds because only this constructor installs it.
    setNearCallback(&Dispatcher::Near);
}

// Three outcomes: a pair at rest is left as it is, a pair whose boxes are apart is emptied
// cheaply, and the rest go through Bullet's default path.
void Dispatcher::Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                      const btDispatcherInfo& info) {
    const btBroadphaseProxy& a = *pair.m_pProxy0;
    const btBroadphaseProxy& b = *pair.m_pProxy1;
    const auto* oa = static_cast<const btCollisionObject*>(a.m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b.m_clientObject);
    // As Bullet's own test: two resting bodies keep their points untested.
    if (!oa->isActive() && !ob->isActive()) return;
    // A broadphase pair can outlive the overlap of the real boxes, because Bullet's tree keeps
    // enlarged ones; this tests the boxes themselves.
    if (!TestAabbAgainstAabb2(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax)) {
        auto& self = static_cast<Dispatcher&>(dispatcher);
        const int ia = oa->getUserIndex();
        const int ib = ob->getUserIndex();
        const size_t n = self.proxies_.size();
        // The shortcut is taken only when the smaller reach is within twice the breaking
        // threshold. With both indices valid, a reach of 0.05 against 0.01 is judged by 0.01; a
        // pair above the limit gets the full test even with its boxes apart.
        if (ia >= 0 && ib >= 0 && size_t(ia) < n && size_t(ib) < n &&
            std::min(self.proxies_[ia].reach, self.proxies_[ib].reach) <=
                2.0f * gContactBreakingThreshold) {
            // What the algorithm's refresh would do: points this far apart are dropped.
            if (pair.m_algorithm) {
                self.manifolds_.resizeNoInitialize(0);
                pair.m_algorithm->getAllContactManifolds(self.manifolds_);
                for (int m = 0; m < self.manifolds_.size(); ++m)
                    if (self.manifolds_[m]->getNumContacts() > 0)
                        self.manifolds_[m]->clearManifold();
            }
            return;
        }
    }
    defaultNearCallback(pair, dispatcher, info);
}

// Finds the collider behind a contact point. The point's index picks the part when the proxy has
// several; with one part, or an index out of range such as -1, the proxy's own serial stands for
// it. ScanManifold skips a result of 0.
uint32_t PhysicsWorld::Impl::SerialOf(const Proxy& p, int pointIndex) const {
    if (p.partSerials.size() > 1 && pointIndex >= 0 && size_t(pointIndex) < p.partSerials.size())
        return p.partSerials[pointIndex];
    return p.serial;
}

// Contacts are read after the step, when the solver has already changed the speeds of free bodies,
// so those use the speed saved beforehand. Others report their present velocity, or zero without a
// rigid body.
Vec3 PhysicsWorld::Impl::VelocityBefore(const Proxy& p) const {
    if (p.kind == Kind::Dynamic && !p.settled) return p.preVelocity;
    if (const btRigidBody* rb = p.rigid()) return FromBt(rb->getLinearVelocity());
    return Vec3(0.0f);
}

// Sorts one manifold's points into trigger keys or solid runs, then notes who rests on whom. The
// cell is null for the main world; otherwise the points are in that jar's frame, and the run keeps
// the cell so that Gather can convert them.
void PhysicsWorld::Impl::ScanManifold(btPersistentManifold& man, const CarriedWorld* cell) {
    const int pts = man.getNumContacts();
    if (pts == 0) return;
    const int i0 = man.getBody0()->getUserIndex();
    const int i1 = man.getBody1()->getUserIndex();
    if (i0 < 0 || i1 < 0 || size_t(i0) >= proxies.size() || size_t(i1) >= proxies.size()) return;
    Proxy& p0 = proxies[i0];
    Proxy& p1 = proxies[i1];
    if (p0.kind == Kind::Trigger || p1.kind == Kind::Trigger) {
        for (int k = 0; k < pts; ++k) {
            const btManifoldPoint& pt = man.getContactPoint(k);
            uint32_t s0 = SerialOf(p0, pt.m_index0), s1 = SerialOf(p1, pt.m_index1);
            if (s0 == 0 || s1 == 0) continue;
            uint64_t key = PairKey(s0, s1);
            // The binary search needs triggerPairs sorted, which UpdateTriggerPairs ensures. A
            // pair already inside has its own distance limit, so noise around a single one does
            // not make it enter and exit in turn.
            bool was = std::binary_search(triggerPairs.begin(), triggerPairs.end(), key);
            if (pt.getDistance() < (was ? kTriggerStay : kTriggerEnter)) nowTriggers.push_back(key);
        }
        // Stale deep points would delay exits by several steps.
        man.clearManifold();
        return;
    }
    // Runs of points between the same two colliders; their details are read only for contacts
    // that begin.
    for (int k = 0; k < pts;) {
        const btManifoldPoint& pt = man.getContactPoint(k);
        const uint32_t s0 = SerialOf(p0, pt.m_index0), s1 = SerialOf(p1, pt.m_index1);
        if (s0 == 0 || s1 == 0) {
            ++k;
            continue;
        }
        // Points whose pairs of serials are (4,7), (4,7), (5,7) make two runs: one from point 0
        // with two points, one from point 2 with one. The run points into the manifold, so it is
        // valid only while that manifold keeps its points.
        ContactRun run{
            PairKey(s0, s1), uint32_t(runs.size()), s0, &man, cell, uint16_t(k), 0, false};
        for (; k < pts; ++k) {
            const btManifoldPoint& q = man.getContactPoint(k);
            if (SerialOf(p0, q.m_index0) != s0 || SerialOf(p1, q.m_index1) != s1) break;
            if (q.getDistance() < 0) run.penetrating = true;
            ++run.count;
        }
        runs.push_back(run);
    }
    // Freezing: who rests on a carrier, and who moves against a frozen body.
    for (int side = 0; side < 2; ++side) {
        Proxy& self = side == 0 ? p0 : p1;
        Proxy& other = side == 0 ? p1 : p0;
        const uint32_t otherIdx1 = uint32_t(side == 0 ? i1 : i0) + 1;
        if (self.kind != Kind::Dynamic && !self.settled) continue;
        if (self.settled || self.frozenInCell) {
            // A frozen pile in a jar takes what lands on it as the jar's floor does.
            if (other.kind == Kind::Dynamic && !self.frozenInCell) {
                // normal on B points to A; approach speed of the other towards self
                btVector3 nB = man.getContactPoint(0).m_normalWorldOnB;
                // Bullet's normal points from body 1 to body 0, so it already points to self on
                // side 0 and is reversed on side 1.
                Vec3 towardsSelf = FromBt(side == 0 ? nB : -nB);
                Vec3 vs = CarrierValid(self)
                              ? CarrierVelocityAt(proxies[self.carrier - 1],
                                                  self.obj->getWorldTransform().getOrigin())
                              : Vec3(0.0f);
                // Uses the speed from before the step, because the solver has since taken the
                // approach away. A coin that falls at 2 m/s onto a settled body at rest approaches
                // at 2; one that moves along with the carrier approaches at 0.
                float approach = glm::dot(other.preVelocity - vs, towardsSelf);
                if (approach > kThawSpeed) thawing.push_back(uint32_t(side == 0 ? i0 : i1));
            }
            continue;
        }
        // Swept tests stop a body against a neighbour that moves with it (a falling handful
        // of coins stalls): they are for bodies that fly alone.
        if (other.kind == Kind::Dynamic) self.touchesMover = true;
        if (IsMover(other) || other.settled || other.frozenInCell) {
            self.touchesMover = true;
            // A settled neighbour stands for what finally carries it, so a coin on a settled coin
            // on a tray gets the tray as its support. The first root found is kept, and later
            // manifolds do not replace it.
            uint32_t root = RootCarrier(otherIdx1);
            if (root != 0 && self.support == 0) self.support = root;
        }
    }
}

// Collects from the main world and from each jar's world before comparing anything, since a
// collider pair may have points in more than one manifold and its absence can be judged only when
// all have been read.
void PhysicsWorld::Impl::ScanContacts() {
    nowTriggers.clear();
    runs.clear();
    thawing.clear();
    for (int m = 0, n = dispatcher.getNumManifolds(); m < n; ++m)
        ScanManifold(*dispatcher.getManifoldByIndexInternal(m), nullptr);
    for (auto& c : cells) {
        if (!c) continue;
        for (int m = 0, n = c->dispatcher.getNumManifolds(); m < n; ++m)
            ScanManifold(*c->dispatcher.getManifoldByIndexInternal(m), c.get());
    }
    UpdateTriggerPairs();
    UpdateSolidPairs();
    // Last: a thawed body may lose its manifolds.
    for (uint32_t i : thawing) {
        if (!proxies[i].used) continue;
        // A body may be listed more than once; the first pass clears its state, and the repeats
        // then do nothing.
        if (proxies[i].settled)
            Thaw(i);
        else if (proxies[i].frozenInCell)
            ThawInCell(i);
    }
}

// Triggers: new keys enter, missing keys exit.
void PhysicsWorld::Impl::UpdateTriggerPairs() {
    // Sorting serves three readers: unique, set_difference, and the binary search in the next
    // step's scan. Duplicates arise because each point adds its key.
    std::sort(nowTriggers.begin(), nowTriggers.end());
    nowTriggers.erase(std::unique(nowTriggers.begin(), nowTriggers.end()), nowTriggers.end());
    triggerDiff.clear();
    // With old pairs {1, 2} and new pairs {2, 3}, the first difference gives 3 to enter and the
    // second gives 1 to exit.
    std::set_difference(nowTriggers.begin(), nowTriggers.end(), triggerPairs.begin(),
                        triggerPairs.end(), std::back_inserter(triggerDiff));
    for (uint64_t k : triggerDiff)
        events.push_back({EventType::TriggerEnter, uint32_t(k >> 32), uint32_t(k), {}});
    triggerDiff.clear();
    std::set_difference(triggerPairs.begin(), triggerPairs.end(), nowTriggers.begin(),
                        nowTriggers.end(), std::back_inserter(triggerDiff));
    for (uint64_t k : triggerDiff)
        events.push_back({EventType::TriggerExit, uint32_t(k >> 32), uint32_t(k), {}});
    triggerPairs.swap(nowTriggers);
}

// Solid contacts: enter on penetration, exit after a few steps without points; the exits of a
// step are told before its enters, each in the order of their pairs.
void PhysicsWorld::Impl::UpdateSolidPairs() {
    // Brings together the runs of one pair from different manifolds and matches the order of
    // solidPairs, so the loop below can merge both lists in a single pass.
    std::sort(runs.begin(), runs.end());
    nextSolid.clear();
    entering.clear();
    size_t r = 0, s = 0;
    while (r < runs.size() || s < solidPairs.size()) {
        if (s < solidPairs.size() && (r == runs.size() || solidPairs[s].key < runs[r].key)) {
            SolidPair pair = solidPairs[s++];
            // Bodies frozen together may have no tested points although they still touch, so a
            // missing run says nothing about them and the exit count stands still.
            if (StillFrozenTogether(pair)) {
                nextSolid.push_back(pair);
                continue;
            }
            // If kSolidExitSteps were 3, the pair would survive its first and second step without
            // points and exit on the third. A contact in between sets the count back to zero.
            if (++pair.missing >= kSolidExitSteps)
                events.push_back({EventType::CollisionExit, pair.a, pair.b, {}});
            else
                nextSolid.push_back(pair);
            continue;
        }
        const size_t first = r;
        const uint64_t key = runs[first].key;
        bool penetrating = false;
        // One penetrating run is enough for the whole pair, whichever manifold it came from.
        for (; r < runs.size() && runs[r].key == key; ++r) penetrating |= runs[r].penetrating;
        // A pair that has begun lives on with any point at all, penetrating or not. A new pair
        // that merely comes close is not recorded, so it can still enter in a later step.
        if (s < solidPairs.size() && solidPairs[s].key == key) {
            SolidPair pair = solidPairs[s++];
            pair.missing = 0;
            nextSolid.push_back(pair);
        } else if (penetrating) {
            const ContactRun& run = runs[first];
            const uint32_t a = run.s0;
            // The key holds both serials in its two halves, and the one that is not a is b.
            // Keeping a as the first run's body 0 fixes the direction of the normals that Gather
            // produces.
            const uint32_t b = uint32_t(key >> 32) == a ? uint32_t(key) : uint32_t(key >> 32);
            const auto pa = uint32_t(run.manifold->getBody0()->getUserIndex());
            const auto pb = uint32_t(run.manifold->getBody1()->getUserIndex());
            // Slots and generations are stored along with the serials so that StillFrozenTogether
            // can look at the proxies in steps that have no run to lead to them.
            nextSolid.push_back(
                {key, a, b, 0, pa, pb, proxies[pa].generation, proxies[pb].generation});
            entering.push_back(uint32_t(first));
        }
    }
    // The merge added pairs in key order, so the new list is already sorted for the next step.
    solidPairs.swap(nextSolid);
    for (uint32_t first : entering) {
        const uint64_t key = runs[first].key;
        const uint32_t a = runs[first].s0;
        const uint32_t b = uint32_t(key >> 32) == a ? uint32_t(key) : uint32_t(key >> 32);
        events.push_back({EventType::CollisionEnter, a, b, Gather(first, a)});
    }
}

// The generations must fit as well as the slots: a new body in an old slot could be frozen too and
// would keep a dead contact alive.
bool PhysicsWorld::Impl::StillFrozenTogether(const SolidPair& pair) const {
    const Proxy& a = proxies[pair.proxyA];
    const Proxy& b = proxies[pair.proxyB];
    return a.used && b.used && a.generation == pair.generationA &&
           b.generation == pair.generationB && FrozenTogether(a, b);
}

// Joins all runs of one pair into one contact, appending the points to eventPoints and returning
// only their range. The runs must still be sorted and their manifolds untouched, which is why this
// happens before anything is thawed.
ContactInfo PhysicsWorld::Impl::Gather(size_t first, uint32_t aSerial) {
    ContactInfo info;
    info.firstPoint = uint32_t(eventPoints.size());
    const uint64_t key = runs[first].key;
    for (size_t r = first; r < runs.size() && runs[r].key == key; ++r) {
        const ContactRun& run = runs[r];
        // The manifolds of a carried world are in its jar's frame.
        const btTransform frame = run.cell ? run.cell->pose : btTransform::getIdentity();
        // The relative velocity comes from the first run alone, whose body 0 holds a, so it is
        // that of a as seen from b.
        if (r == first) {
            auto before = [&run, this](const btCollisionObject* o) {
                const Proxy& q = proxies[o->getUserIndex()];
                if (!run.cell) return VelocityBefore(q);
                // In a jar's frame the glass itself stands still. Its proxy belongs to no cell, so
                // it counts as zero, and the members use the speed saved in that frame.
                return q.cell != 0 ? q.preVelocity : Vec3(0.0f);
            };
            info.relativeVelocity =
                FromBt(frame.getBasis() *
                       ToBt(before(run.manifold->getBody0()) - before(run.manifold->getBody1())));
        }
        const bool fromA = run.s0 == aSerial;
        // Another manifold may hold the same two colliders in the opposite order. Its normals are
        // turned and its points taken from the other body, so that the list is consistent for a.
        const float sign = fromA ? 1.0f : -1.0f;
        for (int k = run.first; k < run.first + run.count; ++k) {
            const btManifoldPoint& pt = run.manifold->getContactPoint(k);
            const Vec3 normal = FromBt(frame.getBasis() * pt.m_normalWorldOnB) * sign;  // to A
            const Vec3 at =
                FromBt(frame * (fromA ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB()));
            eventPoints.push_back({at, normal, pt.getDistance()});
            // Sums the normal impulses only, without friction. Two points of 0.5 each with an
            // upward normal give (0, 1, 0).
            info.impulse += normal * pt.getAppliedImpulse();
        }
    }
    info.pointCount = uint32_t(eventPoints.size()) - info.firstPoint;
    return info;
}

// Looks the serial up again at each use instead of keeping a pointer, since a collider may go
// between the contact and its delivery. Comparing serial_ also refuses a handle that leads to a
// different collider.
Collider* PhysicsWorld::Impl::LiveCollider(uint32_t serial) const {
    const uint64_t h = bySerial.Find(serial);
    if (h == 0) return nullptr;
    auto* c = ResolveAs<Collider>(Handle{uint32_t(h >> 32), uint32_t(h)});
    return (c && c->serial_ == serial) ? c : nullptr;
}

// Tells one side about the contact: the collider's own object first, then its body's object if
// that is another one. It works in buffers shared by all calls, so it must not be entered again
// from a handler.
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
    // Field by field: its list of contacts keeps its storage.
    Collision& col = deliverCollision;
    col.collider.Reset();
    col.rigidbody.Reset();
    col.contacts.clear();
    col.normal = col.impulse = col.relativeVelocity = Vec3(0.0f);
    if (type == EventType::CollisionEnter || type == EventType::CollisionExit) {
        col.collider = other;
        col.rigidbody = BodyOfCollider(*other);
        const auto points = dispatchPoints.begin() + info.firstPoint;
        col.contacts.assign(points, points + info.pointCount);
        // Normals, impulse and relative velocity were gathered as seen from a; for the second side
        // each is reversed.
        const float s = flip ? -1.0f : 1.0f;
        for (auto& c : col.contacts) c.normal *= s;
        if (!col.contacts.empty()) col.normal = col.contacts.front().normal;
        col.impulse = info.impulse * s;
        col.relativeVelocity = info.relativeVelocity * s;
    }
    for (size_t t = 0; t < targetCount; ++t) {
        // Resolved only now, as a handler on the first target may have destroyed the second.
        auto* obj = ResolveAs<SceneObject>(targets[t]);
        if (!obj || !obj->ActiveInHierarchy()) continue;
        std::vector<Handle>& comps = deliverComponents;
        comps.clear();
        // Handles are copied first because a handler may add or remove components, which would
        // upset a loop over the live list.
        for (auto& c : obj->components()) comps.push_back(c->handle());
        for (Handle h : comps) {
            // A handler may have destroyed or disabled either side meanwhile.
            other = LiveCollider(otherSerial);
            // Returns rather than skips, since with one collider gone there is nothing left to
            // tell the remaining components or targets.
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

// Both sides hear of each event, a before b. The queues are swapped out first, so events raised by
// handlers wait for the next call and do not disturb this loop.
void PhysicsWorld::Impl::Dispatch() {
    if (events.empty()) return;
    dispatchList.clear();
    dispatchList.swap(events);
    dispatchPoints.clear();
    // Swapped together with the events, because each event's firstPoint is an offset into this
    // very list; the next offsets then start from zero again.
    dispatchPoints.swap(eventPoints);
    dispatching = true;
    for (const Event& e : dispatchList) {
        Deliver(e.type, e.a, e.b, e.info, false);
        Deliver(e.type, e.b, e.a, e.info, true);
    }
    dispatching = false;
    dispatchList.clear();
}

// A collider's proxy_ is 1-based, with 0 for none. The result is null for colliders whose proxy
// has no Rigidbody, which Deliver accepts.
Rigidbody* PhysicsWorld::Impl::BodyOfCollider(const Collider& c) const {
    if (c.proxy_ == 0 || c.proxy_ > proxies.size()) return nullptr;
    const Proxy& p = proxies[c.proxy_ - 1];
    return p.used ? ResolveAs<Rigidbody>(p.body) : nullptr;
}

// Forgets a collider's pairs without queueing exits. erase_if keeps the order of what remains, so
// both lists stay sorted for the searches and merges. Events already queued for the serial are
// dropped in Deliver, where LiveCollider no longer finds it.
void PhysicsWorld::Impl::ForgetSerial(uint32_t s) {
    std::erase_if(triggerPairs,
                  [s](uint64_t k) { return uint32_t(k >> 32) == s || uint32_t(k) == s; });
    std::erase_if(solidPairs, [s](const SolidPair& p) {
        return uint32_t(p.key >> 32) == s || uint32_t(p.key) == s;
    });
    bySerial.Erase(s);
}

}  // namespace engine
