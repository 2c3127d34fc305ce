// Proxies of bodies and colliders, the fixed step, and the world's public face.
#include <cstring>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// Keeps one proxy slot for each body, trigger or bodiless static collider, and moves them through
// one fixed step at a time. Registration and changes only queue colliders; Associate ties a queued
// collider to the slot found by its owner's key and marks that slot dirty. Step then builds dirty
// slots, pushes transforms and requested forces into Bullet, simulates the main and carried
// worlds, and reads dynamic poses back before contacts are delivered. Slot references are stored
// as index plus one so that zero can mean none, and live must list exactly the used slots in
// ascending order.
uint32_t PhysicsWorld::Impl::NewProxy(uint64_t key) {
    uint32_t i;
    if (!freeProxies.empty()) {
        i = freeProxies.back();
        freeProxies.pop_back();
    } else {
        i = uint32_t(proxies.size());
        proxies.emplace_back();
    }
    // Recycle resets every field, so used and key are set after it. It also leaves dirty true,
    // which gets the new proxy built at the next rebuild pass.
    proxies[i].Recycle();
    proxies[i].used = true;
    proxies[i].key = key;
    byKey.Set(key, i + 1);
    // Keeps live sorted: with 2, 5 and 9 in use, slot 7 goes in between 5 and 9. FreeProxy and
    // ForEachLive search this list by bisection.
    live.insert(std::upper_bound(live.begin(), live.end(), i), i);
    return i;
}

// Takes the object out of the world that holds it, the jar's or the main one, but keeps the object
// itself, so FallOut can still reach its rigid body afterwards.
void PhysicsWorld::Impl::RemoveFromWorld(Proxy& p) {
    if (!p.inWorld) return;
    btDiscreteDynamicsWorld& w = p.cell != 0 ? cells[p.cell - 1]->world : world;
    if (auto* rb = p.rigid())
        w.removeRigidBody(rb);
    else
        w.removeCollisionObject(p.obj.get());
    if (p.cell != 0) {
        // The index comes from pointer arithmetic, so p must be an element of proxies and not a
        // copy. This has to run before cell is cleared, as cell says whose member list to edit.
        std::erase(cells[p.cell - 1]->members, uint32_t(&p - proxies.data()));
        p.cell = 0;
        p.frozenInCell = false;
    }
    p.inWorld = false;
}

void PhysicsWorld::Impl::DestroyBullet(Proxy& p) {
    // The carried world shares the jar's shape: empty it first.
    const uint32_t self1 = uint32_t(&p - proxies.data()) + 1;
    for (size_t k = 0; k < cells.size(); ++k)
        if (cells[k] && cells[k]->carrier == self1) Dissolve(k);
    RemoveFromWorld(p);
    // Users go before what they use: the object holds raw pointers to its motion state and shape,
    // and a compound shape holds raw pointers to its parts.
    p.obj.reset();
    p.motion.reset();
    p.shape.reset();
    p.parts.clear();
}

void PhysicsWorld::Impl::FreeProxy(uint32_t i, bool wakeAround) {
    Proxy& p = proxies[i];
    if (!p.used) return;
    // Neighbours are woken first, while the object still exists to give the bounds to search.
    if (wakeAround && p.inWorld) WakeAround(p);
    DestroyBullet(p);
    byKey.Erase(p.key);
    // A collider may already belong to another proxy, so its back reference is cleared only if it
    // still names this slot.
    for (Handle h : p.colliders)
        if (auto* c = ResolveAs<Collider>(h); c && c->proxy_ == i + 1) c->proxy_ = 0;
    p.Recycle();
    freeProxies.push_back(i);
    live.erase(std::lower_bound(live.begin(), live.end(), i));
}

