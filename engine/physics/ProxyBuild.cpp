// Bullet shapes and objects built from colliders and bodies.
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// Turns one collider description into a Bullet convex shape with the scale baked in, since Bullet
// poses carry none. Scale signs are dropped and sizes floored at 1e-4, so mirrored or zero sizes
// still give a valid shape. minHalf receives the smallest half extent, which ApplyBodySettings
// later uses for swept tests.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeConvex(const ShapeDesc& d, const Vec3& s,
                                                                 float& minHalf) {
    Vec3 as = glm::abs(s);
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            Vec3 h = glm::max(glm::abs(d.size) * as * 0.5f, Vec3(1e-4f));
            minHalf = std::min({h.x, h.y, h.z});
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            // The margin sits inside the box; thin boxes (coins) need a smaller one.
            box->setMargin(std::min(0.04f, minHalf * 0.5f));
            return box;
        }
        case ShapeDesc::Kind::Sphere: {
            float r = std::max(std::abs(d.radius) * std::max({as.x, as.y, as.z}), 1e-4f);
            minHalf = r;
            return std::make_unique<btSphereShape>(r);
        }
        case ShapeDesc::Kind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float along = as[axis];
            float across = std::max(as[(axis + 1) % 3], as[(axis + 2) % 3]);
            float r = std::max(std::abs(d.radius) * across, 1e-4f);
            // Height counts the round caps, while Bullet wants only the distance between their
            // centres: radius 0.5 and height 2 give 1. A height below two radii gives 0, in effect
            // a sphere.
            float h = std::max(std::abs(d.height) * along - 2.0f * r, 0.0f);
            minHalf = r;
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ShapeDesc::Kind::Jar:
            // A jar is hollow and can't be one convex shape, so it yields null and leaves minHalf
            // untouched; callers must send it to AddParts.
            break;
    }
    return nullptr;
}

// Adds one collider to the compound, as a single convex child or as a jar's floor and staves. The
// compound holds raw pointers and p.parts owns the children. Each addChildShape is paired with one
// push to p.parts and p.partOwner, so a child index also finds the collider it came from.
void PhysicsWorld::Impl::AddParts(Proxy& p, btCompoundShape& compound, const ShapeDesc& d,
                                  const Vec3& s, const btTransform& local, int owner) {
    Vec3 as = glm::abs(s);
    // The offset uses the signed scale, so a mirrored object mirrors the centre of its collider
    // although the sizes use absolute values.
    btTransform at = local * btTransform(btQuaternion::getIdentity(), ToBt(d.center * s));
    if (d.kind != ShapeDesc::Kind::Jar) {
        float mh = 0;
        auto shape = MakeConvex(d, s, mh);
        compound.addChildShape(at, shape.get());
        p.parts.push_back(std::move(shape));
        p.partOwner.push_back(owner);
        // Zero stands for not set yet; after that the thinnest part wins. Jar parts don't count
        // here.
        p.minHalf = p.minHalf == 0 ? mh : std::min(p.minHalf, mh);
        return;
    }
    // The glass: a floor and staves, thicker than the glass and reaching below the floor.
    const float radial = 0.5f * (as.x + as.z);
    const float r = std::max(d.radius, 1e-3f) * radial;
    const float h = std::max(d.height, 1e-3f) * as.y;
    const float t = std::max(d.thickness, 1e-3f) * std::max(radial, as.y);
    // At least six staves keep the angle in the tangent below well away from 90 degrees, where the
    // stave width would blow up.
    const int n = std::max(d.staves, 6);
    p.glasses.push_back({at, r, h, t});
    auto add = [&](const btVector3& half, const btTransform& where) {
        auto box = std::make_unique<btBoxShape>(half);
        box->setMargin(std::min(0.02f, half.minAxis() * 0.5f));
        compound.addChildShape(at * where, box.get());
        p.parts.push_back(std::move(box));
        p.partOwner.push_back(owner);
    };
    // The top of the floor lies at y = 0 and its underside at -t, so the inside of the jar starts
    // at the local origin.
    add(btVector3(r + t, t * 0.5f, r + t),
        btTransform(btQuaternion::getIdentity(), btVector3(0, -t * 0.5f, 0)));
    // Half the side of an n-sided polygon drawn around the outer radius, plus a tenth so that
    // neighbouring staves overlap and leave no gap. With r + t = 1 and n = 12 this is about 0.295.
    const float halfWidth = (r + t) * std::tan(float(M_PI) / float(n)) * 1.1f;
    const float wallHalfHeight = 0.5f * (h + t);
    for (int i = 0; i < n; ++i) {
        float angle = 2.0f * float(M_PI) * float(i) / float(n);
        btQuaternion q(btVector3(0, 1, 0), angle);
        // Half a thickness beyond r puts the inner face of the stave exactly at r.
        btVector3 c = btMatrix3x3(q) * btVector3(0, 0, r + t * 0.5f);
        // With h = 2 and t = 0.1 the half height is 1.05 and the centre is at 0.95, so the stave
        // runs from -0.1, the underside of the floor, up to 2.
        c.setY(wallHalfHeight - t);
        add(btVector3(halfWidth, wallHalfHeight, t * 0.5f), btTransform(q, c));
    }
}

