// Bodies frozen to the carrier they rest on, and the worlds moving jars carry their contents in.
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// Walks the 1-based carrier links up from idx1 to the first proxy that is not settled, which is
// what really moves the stack. If body 5 is settled on 3 and 3 is not settled, both 5 and 3 give
// 3. It returns 0 for an unused slot or a chain that ends at 0, and the 64-link limit makes a ring
// of carriers end in 0 too. The caller must pass an index no larger than proxies.size().
uint32_t PhysicsWorld::Impl::RootCarrier(uint32_t idx1) const {
    for (int guard = 0; guard < 64 && idx1 != 0; ++guard) {
        const Proxy& p = proxies[idx1 - 1];
        if (!p.used) return 0;
        if (!p.settled) return idx1;
        idx1 = p.carrier;
    }
    return 0;
}

// The generation check rejects a slot that was given to another body after the link was made. A
// settled carrier is refused as well, so a valid link goes straight to something that moves by
// itself; RootCarrier supplies such an index.
bool PhysicsWorld::Impl::CarrierValid(const Proxy& p) const {
    if (p.carrier == 0 || p.carrier > proxies.size()) return false;
    const Proxy& c = proxies[p.carrier - 1];
    return c.used && c.inWorld && c.generation == p.carrierGeneration &&
           (c.kind == Kind::Kinematic || (c.kind == Kind::Static && c.movingStatic)) && !c.settled;
}

// Velocity of the carrier's material at a world point: linear part plus spin cross lever arm. A
// carrier that turns at 2 rad/s about y gives a point 0.5 m along x a speed of 1 m/s along -z. A
// carrier without a rigid body counts as still.
Vec3 PhysicsWorld::Impl::CarrierVelocityAt(const Proxy& carrier, const btVector3& at) const {
    const btRigidBody* rb = carrier.rigid();
    if (rb == nullptr) return Vec3(0.0f);
    btVector3 rel = at - rb->getWorldTransform().getOrigin();
    return FromBt(rb->getLinearVelocity() + rb->getAngularVelocity().cross(rel));
}

// Here i is 0-based while carrier1 is 1-based, as it is stored in Proxy::carrier. The relative
// pose and the velocity are read from the collision objects as they stand, before Build(i) acts on
// the new state.
void PhysicsWorld::Impl::Settle(uint32_t i, uint32_t carrier1) {
    Proxy& p = proxies[i];
    const Proxy& c = proxies[carrier1 - 1];
    p.settled = true;
    p.carrier = carrier1;
    p.carrierGeneration = c.generation;
    p.relToCarrier = c.obj->getWorldTransform().inverse() * p.obj->getWorldTransform();
    if (auto* b = ResolveAs<Rigidbody>(p.body)) {
        b->settled_ = true;
        // The component reports the speed it is carried at, not zero, so a coin on a moving tray
        // still reads as moving.
        b->velocity_ = CarrierVelocityAt(c, p.obj->getWorldTransform().getOrigin());
    }
    p.dirty = true;
    Build(i);
}

// Undoes Settle, but only marks the proxy dirty where Settle calls Build at once; ScanContacts can
// therefore call this while it works through its list.
void PhysicsWorld::Impl::Thaw(uint32_t i) {
    Proxy& p = proxies[i];
    Vec3 v(0.0f);
    // Read before the link is cleared below: the body must leave with the carrier's speed at its
    // place, or it would stop dead in the world while the carrier moves on. With a carrier that is
    // gone it starts from rest.
    if (CarrierValid(p))
        v = CarrierVelocityAt(proxies[p.carrier - 1], p.obj->getWorldTransform().getOrigin());
    p.settled = false;
    p.carrier = 0;
    p.calmSteps = 0;
    if (auto* b = ResolveAs<Rigidbody>(p.body)) {
        b->settled_ = false;
        // A velocity that is waiting to be applied wins over the inherited one.
        if (!b->velocityDirty_) {
            b->velocity_ = v;
            b->angularVelocity_ = Vec3(0.0f);
        }
    }
    p.dirty = true;
}