// Searches the bounds at the pose Bullet still holds, so callers run it before writing a new pose:
// it then finds what rested on the old place.
void PhysicsWorld::Impl::WakeAround(Proxy& p) {
    if (!p.obj) return;
    btVector3 mn, mx;
    p.obj->getCollisionShape()->getAabb(p.obj->getWorldTransform(), mn, mx);
    struct Waker : btBroadphaseAabbCallback {
        btCollisionObject* self;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o != self && !o->isStaticOrKinematicObject()) o->activate(true);
            return true;
        }
    } waker;
    waker.self = p.obj.get();
    // Bodies at rest may stand slightly clear of their support. With a top at y 1.0 the search
    // reaches 1.05, so a body whose bounds start at 1.03 is still woken.
    btVector3 margin(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(mn - margin, mx + margin, waker);
}

// The nearest registered body wins, starting at the collider's own object. A body that is not
// registered is passed over, so the collider falls to one further up, or to none and becomes
// static.
Rigidbody* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
        for (const auto& comp : t->sceneObject().components()) {
            auto* b = dynamic_cast<Rigidbody*>(comp.get());
            if (b != nullptr && b->registered_) return b;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::DetachCollider(Collider& c) {
    if (c.proxy_ == 0) return;
    uint32_t i = c.proxy_ - 1;
    c.proxy_ = 0;
    if (i >= proxies.size() || !proxies[i].used) return;
    Proxy& p = proxies[i];
    auto it = std::find(p.colliders.begin(), p.colliders.end(), c.handle());
    if (it != p.colliders.end()) p.colliders.erase(it);
    p.dirty = true;
    // With no body and no collider left, the slot has nothing to simulate and goes at once.
    // Otherwise it stays, marked dirty, and what touched the old shape is woken.
    if (p.colliders.empty() && !p.hasBody())
        FreeProxy(i, true);
    else if (p.inWorld)
        WakeAround(p);
}

// Picks the owner whose key names the proxy. Solid colliders under a body share the body's slot,
// while a trigger has its own even under a body: a body with two solid colliders and one trigger
// makes two proxies, one holding both solids.
void PhysicsWorld::Impl::Associate(Collider& c) {
    Rigidbody* body = FindBody(c);
    uint64_t key;
    Kind kind;
    Handle placeBy;
    if (c.isTrigger) {
        key = HandleKey(c.handle());
        kind = Kind::Trigger;
        placeBy = c.sceneObject().handle();
    } else if (body != nullptr) {
        key = HandleKey(body->handle());
        kind = body->isKinematic ? Kind::Kinematic : Kind::Dynamic;
        placeBy = body->sceneObject().handle();
    } else {
        key = HandleKey(c.handle());
        kind = Kind::Static;
        placeBy = c.sceneObject().handle();
    }
    if (c.proxy_ != 0 && proxies[c.proxy_ - 1].used && proxies[c.proxy_ - 1].key == key) {
        Proxy& p = proxies[c.proxy_ - 1];
        // A collider on its own body's object keeps its shape whatever the object's parent: a
        // coin hopping from table to table is not rebuilt at every hop.
        const bool same = body != nullptr && p.body == body->handle() &&
                          &body->sceneObject() == &c.sceneObject() && c.isTrigger == c.wasTrigger_;
        p.body = body ? body->handle() : Handle{};
        // The shape of a collider on a child object is built at its place relative to the body, so
        // a change in the hierarchy between them needs a rebuild.
        if (!same) p.dirty = true;
        // Seen as it now is: else the next step would take it for reparented again, and rebuild.
        c.wasTrigger_ = c.isTrigger;
        c.parent_ = c.transform().parent();
        return;
    }
    // Leaves the old proxy before the new one is looked up. If that frees a slot, NewProxy below
    // may hand out the same one again.
    DetachCollider(c);
    uint32_t i;
    if (const uint64_t found = byKey.Find(key)) {
        i = uint32_t(found - 1);
    } else {
        i = NewProxy(key);
        proxies[i].kind = kind;
        proxies[i].object = placeBy;
    }
    // The reference is taken only now because NewProxy can grow the vector and move every proxy.
    Proxy& p = proxies[i];
    p.body = body ? body->handle() : Handle{};
    p.colliders.push_back(c.handle());
    p.dirty = true;
    c.proxy_ = i + 1;
    c.wasTrigger_ = c.isTrigger;
    c.parent_ = c.transform().parent();
}

void PhysicsWorld::Impl::ResolvePending() {
    if (pending.empty()) return;
    // Both lists keep their storage, so a steady stream of changes allocates nothing.
    resolving.clear();
    // After the swap, anything queued while the loop runs lands in pending and waits for the next
    // call, so the list being walked does not change.
    resolving.swap(pending);
    for (Handle h : resolving) {
        auto* c = ResolveAs<Collider>(h);
        // The collider may have been destroyed or unregistered since it was queued. One queued
        // twice is harmless: the second time its key already matches its proxy.
        if (c != nullptr && c->registered()) Associate(*c);
    }
    resolving.clear();
}

// Colliders below a nearer body are queued too; FindBody simply gives them that body again.
void PhysicsWorld::Impl::QueueSubtree(SceneObject& obj) {
    // Walked in place: a coin enabling its body would otherwise make a list for every enable.
    for (const auto& comp : obj.components())
        if (registeredColliders.Contains(HandleKey(comp->handle())))
            pending.push_back(comp->handle());
    // Colliders are registered only while their object is active: an inactive branch has none.
    for (Transform* child : obj.transform().children())
        if (child->sceneObject().ActiveInHierarchy()) QueueSubtree(child->sceneObject());
}

Transform* PhysicsWorld::Impl::PlacingTransform(const Proxy& p) const {
    auto* o = ResolveAs<SceneObject>(p.object);
    return o ? &o->transform() : nullptr;
}

void PhysicsWorld::Impl::PushPlacements() {
    // Carriers first, so that bodies frozen to them follow this step's placement.
    for (int pass = 0; pass < 2; ++pass)
        ForEachLive([&](uint32_t i) {
            if (proxies[i].settled == (pass == 1)) PushOne(i);
        });
}

// Tells whether code has asked anything of the body since the last push. PushOne thaws a settled
// body on this, so a new kind of request must be added here or settled bodies will ignore it.
bool PhysicsWorld::Impl::Touched(const Rigidbody& b) const {
    return b.velocityDirty_ || b.wakeRequested_ || b.hasMovePosition_ || b.hasMoveRotation_ ||
           b.force_ != Vec3(0.0f) || b.deltaV_ != Vec3(0.0f) || b.torque_ != Vec3(0.0f) ||
           b.deltaW_ != Vec3(0.0f) || b.torqueImpulse_ != Vec3(0.0f);
}

// Works in a fixed order: spot changes, thaw, rebuild, then push the pose by kind. A settled body
// must be thawed before it is rebuilt or given forces, and a proxy whose placing object is gone is
// freed here.
void PhysicsWorld::Impl::PushOne(uint32_t i) {
    Proxy& p = proxies[i];
    Transform* place = PlacingTransform(p);
    if (place == nullptr) {
        FreeProxy(i, true);
        return;
    }
    // Shape, size, scale, body mode or layer changes rebuild the proxy.
    for (size_t k = 0; k < p.colliders.size() && !p.dirty; ++k) {
        auto* c = ResolveAs<Collider>(p.colliders[k]);
        if (c == nullptr || !c->registered()) {
            p.dirty = true;
            break;
        }
        if (c->isTrigger != c->wasTrigger_ || c->transform().parent() != c->parent_) {
            // Its owner may have changed, which Build alone cannot settle. The second RebuildDirty
            // in Step associates it again before this step is simulated.
            pending.push_back(c->handle());
            continue;
        }
        // The comparison is exact, so an object whose scale is animated has its proxy rebuilt on
        // every step in which the scale differs.
        if (k < p.descs.size() &&
            (!(c->Describe() == p.descs[k]) || c->transform().lossyScale() != p.scales[k]))
            p.dirty = true;
    }
    auto* body = ResolveAs<Rigidbody>(p.body);
    if (place->sceneObject().layer() != p.layer) p.dirty = true;
    if (body && p.kind != Kind::Trigger && p.kind != Kind::Static &&
        (body->isKinematic != p.isKinematic || body->mass != p.mass))
        p.dirty = true;
    // Walked up the hierarchy once for the step: code and tweens are not running meanwhile.
    const Vec3 pos = place->position();
    const Quat rot = place->rotation();
    if (p.settled) {
        // Poses are compared exactly too: any move by code or by a parent ends the freeze. It also
        // ends on a pending request, a lost carrier, or a body that turns kinematic or no longer
        // wants to settle.
        if (p.dirty || !SamePose(pos, rot, p.pos, p.rot) || (body && Touched(*body)) ||
            !CarrierValid(p) || (body && (!body->freezeWhenSettled || body->isKinematic)))
            Thaw(i);
    }
    if (p.dirty) {
        Build(i);
        // Build can leave the slot free or without a Bullet object, and then there is nothing to
        // push.
        if (!proxies[i].used || !proxies[i].obj) return;
    }
    const bool moved = !SamePose(pos, rot, p.pos, p.rot);
    btRigidBody* rb = p.rigid();
    if (p.settled) {
        // A frozen body follows its carrier rigidly: with an unrotated carrier going to x 10 and
        // an offset of one unit up, it is placed at (10, 1, 0).
        btTransform t = CarrierTarget(proxies[p.carrier - 1]) * p.relToCarrier;
        p.motion->setWorldTransform(t);
        place->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        // The pose is read back from the transform, not taken from t, since going through the
        // parent can round it. A stored value off by one bit would look like a move by code next
        // step and thaw the body.
        p.pos = place->position();
        p.rot = place->rotation();
        return;
    }
    // Poses and velocities in a jar's world are in the jar's frame, so the world-space code below
    // must not run for such a body.
    if (p.cell != 0 && body) {
        PushCarried(i, *place, *body, pos, rot);
        return;
    }
    switch (p.kind) {
        case Kind::Dynamic: {
            if (!body) break;
            if (p.fallen) {
                // Out of the simulation until it is placed back above the kill height.
                if (body->hasMovePosition_ || body->hasMoveRotation_) {
                    place->SetPositionAndRotation(
                        body->hasMovePosition_ ? body->movePosition_ : pos,
                        body->hasMoveRotation_ ? body->moveRotation_ : rot);
                    body->hasMovePosition_ = body->hasMoveRotation_ = false;
                }
                // Requests made while the body is out are dropped, not saved up, so it does not
                // come back with a burst of old forces.
                body->force_ = body->torque_ = body->deltaV_ = body->deltaW_ =
                    body->torqueImpulse_ = Vec3(0.0f);
                body->velocityDirty_ = body->wakeRequested_ = false;
                body->velocity_ = body->angularVelocity_ = Vec3(0.0f);
                if (place->position().y >= settings.killHeight) {
                    p.dirty = true;
                    Build(i);
                }
                break;
            }
            Vec3 np = pos;
            Quat nq = rot;
            // On a dynamic body a requested move is a teleport: it goes into the transform first,
            // then is caught by the same comparison as a direct move. The half not requested keeps
            // its present value.
            if (body->hasMovePosition_ || body->hasMoveRotation_) {
                place->SetPositionAndRotation(body->hasMovePosition_ ? body->movePosition_ : pos,
                                              body->hasMoveRotation_ ? body->moveRotation_ : rot);
                body->hasMovePosition_ = body->hasMoveRotation_ = false;
                np = place->position();
                nq = place->rotation();
            }
            if (!SamePose(np, nq, p.pos, p.rot)) {
                // Moved by code (or with a moving parent): teleport, and wake it. No swept
                // test this step: Bullet's sweep would stop it against its old neighbours.
                btTransform t = ToBt(np, nq);
                // Bullet keeps the pose in the body, in its interpolation state and in the motion
                // state. All three are set so that none brings the old place back.
                rb->setWorldTransform(t);
                rb->setInterpolationWorldTransform(t);
                p.motion->setWorldTransform(t);
                rb->activate(true);
                world.updateSingleAabb(rb);
                p.pos = np;
                p.rot = nq;
                p.touchesMover = true;
            }
            ApplyForces(p, *body);
            break;
        }
        case Kind::Kinematic: {
            // Must come before the motion state is written, so that the search still covers the
            // place being left.
            if (moved) WakeAround(p);
            p.pos = pos;
            p.rot = rot;
            if (body && (body->hasMovePosition_ || body->hasMoveRotation_)) {
                place->SetPositionAndRotation(body->hasMovePosition_ ? body->movePosition_ : pos,
                                              body->hasMoveRotation_ ? body->moveRotation_ : rot);
                body->hasMovePosition_ = body->hasMoveRotation_ = false;
                p.pos = place->position();
                p.rot = place->rotation();
            }
            if (body) {
                // Bullet does not push a kinematic body by force. The requests are cleared so that
                // they do not all act at once if the body later becomes dynamic.
                body->force_ = body->torque_ = body->deltaV_ = body->deltaW_ =
                    body->torqueImpulse_ = Vec3(0.0f);
                body->velocityDirty_ = body->wakeRequested_ = false;
            }
            // Only the motion state is written. Bullet reads it during the step and derives the
            // body's velocity from the change of pose, which is what lets contacts carry things
            // along; setting the object's transform directly would lose that velocity.
            p.motion->setWorldTransform(ToBt(p.pos, p.rot));
            break;
        }
        case Kind::Static: {
            if (!moved) break;
            // Bullet leaves bodies asleep on a support that moves away from under them.
            WakeAround(p);
            if (!p.movingStatic) {
                // Seen moving: simulated as kinematic from now on, so that what rests on it
                // is carried and woken.
                p.movingStatic = true;
                // Only the first move costs this rebuild; later ones take the cheaper path below
                // and just write the motion state.
                Build(i);
                break;
            }
            p.pos = pos;
            p.rot = rot;
            p.motion->setWorldTransform(ToBt(pos, rot));
            break;
        }
        case Kind::Trigger: {
            if (!moved) break;
            p.pos = pos;
            p.rot = rot;
            // A trigger needs no velocity, so its pose is set directly and its bounds are
            // refreshed at once for the coming pair search.
            p.obj->setWorldTransform(ToBt(pos, rot));
            world.updateSingleAabb(p.obj.get());
            break;
        }
    }
}

// Gives the pose the carrier will have at the end of the coming step, as PushOne has just left it
// in the motion state. It is therefore right for followers only after the carrier has been pushed.
btTransform PhysicsWorld::Impl::CarrierTarget(const Proxy& c) const {
    btTransform t;
    c.motion->getWorldTransform(t);
    return t;
}

// Applies requests in a set order: a set velocity replaces the old one, velocity changes add to
// it, then forces and torques are left for Bullet to integrate. Setting 3 and adding 1 in one step
// gives 4.
void PhysicsWorld::Impl::ApplyForces(Proxy& p, Rigidbody& b, const btMatrix3x3* toLocal,
                                     const btVector3& frameVelocity) {
    btRigidBody* rb = p.rigid();
    ApplyBodySettings(p, b);
    auto dir = [toLocal](const Vec3& v) { return toLocal ? *toLocal * ToBt(v) : ToBt(v); };
    const Vec3 lin = LinearMask(b.constraints);
    const Vec3 ang = AngularMask(b.constraints);
    // The body is activated only if there was a request; doing so on every step would keep it from
    // ever falling asleep.
    bool wake = b.wakeRequested_;
    if (b.velocityDirty_) {
        // The frame's velocity comes off before rotating into the frame: in an unrotated jar
        // moving at 5, a world velocity of 7 becomes 2. The changes below skip this, since a
        // difference in velocity is the same in both frames.
        rb->setLinearVelocity(toLocal ? *toLocal * (ToBt(b.velocity_ * lin) - frameVelocity)
                                      : ToBt(b.velocity_ * lin));
        rb->setAngularVelocity(dir(b.angularVelocity_ * ang));
        b.velocityDirty_ = false;
        wake = true;
    }
    if (b.deltaV_ != Vec3(0.0f)) {
        rb->setLinearVelocity(rb->getLinearVelocity() + dir(b.deltaV_ * lin));
        wake = true;
    }
    if (b.deltaW_ != Vec3(0.0f)) {
        rb->setAngularVelocity(rb->getAngularVelocity() + dir(b.deltaW_ * ang));
        wake = true;
    }
    if (b.force_ != Vec3(0.0f)) {
        rb->applyCentralForce(dir(b.force_));
        wake = true;
    }
    if (b.torque_ != Vec3(0.0f)) {
        rb->applyTorque(dir(b.torque_));
        wake = true;
    }
    if (b.torqueImpulse_ != Vec3(0.0f)) {
        rb->applyTorqueImpulse(dir(b.torqueImpulse_));
        wake = true;
    }
    b.force_ = b.torque_ = b.deltaV_ = b.deltaW_ = b.torqueImpulse_ = Vec3(0.0f);
    b.wakeRequested_ = false;
    if (wake) rb->activate(true);
    // Taken after the requests and before the simulation, so that an impact is judged with the
    // pushes of this step included.
    p.preVelocity = FromBt(rb->getLinearVelocity());
}

namespace {

// Bit for bit, so that a zero's sign or a NaN counts as a change as a write-back would take it.
bool SameBits(const btVector3& a, const btVector3& b) {
    // Components are compared one by one because btVector3 carries a fourth, unused float that may
    // differ between equal vectors.
    return std::memcmp(&a.x(), &b.x(), sizeof(btScalar)) == 0 &&
           std::memcmp(&a.y(), &b.y(), sizeof(btScalar)) == 0 &&
           std::memcmp(&a.z(), &b.z(), sizeof(btScalar)) == 0;
}

bool SameBits(const btTransform& a, const btTransform& b) {
    return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
           SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

}  // namespace

// Writes simulated poses and velocities to transforms and bodies in world space. Settled bodies
// were already placed by PushOne, so a second pass gives them only a velocity, their carrier's at
// that point.
void PhysicsWorld::Impl::PullDynamic() {
    for (const uint32_t i : live) {
        Proxy& p = proxies[i];
        if (!p.inWorld || p.kind != Kind::Dynamic || p.settled) continue;
        btRigidBody* rb = p.rigid();
        auto* body = ResolveAs<Rigidbody>(p.body);
        Transform* place = PlacingTransform(p);
        if (!rb || !body || !place) continue;
        const CarriedWorld* c = p.cell != 0 ? cells[p.cell - 1].get() : nullptr;
        const btTransform t = c ? c->target * rb->getWorldTransform() : rb->getWorldTransform();
        // Asleep, or frozen in a jar that stands still: the placement is already this one.
        if (p.pulled && SameBits(t, p.pulledFrom) && place->position() == p.pulledPos &&
            place->rotation() == p.pulledRot) {
            p.pos = p.pulledPos;
            p.rot = p.pulledRot;
        } else {
            place->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
            // Stored as the transform reports it, for PushOne's exact comparison next step; the
            // raw Bullet pose could differ by rounding and pass for a teleport.
            p.pos = p.pulledPos = place->position();
            p.rot = p.pulledRot = place->rotation();
            p.pulledFrom = t;
            p.pulled = true;
        }
        if (t.getOrigin().y() < settings.killHeight) {
            FallOut(p, *body);
            // Skips the read-back below, which would put a velocity back on a body that FallOut
            // has just stopped.
            continue;
        }
        // A velocity set by code that Bullet has not taken yet must survive until the next push.
        if (!body->velocityDirty_) {
            const btMatrix3x3 basis = c ? c->target.getBasis() : btMatrix3x3::getIdentity();
            // The reverse of the conversion in ApplyForces: rotate to world axes, then add the
            // jar's velocity, so 2 inside an unrotated jar moving at 5 reads as 7.
            body->velocity_ =
                FromBt(basis * rb->getLinearVelocity() + (c ? c->velocity : btVector3(0, 0, 0)));
            body->angularVelocity_ = FromBt(basis * rb->getAngularVelocity());
        }
        body->sleeping_ = !p.frozenInCell && !rb->isActive();
    }
    for (auto& c : cells)
        if (c) c->pose = c->target;
    for (const uint32_t i : live) {
        Proxy& p = proxies[i];
        if (!p.settled) continue;
        if (auto* body = ResolveAs<Rigidbody>(p.body); body && CarrierValid(p)) {
            body->velocity_ =
                CarrierVelocityAt(proxies[p.carrier - 1], p.obj->getWorldTransform().getOrigin());
            body->sleeping_ = false;
        }
    }
}

// The Bullet object is kept but belongs to no world, so PullDynamic passes over it. The fallen
// flag sends PushOne to the branch that waits for the body to be placed high enough again.
void PhysicsWorld::Impl::FallOut(Proxy& p, Rigidbody& body) {
    RemoveFromWorld(p);
    p.fallen = true;
    if (btRigidBody* rb = p.rigid()) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    body.velocity_ = body.angularVelocity_ = Vec3(0.0f);
    body.fallenOut_ = true;
    body.sleeping_ = true;
}

void PhysicsWorld::Impl::RebuildDirty() {
    // Comes first because associating a collider is what marks its proxy dirty.
    ResolvePending();
    ForEachLive([&](uint32_t i) {
        if (proxies[i].dirty) Build(i);
    });
}

// The order matters throughout: changes are built, placements pushed, jars told their targets,
// then every world is simulated by the same dt. Poses are read back before contacts are scanned,
// so handlers see where things ended up.
void PhysicsWorld::Impl::Step(float dt) {
    lastDt = dt;
    ++steps;
    RebuildDirty();
    PushPlacements();
    // Runs again for colliders that PushPlacements found reparented or switched to or from
    // trigger, so that this step already simulates them correctly.
    RebuildDirty();
    // Unused proxies keep them cleared: they are made afresh when taken.
    for (const uint32_t i : live) {
        proxies[i].touchesMover = false;
        proxies[i].support = 0;
    }
    UpdateCells(dt);
    // With zero substeps Bullet advances by exactly dt in one go, without keeping leftover time of
    // its own.
    world.stepSimulation(dt, 0, dt);
    for (auto& c : cells)
        if (c) c->world.stepSimulation(dt, 0, dt);
    PullDynamic();
    ScanContacts();
    UpdateSettling();
    // Last, because handlers may destroy or move anything and nothing after this point relies on
    // the step's state.
    Dispatch();
}

// ---------------------------------------------------------------- public

PhysicsWorld::PhysicsWorld(Engine& e)
    : Service(e, ServiceOrder::Physics), impl_(std::make_unique<Impl>(e)) {
    impl_->live.reserve(Impl::kReservedProxies);
    impl_->registeredColliders.Reserve(2 * Impl::kReservedProxies);
}
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const {
    return impl_->settings;
}

void PhysicsWorld::SetSettings(const PhysicsSettings& s) {
    impl_->settings = s;
    impl_->world.setGravity(ToBt(s.gravity));
    // Any setting may affect how an object was built, so every used proxy is rebuilt at the next
    // step. SetGravity avoids that cost.
    for (auto& p : impl_->proxies)
        if (p.used) p.dirty = true;
}

bool PhysicsWorld::LoadSettings(const std::string& path) {
    PhysicsSettings s = impl_->settings;
    if (auto err = s.LoadFromFile(path)) {
        Log::Error("{}", *err);
        return false;
    }
    SetSettings(s);
    return true;
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->settings.gravity;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    impl_->settings.gravity = g;
    impl_->world.setGravity(ToBt(g));
    for (auto& p : impl_->proxies) {
        if (!p.used || p.kind != Kind::Dynamic) continue;
        if (auto* rb = p.rigid()) {
            // Bullet's own setGravity passes over sleeping bodies, so each body is given the value
            // here and woken; otherwise one asleep on the floor would stay there when gravity
            // turns upward.
            if (p.useGravity) rb->setGravity(ToBt(g));
            rb->activate(true);
        }
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    impl_->settings.IgnoreLayerCollision(a, b, ignore);
    // Pairs already found persist in Bullet: re-add everything on those layers.
    for (auto& p : impl_->proxies)
        if (p.used && (p.layer == a || p.layer == b)) p.dirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    return impl_->settings.GetIgnoreLayerCollision(a, b);
}

Rigidbody* PhysicsWorld::BodyOf(const Collider& c) const {
    return impl_->BodyOfCollider(c);
}

int PhysicsWorld::SettledCount() const {
    int n = 0;
    // Counts both ways of being frozen: fixed to a carrier in the main world, or held still inside
    // a jar's world.
    for (auto& p : impl_->proxies) n += (p.used && (p.settled || p.frozenInCell)) ? 1 : 0;
    return n;
}

int PhysicsWorld::ProxyCount() const {
    int n = 0;
    for (auto& p : impl_->proxies) n += p.used ? 1 : 0;
    return n;
}

uint64_t PhysicsWorld::BuildCount() const {
    return impl_->builds;
}

void PhysicsWorld::Register(Collider& c) {
    if (c.serial_ != 0) return;
    c.serial_ = ++impl_->nextSerial;
    // Zero marks a collider as not registered, so when the counter wraps from 4294967295 to 0 the
    // next value, 1, is used.
    if (c.serial_ == 0) c.serial_ = ++impl_->nextSerial;
    impl_->bySerial.Set(c.serial_, HandleKey(c.handle()));
    impl_->registeredColliders.Set(HandleKey(c.handle()), c.serial_);
    // The proxy is not touched here; association waits for the next rebuild pass, when the
    // hierarchy and the bodies in it are known.
    impl_->pending.push_back(c.handle());
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.serial_ == 0) return;
    // Needs the serial, so it runs before the serial is zeroed.
    impl_->ForgetSerial(c.serial_);
    impl_->registeredColliders.Erase(HandleKey(c.handle()));
    c.serial_ = 0;
    impl_->DetachCollider(c);
}

void PhysicsWorld::Register(Rigidbody& b) {
    if (b.registered_) return;
    b.registered_ = true;
    // A body without colliders still moves.
    const uint64_t key = HandleKey(b.handle());
    if (!impl_->byKey.Contains(key)) {
        uint32_t i = impl_->NewProxy(key);
        impl_->proxies[i].kind = b.isKinematic ? Kind::Kinematic : Kind::Dynamic;
        impl_->proxies[i].body = b.handle();
        impl_->proxies[i].object = b.sceneObject().handle();
    }
    // Colliders below that were static or belonged to a body further up are looked at again, and
    // move to this one if it is now their nearest.
    impl_->QueueSubtree(b.sceneObject());
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    if (!b.registered_) return;
    // Cleared before anything is queued, so that FindBody passes over this body when its colliders
    // look for a new owner.
    b.registered_ = false;
    b.settled_ = false;
    // Its colliders (and triggers below it) fall to a parent body or become static.
    if (const uint64_t found = impl_->byKey.Find(HandleKey(b.handle()))) {
        const uint32_t i = uint32_t(found - 1);
        // The list must be copied out before FreeProxy, which empties it.
        for (Handle h : impl_->proxies[i].colliders) impl_->pending.push_back(h);
        impl_->FreeProxy(i, true);
    }
    b.proxy_ = 0;
    if (b.sceneObject().IsAlive()) impl_->QueueSubtree(b.sceneObject());
}

void PhysicsWorld::OnFixedStep(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::OnEndOfFrame() {
    impl_->NoteFramePoses();
}

void PhysicsWorld::OnObjectDestroyed(SceneObject& obj) {
    // Colliders go first, so that by the time the body is unregistered its proxy lists only
    // colliders from other objects, and just those are queued for a new owner.
    for (auto& c : obj.components())
        if (auto* col = dynamic_cast<Collider*>(c.get())) Unregister(*col);
    for (auto& c : obj.components())
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) Unregister(*rb);
}

void PhysicsWorld::OnLayerChanged(SceneObject& obj) {
    // The match is on the placing object, which for a body's proxy is the body's own object;
    // PushOne compares the layer of that same object.
    for (auto& p : impl_->proxies)
        if (p.used && p.object == obj.handle()) p.dirty = true;
}

}  // namespace engine