// Rebuilds the Bullet shape and object of proxy i from its current colliders and body, then puts
// it in the world. What must outlive the old object is read before DestroyBullet. A proxy with no
// placing transform, or with neither colliders nor a body, is freed instead.
void PhysicsWorld::Impl::Build(uint32_t i) {
    ++builds;
    Proxy& p = proxies[i];
    Rigidbody* body = ResolveAs<Rigidbody>(p.body);
    Transform* place = PlacingTransform(p);
    // Drop colliders that went away without telling us.
    std::erase_if(p.colliders, [&](Handle h) {
        auto* c = ResolveAs<Collider>(h);
        return c == nullptr || !c->registered() || c->proxy_ != i + 1;
    });
    if (place == nullptr || (p.colliders.empty() && !p.hasBody())) {
        FreeProxy(i, true);
        return;
    }
    const bool wasInWorld = p.inWorld;
    btTransform oldPose = p.obj ? p.obj->getWorldTransform() : btTransform::getIdentity();
    // A body rebuilt in a jar's world (its shape scaled, say) goes back there where and as it
    // moved in it. Out in the main world and in again, one that the hierarchy takes along with
    // the jar would come back with the jar's speed added at each rebuild, and a step of the jar's
    // motion off its place.
    const uint32_t fromCell = p.cell;
    struct {
        btVector3 velocity{0, 0, 0}, spin{0, 0, 0};
        Vec3 pos{0.0f};
        Quat rot{1, 0, 0, 0};
    } inCell;
    if (const btRigidBody* old = p.obj ? p.rigid() : nullptr; fromCell != 0 && old) {
        inCell.velocity = old->getLinearVelocity();
        inCell.spin = old->getAngularVelocity();
        inCell.pos = p.pos;
        inCell.rot = p.rot;
    }
    DestroyBullet(p);
    p.dirty = false;
    p.fallen = false;
    if (body) body->fallenOut_ = false;
    p.generation = ++nextGeneration;
    p.descs.clear();
    p.scales.clear();
    p.partOwner.clear();
    p.glasses.clear();
    p.minHalf = 0;
    p.layer = place->sceneObject().layer();
    if (p.kind != Kind::Trigger && p.kind != Kind::Static && body != nullptr)
        p.kind = body->isKinematic ? Kind::Kinematic : Kind::Dynamic;
    // A settled body is built as kinematic, with zero mass. The kind is derived again from the
    // body above at each build, so one made after settled is cleared is dynamic again.
    if (p.kind == Kind::Dynamic && p.settled) p.kind = Kind::Kinematic;

    p.pos = place->position();
    p.rot = place->rotation();
    const btTransform pose = ToBt(p.pos, p.rot);
    const btTransform inv = pose.inverse();

    // One convex shape on the placing object itself is used as is (swept tests need it).
    bool direct = false;
    if (p.colliders.size() == 1) {
        auto* c = ResolveAs<Collider>(p.colliders[0]);
        ShapeDesc d = c->Describe();
        // The object's pose is also the shape's centre, so an offset collider, or one on another
        // transform, has to go through a compound to keep its local pose.
        if (d.kind != ShapeDesc::Kind::Jar && d.center == Vec3(0.0f) && &c->transform() == place) {
            Vec3 s = c->transform().lossyScale();
            p.descs.push_back(d);
            p.scales.push_back(s);
            p.shape = MakeConvex(d, s, p.minHalf);
            p.partOwner.push_back(0);
            c->child_ = 0;
            direct = true;
        }
    }
    p.compound = !direct;
    if (!direct) {
        auto compound = std::make_unique<btCompoundShape>(true, int(p.colliders.size()));
        for (size_t k = 0; k < p.colliders.size(); ++k) {
            auto* c = ResolveAs<Collider>(p.colliders[k]);
            ShapeDesc d = c->Describe();
            Vec3 s = c->transform().lossyScale();
            p.descs.push_back(d);
            p.scales.push_back(s);
            // The collider's world pose is brought into the frame of the placing object. Neither
            // pose has scale, which goes to AddParts separately.
            btTransform local = inv * ToBt(c->transform().position(), c->transform().rotation());
            c->child_ = int(k);
            AddParts(p, *compound, d, s, local, int(k));
        }
        p.shape = std::move(compound);
    }

    p.reach = p.shape->getContactBreakingThreshold(gContactBreakingThreshold);
    const bool isRigid = p.kind != Kind::Trigger;
    if (isRigid) {
        // Bullet takes zero mass to mean immovable, so a dynamic body gets at least 1e-4, even if
        // its own mass is zero.
        float mass = (p.kind == Kind::Dynamic && body) ? std::max(body->mass, 1e-4f) : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            // An empty compound has no extent to derive inertia from, so a body without colliders
            // gets a tenth of its mass on each axis: mass 2 gives 0.2.
            if (p.colliders.empty())
                inertia = btVector3(mass, mass, mass) * 0.1f;
            else
                p.shape->calculateLocalInertia(mass, inertia);
        }
        p.motion = std::make_unique<btDefaultMotionState>(pose);
        btRigidBody::btRigidBodyConstructionInfo info(mass, p.motion.get(), p.shape.get(), inertia);
        info.m_friction = kFriction;
        info.m_restitution = 0.0f;
        auto rb = std::make_unique<btRigidBody>(info);
        if (p.kind == Kind::Kinematic || (p.kind == Kind::Static && p.movingStatic)) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet skips sleeping objects when it derives kinematic velocities, so these must
            // stay awake.
            rb->setActivationState(DISABLE_DEACTIVATION);
        }
        if (p.kind == Kind::Dynamic) {
            rb->setSleepingThresholds(0.1f, 0.1f);
            // Without this flag addRigidBody would overwrite the body's gravity with the world's;
            // ApplyBodySettings sets it per body.
            rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        }
        p.obj = std::move(rb);
    } else {
        p.obj = std::make_unique<btCollisionObject>();
        p.obj->setCollisionShape(p.shape.get());
        p.obj->setCollisionFlags(p.obj->getCollisionFlags() |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        p.obj->setActivationState(DISABLE_DEACTIVATION);
        p.obj->setWorldTransform(pose);
    }
    // Leads from a Bullet object back to its entry in proxies.
    p.obj->setUserIndex(int(i));
    p.serial = 0;
    p.partSerials.clear();
    if (!p.colliders.empty()) {
        p.serial = ResolveAs<Collider>(p.colliders.front())->serial_;
        // One serial per child shape, in child order: a jar with 12 staves repeats its collider's
        // serial 13 times.
        for (int owner : p.partOwner) {
            const size_t k = std::min<size_t>(size_t(owner), p.colliders.size() - 1);
            p.partSerials.push_back(ResolveAs<Collider>(p.colliders[k])->serial_);
        }
    }
    // Keep the old placement for the velocity Bullet derives on the first kinematic step.
    if (wasInWorld && p.kind != Kind::Dynamic) p.obj->setInterpolationWorldTransform(oldPose);
    p.drag = p.angularDrag = -1.0f;  // force the body settings below
    if (auto* rb = p.rigid()) {
        world.addRigidBody(rb, int(GroupOf(p)), int(MaskOf(p)));
        if (p.kind == Kind::Dynamic && body) {
            ApplyBodySettings(p, *body);
            // Bullet's linear and angular factors filter impulses, not velocities set directly, so
            // frozen axes are masked out here.
            rb->setLinearVelocity(ToBt(body->velocity_ * LinearMask(body->constraints)));
            rb->setAngularVelocity(ToBt(body->angularVelocity_ * AngularMask(body->constraints)));
            rb->activate(true);
        }
    } else {
        world.addCollisionObject(p.obj.get(), int(GroupOf(p)), int(MaskOf(p)));
    }
    p.inWorld = true;
    if (body) {
        p.isKinematic = body->isKinematic;
        p.mass = body->mass;
        body->proxy_ = i + 1;
    }
    if (fromCell != 0 && p.kind == Kind::Dynamic && body && cells[fromCell - 1]) {
        btRigidBody* rb = p.rigid();
        // The pose and velocities are written after MoveIn so that the saved values are the ones
        // that stand. World, interpolation and motion state poses must agree, and the bounding box
        // is refreshed because the body moved after it was added.
        MoveIn(i, fromCell - 1);
        rb->setWorldTransform(oldPose);
        rb->setInterpolationWorldTransform(oldPose);
        p.motion->setWorldTransform(oldPose);
        rb->setLinearVelocity(inCell.velocity * ToBt(LinearMask(body->constraints)));
        rb->setAngularVelocity(inCell.spin * ToBt(AngularMask(body->constraints)));
        cells[fromCell - 1]->world.updateSingleAabb(rb);
        // Gravity and the sweep threshold depend on the cell, so the settings are applied again
        // once the body is inside.
        ApplyBodySettings(p, *body);
        // Where the step found it: a move of its transform since is still taken as one.
        p.pos = inCell.pos;
        p.rot = inCell.rot;
    }
}