// Sorts a point in the carrier's frame against its first glass, a cylinder about the glass's y
// axis; the carrier must have at least one glass. Near is a dead band: UpdateCells takes bodies in
// on Inside and lets them go on Out, so one that hovers at the rim does not switch worlds every
// step.
PhysicsWorld::Impl::Place PhysicsWorld::Impl::Locate(const Proxy& carrier, const btVector3& local) {
    const Proxy::Glass& g = carrier.glasses.front();
    const btVector3 q = g.at.invXform(local);
    const float radial = std::hypot(q.x(), q.z());
    // A body pressed into the floor by a hard landing, its centre below the floor's top, is still
    // the jar's: left out, the jar would run through it when it starts.
    if (radial < g.radius && q.y() >= -g.wall && q.y() <= g.height) return Place::Inside;
    // With radius 0.1, wall 0.01 and height 0.2, Inside ends at height 0.2 and radial distance
    // 0.1, while Out begins above 0.25, below -0.06 or beyond 0.11.
    const float margin = 0.5f * g.radius;
    if (radial > g.radius + g.wall || q.y() < -g.wall - margin || q.y() > g.height + margin)
        return Place::Out;
    return Place::Near;
}

// Stricter than Inside, which also accepts centres down to one wall thickness below zero.
// UpdateSettling uses the difference to choose how long a body must be calm.
bool PhysicsWorld::Impl::AboveFloor(const Proxy& carrier, const btVector3& local) {
    return carrier.glasses.front().at.invXform(local).y() > 0.0f;
}

// The result is in the jar's frame, as c.gravity is, so it suits only bodies that are in that
// jar's world. A body that has no Rigidbody or does not use gravity gets zero.
btVector3 PhysicsWorld::Impl::CellGravity(const Proxy& p, const CarriedWorld& c) const {
    auto* b = ResolveAs<Rigidbody>(p.body);
    return (b && b->useGravity) ? c.gravity : btVector3(0, 0, 0);
}

// A body below its jar in the hierarchy, or below the object that holds the jar while the jar
// keeps its place on it (caught coins under a fanus beside its glass), is already taken along by
// its parent outside the jar's world, so its own velocity there is relative to the jar.
bool PhysicsWorld::Impl::DraggedWithJar(const Transform* place, const CarriedWorld& c) const {
    const Transform* jar = PlacingTransform(proxies[c.carrier - 1]);
    if (place == nullptr || jar == nullptr || place == jar) return false;
    if (place->IsChildOf(*jar)) return true;
    const Transform* holder = jar->parent();
    return c.heldStill && holder != nullptr && place->parent() != nullptr &&
           place->parent()->IsChildOf(*holder);
}

// The frame speed that MoveIn takes off and MoveOut gives back. For a body its parent already
// carries it is zero, as the jar's speed would otherwise be counted twice.
btVector3 PhysicsWorld::Impl::FrameVelocity(const Proxy& p, const CarriedWorld& c) const {
    return DraggedWithJar(PlacingTransform(p), c) ? btVector3(0, 0, 0) : c.velocity;
}

// Converts the body's pose and velocity from the main world to the jar's frame. In an unturned jar
// that moves at 1 m/s along x, a coin that flies at 1.2 m/s keeps 0.2 m/s. All values are computed
// before the transform is overwritten, since they depend on the old one.
void PhysicsWorld::Impl::MoveIn(uint32_t i, size_t k) {
    Proxy& p = proxies[i];
    CarriedWorld& c = *cells[k];
    btRigidBody* rb = p.rigid();
    world.removeRigidBody(rb);
    const btMatrix3x3 toLocal = c.pose.getBasis().transpose();
    const btTransform local = c.pose.inverseTimes(rb->getWorldTransform());
    const btVector3 v = toLocal * (rb->getLinearVelocity() - FrameVelocity(p, c));
    const btVector3 w = toLocal * rb->getAngularVelocity();
    rb->setWorldTransform(local);
    // Bullet derives the motion state's pose from the interpolation transform, so a stale one
    // would put main-world coordinates into a body that now lives in the jar's frame.
    rb->setInterpolationWorldTransform(local);
    p.motion->setWorldTransform(local);
    c.world.addRigidBody(rb, int(GroupOf(p)), int(MaskOf(p)));
    rb->setLinearVelocity(v);
    rb->setAngularVelocity(w);
    // Must follow addRigidBody, which gives a body the gravity of the world it joins, here zero.
    rb->setGravity(CellGravity(p, c));
    rb->activate(true);
    // Stored 1-based, because 0 means the main world.
    p.cell = uint32_t(k) + 1;
    p.calmSteps = 0;
    c.members.push_back(i);
}

// Turns a calm member into a static body of its jar's world. Proxy::settled stays false, which
// keeps this state apart from that of Settle; only the component's settled_ is shared by both.
void PhysicsWorld::Impl::FreezeInCell(uint32_t i) {
    Proxy& p = proxies[i];
    CarriedWorld& c = *cells[p.cell - 1];
    btRigidBody* rb = p.rigid();
    // Switched in place, not removed and added back: it keeps its pairs and their manifolds (and
    // so its contacts), and the broadphase is left alone. It stays on the world's list of moving
    // bodies, which passes over static ones, and sleeps as static bodies do.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setMassProps(0, btVector3(0, 0, 0));
    rb->updateInertiaTensor();
    rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    rb->setActivationState(ISLAND_SLEEPING);
    p.frozenInCell = true;
    // Returning true makes Bullet remove the pair. PairAllowed is asked again now that the body is
    // marked frozen, and the pairs it still allows keep their manifolds.
    struct Drop : btOverlapCallback {
        const Impl* impl;
        const btBroadphaseProxy* self;
        bool processOverlap(btBroadphasePair& pair) override {
            const btBroadphaseProxy* other = pair.m_pProxy0 == self   ? pair.m_pProxy1
                                             : pair.m_pProxy1 == self ? pair.m_pProxy0
                                                                      : nullptr;
            if (other == nullptr) return false;
            const auto* a = static_cast<const btCollisionObject*>(self->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(other->m_clientObject);
            return !impl->PairAllowed(a->getUserIndex(), b->getUserIndex());
        }
    } drop;
    drop.impl = this;
    drop.self = rb->getBroadphaseHandle();
    c.world.getPairCache()->processAllOverlappingPairs(&drop, &c.dispatcher);
    // Only the first freeze after a general thaw notes the gravity. Later ones leave it alone, so
    // UpdateCells compares with the direction the pile first came to rest under and a slow tilt
    // adds up instead of going unnoticed.
    if (!c.hasFrozen) {
        c.hasFrozen = true;
        c.frozenGravity = c.gravity;
    }
    if (auto* b = ResolveAs<Rigidbody>(p.body)) b->settled_ = true;
}

// Does nothing for a body that is not frozen, so callers need not ask first. The body must be in a
// cell if it is frozen.
void PhysicsWorld::Impl::ThawInCell(uint32_t i) {
    Proxy& p = proxies[i];
    if (!p.frozenInCell) return;
    CarriedWorld& c = *cells[p.cell - 1];
    btRigidBody* rb = p.rigid();
    auto* b = ResolveAs<Rigidbody>(p.body);
    // Mass must stay above zero, since Bullet treats a zero mass as static and the body would
    // remain fixed.
    const float mass = b ? std::max(b->mass, 1e-4f) : 1.0f;
    btVector3 inertia(mass, mass, mass);
    if (!p.colliders.empty()) p.shape->calculateLocalInertia(mass, inertia);
    rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    rb->setMassProps(mass, inertia);
    rb->updateInertiaTensor();
    // Comes after setMassProps because Bullet ignores setGravity on a body of zero mass. For the
    // same reason a frozen body missed the gravity changes made meanwhile and needs the present
    // value.
    rb->setGravity(CellGravity(p, c));
    rb->activate(true);
    p.frozenInCell = false;
    p.calmSteps = 0;
    if (b) b->settled_ = false;
}

// The reverse of MoveIn, through the same c.pose and FrameVelocity. The body is thawed first so
// that it joins the main world with its mass. Erasing it shifts later entries of c.members down,
// so loops over that list that call this run backwards.
void PhysicsWorld::Impl::MoveOut(uint32_t i) {
    Proxy& p = proxies[i];
    CarriedWorld& c = *cells[p.cell - 1];
    ThawInCell(i);
    btRigidBody* rb = p.rigid();
    c.world.removeRigidBody(rb);
    std::erase(c.members, i);
    p.cell = 0;
    const btTransform t = c.pose * rb->getWorldTransform();
    const btVector3 v = c.pose.getBasis() * rb->getLinearVelocity() + FrameVelocity(p, c);
    const btVector3 w = c.pose.getBasis() * rb->getAngularVelocity();
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);
    p.motion->setWorldTransform(t);
    world.addRigidBody(rb, int(GroupOf(p)), int(MaskOf(p)));
    rb->setLinearVelocity(v);
    rb->setAngularVelocity(w);
    auto* b = ResolveAs<Rigidbody>(p.body);
    // Set after addRigidBody, which has just given the body the world's gravity; a body with
    // useGravity off would otherwise fall.
    rb->setGravity((b && b->useGravity) ? ToBt(settings.gravity) : btVector3(0, 0, 0));
    rb->activate(true);
    world.updateSingleAabb(rb);
}