// Gives 0 for a frozen axis and 1 for a free one, usable both as a Bullet factor and as a velocity
// multiplier: freezing only Y gives (1, 0, 1).
Vec3 PhysicsWorld::Impl::LinearMask(RigidbodyConstraints c) {
    return {HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
            HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
            HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f};
}

Vec3 PhysicsWorld::Impl::AngularMask(RigidbodyConstraints c) {
    return {HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
            HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
            HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f};
}

// Carries the Rigidbody's settings over to a dynamic Bullet body and does nothing for other kinds.
// Damping, factors and sweep values are compared with copies kept in the proxy and written only on
// a change; gravity is written at each call.
void PhysicsWorld::Impl::ApplyBodySettings(Proxy& p, Rigidbody& b) {
    btRigidBody* rb = p.rigid();
    if (rb == nullptr || p.kind != Kind::Dynamic) return;
    if (p.drag != b.drag || p.angularDrag != b.angularDrag) {
        rb->setDamping(DampingFor(b.drag, lastDt), DampingFor(b.angularDrag, lastDt));
        p.drag = b.drag;
        p.angularDrag = b.angularDrag;
    }
    if (p.cell != 0)
        rb->setGravity(CellGravity(p, *cells[p.cell - 1]));
    else
        rb->setGravity(b.useGravity ? ToBt(settings.gravity) : btVector3(0, 0, 0));
    p.useGravity = b.useGravity;
    // A new btRigidBody starts with all axes free, so one not yet in the world gets its factors
    // even when the constraints match the stored copy.
    if (p.constraints != b.constraints || !p.inWorld) {
        rb->setLinearFactor(ToBt(LinearMask(b.constraints)));
        rb->setAngularFactor(ToBt(AngularMask(b.constraints)));
        p.constraints = b.constraints;
    }
    // In a jar's own world the glass stands still and what its contents feel is bounded: a body
    // there is swept whatever it touches (a coin thrown onto the pile at landing speed would
    // pass through the floor beside it), but only when fast enough to cross a wall in a step, not
    // every coin that tumbles.
    bool wantCcd = b.collisionDetectionMode == CollisionDetectionMode::Continuous && !p.compound &&
                   (p.cell != 0 || !p.touchesMover) && p.minHalf > 0;
    // Zero turns sweeping off in Bullet. Otherwise a body is swept once it moves further than this
    // in a step: its smallest half extent, or in a jar's world at least kCarriedSweepMotion.
    const float threshold =
        !wantCcd ? 0.0f : (p.cell != 0 ? std::max(p.minHalf, kCarriedSweepMotion) : p.minHalf);
    if (threshold != p.ccdThreshold) {
        rb->setCcdMotionThreshold(threshold);
        // The swept sphere stays inside the shape: a smallest half extent of 0.05 gives a radius
        // of 0.04.
        rb->setCcdSweptSphereRadius(wantCcd ? p.minHalf * 0.8f : 0.0f);
        p.ccdThreshold = threshold;
    }
}

}  // namespace engine