// Leaves a null entry at k instead of closing the gap, because each member of the other cells
// holds its cell's index in Proxy::cell.
void PhysicsWorld::Impl::Dissolve(size_t k) {
    while (!cells[k]->members.empty()) MoveOut(cells[k]->members.back());
    // Kept for the next jar that moves: a jar picked up and set down again makes no new one. The
    // glass leaves it now, while the jar's shape it stands for is still there.
    cells[k]->world.removeCollisionObject(&cells[k]->glass);
    spareCells.push_back(std::move(cells[k]));
}

// Beyond the slot and generation checks, the carrier must still move, still have a glass and still
// have a rigid body, as the cell code reads all three without asking again.
bool PhysicsWorld::Impl::CellCarrierValid(const CarriedWorld& c) const {
    if (c.carrier == 0 || c.carrier > proxies.size()) return false;
    const Proxy& p = proxies[c.carrier - 1];
    return p.used && p.inWorld && p.generation == c.carrierGeneration && IsMover(p) &&
           !p.glasses.empty() && p.rigid() != nullptr;
}

// The parameter is 0-based, while CarriedWorld::carrier is stored 1-based. The first empty slot is
// reused, so existing cell indices stay as they are.
void PhysicsWorld::Impl::OpenCell(uint32_t carrier) {
    size_t k = 0;
    while (k < cells.size() && cells[k]) ++k;
    if (k == cells.size()) cells.emplace_back();
    if (spareCells.empty()) {
        cells[k] = std::make_unique<CarriedWorld>(config, solver, proxies);
        cells[k]->members.reserve(kReservedProxies);
    } else {
        // A fresh world in a spare's storage: Bullet's parts of it come from its free lists, and
        // the member list keeps its room.
        cells[k] = std::move(spareCells.back());
        spareCells.pop_back();
        CarriedWorld* spare = cells[k].get();
        // Taken out before the destructor runs and put back after construction, or the reserved
        // room would be freed with the old world. The unique_ptr keeps owning the same address
        // throughout.
        std::vector<uint32_t> members = std::move(spare->members);
        members.clear();
        spare->~CarriedWorld();
        new (spare) CarriedWorld(config, solver, proxies);
        spare->members = std::move(members);
    }
    CarriedWorld& c = *cells[k];
    const Proxy& p = proxies[carrier];
    c.world.getPairCache()->setOverlapFilterCallback(&filter);
    c.world.setForceUpdateAllAabbs(false);
    // Each member gets its own gravity from CellGravity, so the world itself has none to hand out.
    c.world.setGravity(btVector3(0, 0, 0));
    // The glass borrows the proxy's shape and does not own it; it has to leave the world before
    // that shape goes. Its user index names the carrier's proxy, which lets ScanManifold treat its
    // contacts as the jar's.
    c.glass.setCollisionShape(p.shape.get());
    c.glass.setFriction(kFriction);
    c.glass.setUserIndex(int(carrier));
    c.world.addCollisionObject(&c.glass, int(GroupOf(p)), int(MaskOf(p)));
    // Asleep as Bullet's static bodies are: a frozen body beside it is not tested against it.
    c.glass.setActivationState(ISLAND_SLEEPING);
    c.carrier = carrier + 1;
    c.carrierGeneration = p.generation;
    c.pose = c.target = p.obj->getWorldTransform();
    // Starting from the body's present speed keeps the first acceleration in UpdateCells from
    // being measured against zero, which would jolt the contents of a jar already under way.
    c.velocity = c.frameVelocity = p.rigid()->getLinearVelocity();
    if (const Transform* jar = PlacingTransform(p)) {
        c.jarLocalPosition = jar->localPosition();
        c.jarLocalRotation = jar->localRotation();
    }
    // Set back by one frame, so that a pose noted in this same frame has a whole frame's time to
    // be divided by.
    c.frameSeenTime = engine.time.time - engine.time.deltaTime;
}

// Only notes where the frame has put each jar. CellVelocity uses the note at the next step and
// knows by the frame number whether it is new; a second call in the same frame overwrites the
// first.
void PhysicsWorld::Impl::NoteFramePoses() {
    for (auto& c : cells) {
        if (!c || !CellCarrierValid(*c)) continue;
        const Transform* jar = PlacingTransform(proxies[c->carrier - 1]);
        if (jar == nullptr) continue;
        c->framePose = ToBt(jar->position(), jar->rotation());
        c->frame = engine.time.frameCount;
        c->frameTime = engine.time.time;
    }
}

btVector3 PhysicsWorld::Impl::CellVelocity(CarriedWorld& c, const btTransform& next,
                                           float dt) const {
    btVector3 from = c.pose.getOrigin();
    if (c.frame != c.frameSeen) {
        // The first step after a frame: what the frames moved since the last step, over the time
        // they took.
        const double took = c.frameTime - c.frameSeenTime;
        if (took > 1e-6)
            c.frameVelocity = (c.framePose.getOrigin() - from) / static_cast<float>(took);
        c.frameSeen = c.frame;
        c.frameSeenTime = c.frameTime;
        // The frame's share is already in frameVelocity, so the step's share is measured from
        // where the frame left the jar.
        from = c.framePose.getOrigin();
    }
    // What moved it since, in the step.
    return c.frameVelocity + (next.getOrigin() - from) / dt;
}

// The order matters: stale cells give their bodies back, new jars get cells, then each cell
// releases leavers, takes its new velocity and gravity, and last takes newcomers, who are thus
// converted with the velocity of the coming step.
void PhysicsWorld::Impl::UpdateCells(float dt) {
    for (size_t k = 0; k < cells.size(); ++k)
        if (cells[k] && !CellCarrierValid(*cells[k])) Dissolve(k);
    for (uint32_t i = 0; i < proxies.size(); ++i) {
        const Proxy& p = proxies[i];
        if (!p.used || !p.inWorld || p.glasses.empty() || !IsMover(p) || !p.rigid()) continue;
        bool has = false;
        // The index alone is enough here, since cells whose carrier's generation no longer fits
        // were dissolved above.
        for (auto& c : cells) has = has || (c && c->carrier == i + 1);
        if (!has) OpenCell(i);
    }
    for (size_t k = 0; k < cells.size(); ++k) {
        if (!cells[k]) continue;
        CarriedWorld& c = *cells[k];
        const Proxy& carrier = proxies[c.carrier - 1];
        // Leavers go out in the frame and speed they were carried with.
        for (size_t m = c.members.size(); m-- > 0;) {
            const uint32_t i = c.members[m];
            if (Locate(carrier, proxies[i].rigid()->getWorldTransform().getOrigin()) == Place::Out)
                MoveOut(i);
        }
        if (const Transform* jar = PlacingTransform(carrier)) {
            // An exact comparison with the local pose of the previous update. DraggedWithJar needs
            // it to tell a jar carried along by its holder from one that moves on it.
            c.heldStill = jar->localPosition() == c.jarLocalPosition &&
                          jar->localRotation() == c.jarLocalRotation;
            c.jarLocalPosition = jar->localPosition();
            c.jarLocalRotation = jar->localRotation();
        }
        btTransform next;
        carrier.motion->getWorldTransform(next);
        const btVector3 velocity = CellVelocity(c, next, dt);
        const btVector3 accel = (velocity - c.velocity) / dt;
        c.target = next;
        c.velocity = velocity;
        btVector3 shake = accel * kCarriedShare;
        const float maxShake = kCarriedMaxFelt * glm::length(settings.gravity);
        // Shortened without changing direction: a shake of 20 under a limit of 10 is halved.
        if (shake.length() > maxShake) shake *= maxShake / shake.length();
        // In an accelerating frame things feel the opposite push, so a jar that speeds up along +x
        // presses its contents towards -x. The next line turns the result into the jar's frame:
        // with the jar tipped 90 degrees about z, a gravity of (0, -10, 0) becomes (-10, 0, 0).
        const btVector3 felt = ToBt(settings.gravity) - shake;
        c.gravity = next.getBasis().transpose() * felt;
        const float g = glm::length(settings.gravity);
        // Compares the cosine of the angle without dividing, so a zero gravity gives no invalid
        // number. Zero does not count as turned; the weight test below catches it.
        const bool turned = c.gravity.dot(c.frozenGravity) <
                            kCarriedThawCos * c.gravity.length() * c.frozenGravity.length();
        if (c.hasFrozen && (turned || c.gravity.length() < kCarriedThawWeight * g)) {
            c.hasFrozen = false;
            for (size_t m = c.members.size(); m-- > 0;) ThawInCell(c.members[m]);
        }
        // Frozen members are left out because they have no mass to take it; ThawInCell gives them
        // the present value.
        for (uint32_t i : c.members)
            if (!proxies[i].frozenInCell)
                proxies[i].rigid()->setGravity(CellGravity(proxies[i], c));
        // Newcomers: dynamic bodies of the main world whose centre is inside the glass.
        for (uint32_t i = 0; i < proxies.size(); ++i) {
            Proxy& p = proxies[i];
            if (!p.used || !p.inWorld || p.cell != 0 || p.kind != Kind::Dynamic || p.settled ||
                !p.rigid())
                continue;
            // Tested with c.pose, the pose MoveIn converts with, and not with the target ahead. A
            // body already in another cell was skipped above, so where two glasses overlap the
            // lower cell index wins.
            const btVector3 local = c.pose.invXform(p.rigid()->getWorldTransform().getOrigin());
            if (Locate(carrier, local) == Place::Inside) MoveIn(i, k);
        }
    }
}

// Brings poses and forces set from outside on a jar's member into the jar's world. The pose
// arrives in world space, and p.pos and p.rot hold the last one seen, by which a change is
// noticed.
void PhysicsWorld::Impl::PushCarried(uint32_t i, Transform& place, Rigidbody& body, const Vec3& pos,
                                     const Quat& rot) {
    Proxy& p = proxies[i];
    CarriedWorld& c = *cells[p.cell - 1];
    const Proxy& carrier = proxies[c.carrier - 1];
    btRigidBody* rb = p.rigid();
    Vec3 np = pos;
    Quat nq = rot;
    if (body.hasMovePosition_ || body.hasMoveRotation_) {
        // A request for only one half keeps the other from the last known pose. The result is read
        // back so that it passes through the same comparison as a directly set pose.
        place.SetPositionAndRotation(body.hasMovePosition_ ? body.movePosition_ : p.pos,
                                     body.hasMoveRotation_ ? body.moveRotation_ : p.rot);
        body.hasMovePosition_ = body.hasMoveRotation_ = false;
        np = place.position();
        nq = place.rotation();
    }
    if (!SamePose(np, nq, p.pos, p.rot)) {
        // Taken in the jar's frame as it now stands: a body that moves with the jar (below it or
        // beside it on the same holder) keeps its place in the jar, and only a change of that
        // place is a move.
        if (c.jarFrameStep != steps) {
            const Transform* jar = PlacingTransform(carrier);
            c.jarFrame = jar ? ToBt(jar->position(), jar->rotation()) : c.pose;
            c.jarFrameStep = steps;
        }
        const btTransform local = c.jarFrame.inverseTimes(ToBt(np, nq));
        const btTransform& was = rb->getWorldTransform();
        // Equal within 0.1 mm (squared, 1e-8) and about 0.16 degrees. The absolute value is needed
        // because q and -q are the same rotation. Without this tolerance rounding would wake a
        // frozen pile whenever its jar moves.
        const bool same = local.getOrigin().distance2(was.getOrigin()) < 1e-8f &&
                          std::abs(local.getRotation().dot(was.getRotation())) > 1.0f - 1e-6f;
        if (!same) {
            ThawInCell(i);
            rb->setWorldTransform(local);
            rb->setInterpolationWorldTransform(local);
            p.motion->setWorldTransform(local);
            rb->activate(true);
            c.world.updateSingleAabb(rb);
        }
        p.pos = np;
        p.rot = nq;
    }
    // Before ApplyForces, since a frozen body has zero mass and would not respond to a force.
    if (Touched(body)) ThawInCell(i);
    const btMatrix3x3 toLocal = c.pose.getBasis().transpose();
    ApplyForces(p, body, &toLocal, FrameVelocity(p, c));
}

// Counts consecutive calm steps and freezes a body when there are enough; one restless step starts
// the count again. It relies on the support that ScanManifold found.
void PhysicsWorld::Impl::UpdateSettling() {
    for (uint32_t i = 0; i < proxies.size(); ++i) {
        Proxy& p = proxies[i];
        if (!p.used || !p.inWorld || p.kind != Kind::Dynamic || p.settled) continue;
        auto* body = ResolveAs<Rigidbody>(p.body);
        if (!body || !body->freezeWhenSettled || p.support == 0 || p.frozenInCell) {
            p.calmSteps = 0;
            continue;
        }
        if (p.cell != 0) {
            // In its jar's frame: calm means still.
            const btRigidBody* rb = p.rigid();
            const bool calm = rb->getLinearVelocity().length() < kCarriedSettleSpeed &&
                              rb->getAngularVelocity().length() < kCarriedSettleSpin;
            p.calmSteps = calm ? p.calmSteps + 1 : 0;
            const Proxy& carrier = proxies[cells[p.cell - 1]->carrier - 1];
            // A centre above the floor's top freezes after kCarriedSettleSteps. One that is
            // pressed into the floor waits for kCarriedSinkSteps, which leaves the solver time to
            // push it out before its place is fixed.
            if (p.calmSteps >= kCarriedSinkSteps ||
                (p.calmSteps >= kCarriedSettleSteps &&
                 AboveFloor(carrier, rb->getWorldTransform().getOrigin())))
                FreezeInCell(i);
            continue;
        }
        const Proxy& c = proxies[p.support - 1];
        btRigidBody* rb = p.rigid();
        // In the main world calm is relative to the support: a coin that rides a tray at 2 m/s is
        // calm when it also moves at 2 m/s.
        Vec3 rel = FromBt(rb->getLinearVelocity()) -
                   CarrierVelocityAt(c, rb->getWorldTransform().getOrigin());
        Vec3 spin = FromBt(rb->getAngularVelocity()) -
                    (c.rigid() ? FromBt(c.rigid()->getAngularVelocity()) : Vec3(0.0f));
        if (glm::length(rel) < kSettleSpeed && glm::length(spin) < kSettleSpin)
            ++p.calmSteps;
        else
            p.calmSteps = 0;
        if (p.calmSteps >= kSettleSteps) Settle(i, p.support);
    }
}

}  // namespace engine
