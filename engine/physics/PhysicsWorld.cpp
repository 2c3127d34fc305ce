#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

enum class Kind : uint8_t { Static, Kinematic, Dynamic, Trigger };

constexpr float kTriggerEnter = -1e-4f;  // overlap begins below this distance
constexpr float kTriggerStay = 1e-3f;    // and lasts while any point stays below this
constexpr int kSolidExitSteps = 3;       // steps without points before a collision ends
constexpr int kSettleSteps = 12;         // calm steps before a body freezes to its carrier
constexpr float kSettleSpeed = 0.08f;    // m/s relative to the carrier
constexpr float kSettleSpin = 0.3f;      // rad/s relative to the carrier
constexpr float kThawSpeed = 0.5f;       // approach speed that thaws a frozen body
// A jar carries its contents in a world of its own, where the jar stands still and they feel this
// share of its acceleration: enough to slosh, never enough to throw them out.
constexpr float kCarriedShare = 0.3f;
// and never more than this share of gravity: a runner that starts, stops or jumps at once would
// otherwise throw them through the glass.
constexpr float kCarriedMaxFelt = 0.5f;
// A pile in a still jar jitters for seconds under the strict test above: in a jar, a body
// touching something that is this calm for this long is frozen (what lands on it later rests on
// it).
constexpr float kCarriedSettleSpeed = 0.2f;  // m/s in the jar's frame
constexpr float kCarriedSettleSpin = 1.0f;   // rad/s
constexpr int kCarriedSettleSteps = 8;
// Frozen contents thaw when what they feel as gravity turns by more than this (they would slide;
// steering sways it by about 10 degrees) or falls below a share of real gravity (they would float).
const float kCarriedThawCos = std::cos(25.0f * math::kDeg2Rad);
constexpr float kCarriedThawWeight = 0.25f;
// Bullet multiplies the two sides' friction: this gives two colliders the usual 0.6 between them.
const float kFriction = std::sqrt(0.6f);

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}
uint64_t HandleKey(Handle h) {
    return (uint64_t(h.index) << 32) | h.generation;
}

template <class T>
T* ResolveAs(Handle h) {
    return dynamic_cast<T*>(detail::Resolve(h));
}

bool SamePose(const Vec3& a, const Quat& qa, const Vec3& b, const Quat& qb) {
    return a == b && qa == qb;
}

// Linear damping per step giving v' = v / (1 + drag * dt), the usual game-engine drag.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float keep = std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

}  // namespace

struct ContactInfo {
    std::vector<ContactPoint> points;  // normals from B towards A
    Vec3 impulse{0.0f};                // on A
    Vec3 relativeVelocity{0.0f};       // of A relative to B
    bool penetrating = false;
};

struct Proxy {
    bool used = false;
    uint64_t key = 0;
    Kind kind = Kind::Static;
    bool movingStatic = false;  // a static collider seen moving: simulated as kinematic
    Handle body;                // Rigidbody, for body proxies and triggers on a body
    Handle object;              // whose transform places the proxy
    std::vector<Handle> colliders;
    std::vector<ShapeDesc> descs;
    std::vector<Vec3> scales;
    std::vector<int> partOwner;  // compound child -> index into colliders
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btCollisionObject> obj;
    bool inWorld = false;
    bool dirty = true;
    bool compound = false;
    int layer = 0;
    Vec3 pos{0.0f};
    Quat rot{1, 0, 0, 0};
    float minHalf = 0.0f;
    uint32_t generation = 0;
    // body state mirrored to spot changes
    bool isKinematic = false;
    float mass = 1.0f;
    float drag = -1.0f, angularDrag = -1.0f;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool ccd = false;
    // freezing to a carrier
    bool settled = false;
    uint32_t carrier = 0;  // proxy index + 1
    uint32_t carrierGeneration = 0;
    btTransform relToCarrier;
    int calmSteps = 0;
    uint32_t support = 0;  // carrier touched this step (index + 1)
    bool touchesMover = false;
    Vec3 preVelocity{0.0f};
    // carried in a jar's own world
    uint32_t cell = 0;  // index + 1 into the carried worlds
    bool frozenInCell = false;
    // the open glasses of this proxy, in its own frame: floor centre and axes, inner size
    struct Glass {
        btTransform at;
        float radius, height, wall;
    };
    std::vector<Glass> glasses;

    btRigidBody* rigid() const { return btRigidBody::upcast(obj.get()); }
    bool hasBody() const { return bool(body); }
};

// The world of a moving jar's contents, in the jar's frame: the jar's shape stands still at the
// origin, and bodies inside it are simulated here instead of in the main world, so a jar carried at
// run speed neither sweeps its contents out nor keeps them awake.
struct CarriedWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btCollisionObject glass;
    uint32_t carrier = 0;  // proxy index + 1
    uint32_t carrierGeneration = 0;
    btTransform pose;    // the frame the members' placements are in
    btTransform target;  // the frame at the end of the coming step
    btVector3 velocity{0, 0, 0};
    btVector3 gravity{0, 0, 0};  // felt by the members, in the frame
    btVector3 frozenGravity{0, 0, 0};
    bool hasFrozen = false;
    std::vector<uint32_t> members;
    ~CarriedWorld() { world.removeCollisionObject(&glass); }
};

struct PhysicsWorld::Impl {
    Engine& engine;
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    struct Filter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
                (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
                return false;
            auto* oa = static_cast<btCollisionObject*>(a->m_clientObject);
            auto* ob = static_cast<btCollisionObject*>(b->m_clientObject);
            return impl->PairAllowed(oa->getUserIndex(), ob->getUserIndex());
        }
    } filter;

    std::vector<Proxy> proxies;
    std::vector<uint32_t> freeProxies;
    std::unordered_map<uint64_t, uint32_t> byKey;   // owner handle -> proxy index + 1
    std::unordered_map<uint32_t, Handle> bySerial;  // live collider serials
    std::vector<Handle> pending;                    // colliders to (re)associate
    uint32_t nextSerial = 0;
    uint32_t nextGeneration = 0;
    float lastDt = 0.02f;

    std::vector<uint64_t> triggerPairs;  // sorted
    struct SolidState {
        int missing = 0;
        uint32_t a = 0, b = 0;
    };
    std::unordered_map<uint64_t, SolidState> solidPairs;
    enum class EventType { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    struct Event {
        EventType type;
        uint32_t a, b;
        ContactInfo info;
    };
    std::vector<Event> events;
    bool dispatching = false;
    std::vector<std::unique_ptr<CarriedWorld>> cells;  // empty slots are re-used

    explicit Impl(Engine& e) : engine(e) {
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        world.setGravity(ToBt(settings.gravity));
    }

    ~Impl() {
        for (auto& p : proxies) DestroyBullet(p);
        cells.clear();
    }

    // ------------------------------------------------------------ pair rules

    bool PairAllowed(int ia, int ib) const {
        if (ia < 0 || ib < 0 || size_t(ia) >= proxies.size() || size_t(ib) >= proxies.size())
            return false;
        const Proxy& a = proxies[ia];
        const Proxy& b = proxies[ib];
        if (a.kind == Kind::Trigger || b.kind == Kind::Trigger) return a.hasBody() || b.hasBody();
        return a.kind == Kind::Dynamic || b.kind == Kind::Dynamic;
    }

    uint32_t GroupOf(const Proxy& p) const { return 1u << std::clamp(p.layer, 0, 31); }
    uint32_t MaskOf(const Proxy& p) const { return settings.CollisionMask(p.layer); }

    // ------------------------------------------------------------ proxies

    uint32_t NewProxy(uint64_t key) {
        uint32_t i;
        if (!freeProxies.empty()) {
            i = freeProxies.back();
            freeProxies.pop_back();
        } else {
            i = uint32_t(proxies.size());
            proxies.emplace_back();
        }
        proxies[i] = Proxy{};
        proxies[i].used = true;
        proxies[i].key = key;
        byKey[key] = i + 1;
        return i;
    }

    void RemoveFromWorld(Proxy& p) {
        if (!p.inWorld) return;
        btDiscreteDynamicsWorld& w = p.cell != 0 ? cells[p.cell - 1]->world : world;
        if (auto* rb = p.rigid())
            w.removeRigidBody(rb);
        else
            w.removeCollisionObject(p.obj.get());
        if (p.cell != 0) {
            std::erase(cells[p.cell - 1]->members, uint32_t(&p - proxies.data()));
            p.cell = 0;
            p.frozenInCell = false;
        }
        p.inWorld = false;
    }

    void DestroyBullet(Proxy& p) {
        // The carried world shares the jar's shape: empty it first.
        const uint32_t self1 = uint32_t(&p - proxies.data()) + 1;
        for (size_t k = 0; k < cells.size(); ++k)
            if (cells[k] && cells[k]->carrier == self1) Dissolve(k);
        RemoveFromWorld(p);
        p.obj.reset();
        p.motion.reset();
        p.shape.reset();
        p.parts.clear();
    }

    void FreeProxy(uint32_t i, bool wakeAround) {
        Proxy& p = proxies[i];
        if (!p.used) return;
        if (wakeAround && p.inWorld) WakeAround(p);
        DestroyBullet(p);
        byKey.erase(p.key);
        for (Handle h : p.colliders)
            if (auto* c = ResolveAs<Collider>(h); c && c->proxy_ == i + 1) c->proxy_ = 0;
        p = Proxy{};
        freeProxies.push_back(i);
    }

    // Bullet never wakes a sleeping body whose support was removed or teleported: do it here.
    void WakeAround(Proxy& p) {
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
        btVector3 margin(0.05f, 0.05f, 0.05f);
        broadphase.aabbTest(mn - margin, mx + margin, waker);
    }

    // ------------------------------------------------------------ association

    Rigidbody* FindBody(const Collider& c) const {
        for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
            for (Rigidbody* b : t->sceneObject().GetComponents<Rigidbody>())
                if (b->registered_) return b;
        }
        return nullptr;
    }

    void DetachCollider(Collider& c) {
        if (c.proxy_ == 0) return;
        uint32_t i = c.proxy_ - 1;
        c.proxy_ = 0;
        if (i >= proxies.size() || !proxies[i].used) return;
        Proxy& p = proxies[i];
        auto it = std::find(p.colliders.begin(), p.colliders.end(), c.handle());
        if (it != p.colliders.end()) p.colliders.erase(it);
        p.dirty = true;
        if (p.colliders.empty() && !p.hasBody())
            FreeProxy(i, true);
        else if (p.inWorld)
            WakeAround(p);
    }

    void Associate(Collider& c) {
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
            p.body = body ? body->handle() : Handle{};
            p.dirty = true;
            return;
        }
        DetachCollider(c);
        uint32_t i;
        if (auto it = byKey.find(key); it != byKey.end()) {
            i = it->second - 1;
        } else {
            i = NewProxy(key);
            proxies[i].kind = kind;
            proxies[i].object = placeBy;
        }
        Proxy& p = proxies[i];
        p.body = body ? body->handle() : Handle{};
        p.colliders.push_back(c.handle());
        p.dirty = true;
        c.proxy_ = i + 1;
        c.wasTrigger_ = c.isTrigger;
        c.parent_ = c.transform().parent();
    }

    void ResolvePending() {
        if (pending.empty()) return;
        std::vector<Handle> list;
        list.swap(pending);
        for (Handle h : list) {
            auto* c = ResolveAs<Collider>(h);
            if (c != nullptr && c->registered()) Associate(*c);
        }
    }

    void QueueSubtree(SceneObject& obj) {
        for (Collider* c : obj.GetComponentsInChildren<Collider>(true))
            if (c->registered()) pending.push_back(c->handle());
    }

    // ------------------------------------------------------------ building

    std::unique_ptr<btCollisionShape> MakeConvex(const ShapeDesc& d, const Vec3& s,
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
                float h = std::max(std::abs(d.height) * along - 2.0f * r, 0.0f);
                minHalf = r;
                if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
                if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
                return std::make_unique<btCapsuleShape>(r, h);
            }
            case ShapeDesc::Kind::Jar:
                break;
        }
        return nullptr;
    }

    // Adds the shapes of one collider to the compound, placed at local (relative to the proxy).
    void AddParts(Proxy& p, btCompoundShape& compound, const ShapeDesc& d, const Vec3& s,
                  const btTransform& local, int owner) {
        Vec3 as = glm::abs(s);
        btTransform at = local * btTransform(btQuaternion::getIdentity(), ToBt(d.center * s));
        if (d.kind != ShapeDesc::Kind::Jar) {
            float mh = 0;
            auto shape = MakeConvex(d, s, mh);
            compound.addChildShape(at, shape.get());
            p.parts.push_back(std::move(shape));
            p.partOwner.push_back(owner);
            p.minHalf = p.minHalf == 0 ? mh : std::min(p.minHalf, mh);
            return;
        }
        // The glass: a floor and staves, thicker than the glass and reaching below the floor.
        const float radial = 0.5f * (as.x + as.z);
        const float r = std::max(d.radius, 1e-3f) * radial;
        const float h = std::max(d.height, 1e-3f) * as.y;
        const float t = std::max(d.thickness, 1e-3f) * std::max(radial, as.y);
        const int n = std::max(d.staves, 6);
        p.glasses.push_back({at, r, h, t});
        auto add = [&](const btVector3& half, const btTransform& where) {
            auto box = std::make_unique<btBoxShape>(half);
            box->setMargin(std::min(0.02f, half.minAxis() * 0.5f));
            compound.addChildShape(at * where, box.get());
            p.parts.push_back(std::move(box));
            p.partOwner.push_back(owner);
        };
        add(btVector3(r + t, t * 0.5f, r + t),
            btTransform(btQuaternion::getIdentity(), btVector3(0, -t * 0.5f, 0)));
        const float halfWidth = (r + t) * std::tan(float(M_PI) / float(n)) * 1.1f;
        const float wallHalfHeight = 0.5f * (h + t);
        for (int i = 0; i < n; ++i) {
            float angle = 2.0f * float(M_PI) * float(i) / float(n);
            btQuaternion q(btVector3(0, 1, 0), angle);
            btVector3 c = btMatrix3x3(q) * btVector3(0, 0, r + t * 0.5f);
            c.setY(wallHalfHeight - t);
            add(btVector3(halfWidth, wallHalfHeight, t * 0.5f), btTransform(q, c));
        }
    }

    Transform* PlacingTransform(const Proxy& p) const {
        auto* o = ResolveAs<SceneObject>(p.object);
        return o ? &o->transform() : nullptr;
    }

    void Build(uint32_t i) {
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
        DestroyBullet(p);
        p.dirty = false;
        p.generation = ++nextGeneration;
        p.descs.clear();
        p.scales.clear();
        p.partOwner.clear();
        p.glasses.clear();
        p.minHalf = 0;
        p.layer = place->sceneObject().layer();
        if (p.kind != Kind::Trigger && p.kind != Kind::Static && body != nullptr)
            p.kind = body->isKinematic ? Kind::Kinematic : Kind::Dynamic;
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
            if (d.kind != ShapeDesc::Kind::Jar && d.center == Vec3(0.0f) &&
                &c->transform() == place) {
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
                btTransform local =
                    inv * ToBt(c->transform().position(), c->transform().rotation());
                c->child_ = int(k);
                AddParts(p, *compound, d, s, local, int(k));
            }
            p.shape = std::move(compound);
        }

        const bool isRigid = p.kind != Kind::Trigger;
        if (isRigid) {
            float mass = (p.kind == Kind::Dynamic && body) ? std::max(body->mass, 1e-4f) : 0.0f;
            btVector3 inertia(0, 0, 0);
            if (mass > 0) {
                if (p.colliders.empty())
                    inertia = btVector3(mass, mass, mass) * 0.1f;
                else
                    p.shape->calculateLocalInertia(mass, inertia);
            }
            p.motion = std::make_unique<btDefaultMotionState>(pose);
            btRigidBody::btRigidBodyConstructionInfo info(mass, p.motion.get(), p.shape.get(),
                                                          inertia);
            info.m_friction = kFriction;
            info.m_restitution = 0.0f;
            auto rb = std::make_unique<btRigidBody>(info);
            if (p.kind == Kind::Kinematic || (p.kind == Kind::Static && p.movingStatic)) {
                rb->setCollisionFlags(rb->getCollisionFlags() |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
                rb->setActivationState(DISABLE_DEACTIVATION);
            }
            if (p.kind == Kind::Dynamic) {
                rb->setSleepingThresholds(0.1f, 0.1f);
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
        p.obj->setUserIndex(int(i));
        // Keep the old placement for the velocity Bullet derives on the first kinematic step.
        if (wasInWorld && p.kind != Kind::Dynamic) p.obj->setInterpolationWorldTransform(oldPose);
        p.drag = p.angularDrag = -1.0f;  // force the body settings below
        if (auto* rb = p.rigid()) {
            world.addRigidBody(rb, int(GroupOf(p)), int(MaskOf(p)));
            if (p.kind == Kind::Dynamic && body) {
                ApplyBodySettings(p, *body);
                rb->setLinearVelocity(ToBt(body->velocity_ * LinearMask(body->constraints)));
                rb->setAngularVelocity(
                    ToBt(body->angularVelocity_ * AngularMask(body->constraints)));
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
    }

    static Vec3 LinearMask(RigidbodyConstraints c) {
        return {HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f};
    }
    static Vec3 AngularMask(RigidbodyConstraints c) {
        return {HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f};
    }

    void ApplyBodySettings(Proxy& p, Rigidbody& b) {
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
        if (p.constraints != b.constraints || !p.inWorld) {
            rb->setLinearFactor(ToBt(LinearMask(b.constraints)));
            rb->setAngularFactor(ToBt(AngularMask(b.constraints)));
            p.constraints = b.constraints;
        }
        bool wantCcd = b.collisionDetectionMode == CollisionDetectionMode::Continuous &&
                       !p.compound && !p.touchesMover && p.minHalf > 0;
        if (wantCcd != p.ccd) {
            rb->setCcdMotionThreshold(wantCcd ? p.minHalf : 0.0f);
            rb->setCcdSweptSphereRadius(wantCcd ? p.minHalf * 0.8f : 0.0f);
            p.ccd = wantCcd;
        }
    }

    // ------------------------------------------------------------ freezing to a carrier

    // The carrier at the root of a chain of frozen bodies.
    uint32_t RootCarrier(uint32_t idx1) const {
        for (int guard = 0; guard < 64 && idx1 != 0; ++guard) {
            const Proxy& p = proxies[idx1 - 1];
            if (!p.used) return 0;
            if (!p.settled) return idx1;
            idx1 = p.carrier;
        }
        return 0;
    }

    bool CarrierValid(const Proxy& p) const {
        if (p.carrier == 0 || p.carrier > proxies.size()) return false;
        const Proxy& c = proxies[p.carrier - 1];
        return c.used && c.inWorld && c.generation == p.carrierGeneration &&
               (c.kind == Kind::Kinematic || (c.kind == Kind::Static && c.movingStatic)) &&
               !c.settled;
    }

    Vec3 CarrierVelocityAt(const Proxy& carrier, const btVector3& at) const {
        const btRigidBody* rb = carrier.rigid();
        if (rb == nullptr) return Vec3(0.0f);
        btVector3 rel = at - rb->getWorldTransform().getOrigin();
        return FromBt(rb->getLinearVelocity() + rb->getAngularVelocity().cross(rel));
    }

    void Settle(uint32_t i, uint32_t carrier1) {
        Proxy& p = proxies[i];
        const Proxy& c = proxies[carrier1 - 1];
        p.settled = true;
        p.carrier = carrier1;
        p.carrierGeneration = c.generation;
        p.relToCarrier = c.obj->getWorldTransform().inverse() * p.obj->getWorldTransform();
        if (auto* b = ResolveAs<Rigidbody>(p.body)) {
            b->settled_ = true;
            b->velocity_ = CarrierVelocityAt(c, p.obj->getWorldTransform().getOrigin());
        }
        p.dirty = true;
        Build(i);
    }

    void Thaw(uint32_t i) {
        Proxy& p = proxies[i];
        Vec3 v(0.0f);
        if (CarrierValid(p))
            v = CarrierVelocityAt(proxies[p.carrier - 1], p.obj->getWorldTransform().getOrigin());
        p.settled = false;
        p.carrier = 0;
        p.calmSteps = 0;
        if (auto* b = ResolveAs<Rigidbody>(p.body)) {
            b->settled_ = false;
            if (!b->velocityDirty_) {
                b->velocity_ = v;
                b->angularVelocity_ = Vec3(0.0f);
            }
        }
        p.dirty = true;
    }

    // ------------------------------------------------------------ carried worlds

    static bool IsMover(const Proxy& p) {
        return p.kind == Kind::Kinematic || (p.kind == Kind::Static && p.movingStatic);
    }

    // Where a point of the carrier's frame lies against its first glass: inside the inner
    // cylinder, or far enough out to leave.
    enum class Place { Inside, Near, Out };
    static Place Locate(const Proxy& carrier, const btVector3& local) {
        const Proxy::Glass& g = carrier.glasses.front();
        const btVector3 q = g.at.invXform(local);
        const float radial = std::hypot(q.x(), q.z());
        if (radial < g.radius && q.y() >= 0.0f && q.y() <= g.height) return Place::Inside;
        const float margin = 0.5f * g.radius;
        if (radial > g.radius + g.wall || q.y() < -g.wall - margin || q.y() > g.height + margin)
            return Place::Out;
        return Place::Near;
    }

    btVector3 CellGravity(const Proxy& p, const CarriedWorld& c) const {
        auto* b = ResolveAs<Rigidbody>(p.body);
        return (b && b->useGravity) ? c.gravity : btVector3(0, 0, 0);
    }

    void MoveIn(uint32_t i, size_t k) {
        Proxy& p = proxies[i];
        CarriedWorld& c = *cells[k];
        btRigidBody* rb = p.rigid();
        world.removeRigidBody(rb);
        const btMatrix3x3 toLocal = c.pose.getBasis().transpose();
        const btTransform local = c.pose.inverseTimes(rb->getWorldTransform());
        const btVector3 v = toLocal * (rb->getLinearVelocity() - c.velocity);
        const btVector3 w = toLocal * rb->getAngularVelocity();
        rb->setWorldTransform(local);
        rb->setInterpolationWorldTransform(local);
        p.motion->setWorldTransform(local);
        c.world.addRigidBody(rb, int(GroupOf(p)), int(MaskOf(p)));
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
        rb->setGravity(CellGravity(p, c));
        rb->activate(true);
        p.cell = uint32_t(k) + 1;
        p.calmSteps = 0;
        c.members.push_back(i);
    }

    // Static in the jar's frame: costs nothing until something thaws it.
    void FreezeInCell(uint32_t i) {
        Proxy& p = proxies[i];
        CarriedWorld& c = *cells[p.cell - 1];
        btRigidBody* rb = p.rigid();
        c.world.removeRigidBody(rb);
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setMassProps(0, btVector3(0, 0, 0));
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        c.world.addRigidBody(rb, int(GroupOf(p)), int(MaskOf(p)));
        p.frozenInCell = true;
        if (!c.hasFrozen) {
            c.hasFrozen = true;
            c.frozenGravity = c.gravity;
        }
        if (auto* b = ResolveAs<Rigidbody>(p.body)) b->settled_ = true;
    }

    void ThawInCell(uint32_t i) {
        Proxy& p = proxies[i];
        if (!p.frozenInCell) return;
        CarriedWorld& c = *cells[p.cell - 1];
        btRigidBody* rb = p.rigid();
        auto* b = ResolveAs<Rigidbody>(p.body);
        const float mass = b ? std::max(b->mass, 1e-4f) : 1.0f;
        btVector3 inertia(mass, mass, mass);
        if (!p.colliders.empty()) p.shape->calculateLocalInertia(mass, inertia);
        c.world.removeRigidBody(rb);
        rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
        rb->setMassProps(mass, inertia);
        rb->updateInertiaTensor();
        c.world.addRigidBody(rb, int(GroupOf(p)), int(MaskOf(p)));
        rb->setGravity(CellGravity(p, c));
        rb->activate(true);
        p.frozenInCell = false;
        p.calmSteps = 0;
        if (b) b->settled_ = false;
    }

    // Back into the main world, placed and moving as it is seen from outside.
    void MoveOut(uint32_t i) {
        Proxy& p = proxies[i];
        CarriedWorld& c = *cells[p.cell - 1];
        ThawInCell(i);
        btRigidBody* rb = p.rigid();
        c.world.removeRigidBody(rb);
        std::erase(c.members, i);
        p.cell = 0;
        const btTransform t = c.pose * rb->getWorldTransform();
        const btVector3 v = c.pose.getBasis() * rb->getLinearVelocity() + c.velocity;
        const btVector3 w = c.pose.getBasis() * rb->getAngularVelocity();
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
        p.motion->setWorldTransform(t);
        world.addRigidBody(rb, int(GroupOf(p)), int(MaskOf(p)));
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
        auto* b = ResolveAs<Rigidbody>(p.body);
        rb->setGravity((b && b->useGravity) ? ToBt(settings.gravity) : btVector3(0, 0, 0));
        rb->activate(true);
        world.updateSingleAabb(rb);
    }

    void Dissolve(size_t k) {
        while (!cells[k]->members.empty()) MoveOut(cells[k]->members.back());
        cells[k].reset();
    }

    bool CellCarrierValid(const CarriedWorld& c) const {
        if (c.carrier == 0 || c.carrier > proxies.size()) return false;
        const Proxy& p = proxies[c.carrier - 1];
        return p.used && p.inWorld && p.generation == c.carrierGeneration && IsMover(p) &&
               !p.glasses.empty() && p.rigid() != nullptr;
    }

    void OpenCell(uint32_t carrier) {
        size_t k = 0;
        while (k < cells.size() && cells[k]) ++k;
        if (k == cells.size()) cells.emplace_back();
        cells[k] = std::make_unique<CarriedWorld>();
        CarriedWorld& c = *cells[k];
        const Proxy& p = proxies[carrier];
        c.world.getPairCache()->setOverlapFilterCallback(&filter);
        c.world.setForceUpdateAllAabbs(false);
        c.world.setGravity(btVector3(0, 0, 0));
        c.glass.setCollisionShape(p.shape.get());
        c.glass.setFriction(kFriction);
        c.glass.setUserIndex(int(carrier));
        c.world.addCollisionObject(&c.glass, int(GroupOf(p)), int(MaskOf(p)));
        c.carrier = carrier + 1;
        c.carrierGeneration = p.generation;
        c.pose = c.target = p.obj->getWorldTransform();
        c.velocity = p.rigid()->getLinearVelocity();
    }

    // Before the step: jars that move get a world of their own, bodies enter and leave them, and
    // each learns where its jar goes this step and what its contents feel.
    void UpdateCells(float dt) {
        for (size_t k = 0; k < cells.size(); ++k)
            if (cells[k] && !CellCarrierValid(*cells[k])) Dissolve(k);
        for (uint32_t i = 0; i < proxies.size(); ++i) {
            const Proxy& p = proxies[i];
            if (!p.used || !p.inWorld || p.glasses.empty() || !IsMover(p) || !p.rigid()) continue;
            bool has = false;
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
                if (Locate(carrier, proxies[i].rigid()->getWorldTransform().getOrigin()) ==
                    Place::Out)
                    MoveOut(i);
            }
            btTransform next;
            carrier.motion->getWorldTransform(next);
            const btVector3 velocity = (next.getOrigin() - c.pose.getOrigin()) / dt;
            const btVector3 accel = (velocity - c.velocity) / dt;
            c.target = next;
            c.velocity = velocity;
            btVector3 shake = accel * kCarriedShare;
            const float maxShake = kCarriedMaxFelt * glm::length(settings.gravity);
            if (shake.length() > maxShake) shake *= maxShake / shake.length();
            const btVector3 felt = ToBt(settings.gravity) - shake;
            c.gravity = next.getBasis().transpose() * felt;
            const float g = glm::length(settings.gravity);
            const bool turned = c.gravity.dot(c.frozenGravity) <
                                kCarriedThawCos * c.gravity.length() * c.frozenGravity.length();
            if (c.hasFrozen && (turned || c.gravity.length() < kCarriedThawWeight * g)) {
                c.hasFrozen = false;
                for (size_t m = c.members.size(); m-- > 0;) ThawInCell(c.members[m]);
            }
            for (uint32_t i : c.members)
                if (!proxies[i].frozenInCell)
                    proxies[i].rigid()->setGravity(CellGravity(proxies[i], c));
            // Newcomers: dynamic bodies of the main world whose centre is inside the glass.
            for (uint32_t i = 0; i < proxies.size(); ++i) {
                Proxy& p = proxies[i];
                if (!p.used || !p.inWorld || p.cell != 0 || p.kind != Kind::Dynamic || p.settled ||
                    !p.rigid())
                    continue;
                const btVector3 local = c.pose.invXform(p.rigid()->getWorldTransform().getOrigin());
                if (Locate(carrier, local) == Place::Inside) MoveIn(i, k);
            }
        }
    }

    // ------------------------------------------------------------ the step

    void PushPlacements() {
        // Carriers first, so that bodies frozen to them follow this step's placement.
        for (int pass = 0; pass < 2; ++pass)
            for (uint32_t i = 0; i < proxies.size(); ++i)
                if (proxies[i].used && proxies[i].settled == (pass == 1)) PushOne(i);
    }

    bool Touched(const Rigidbody& b) const {
        return b.velocityDirty_ || b.wakeRequested_ || b.hasMovePosition_ || b.hasMoveRotation_ ||
               b.force_ != Vec3(0.0f) || b.deltaV_ != Vec3(0.0f) || b.torque_ != Vec3(0.0f) ||
               b.deltaW_ != Vec3(0.0f) || b.torqueImpulse_ != Vec3(0.0f);
    }

    void PushOne(uint32_t i) {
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
                pending.push_back(c->handle());
                continue;
            }
            if (k < p.descs.size() &&
                (!(c->Describe() == p.descs[k]) || c->transform().lossyScale() != p.scales[k]))
                p.dirty = true;
        }
        auto* body = ResolveAs<Rigidbody>(p.body);
        if (place->sceneObject().layer() != p.layer) p.dirty = true;
        if (body && p.kind != Kind::Trigger && p.kind != Kind::Static &&
            (body->isKinematic != p.isKinematic || body->mass != p.mass))
            p.dirty = true;
        if (p.settled) {
            const Vec3 pos = place->position();
            const Quat rot = place->rotation();
            if (p.dirty || !SamePose(pos, rot, p.pos, p.rot) || (body && Touched(*body)) ||
                !CarrierValid(p) || (body && (!body->freezeWhenSettled || body->isKinematic)))
                Thaw(i);
        }
        if (p.dirty) {
            Build(i);
            if (!proxies[i].used || !proxies[i].obj) return;
        }
        const Vec3 pos = place->position();
        const Quat rot = place->rotation();
        const bool moved = !SamePose(pos, rot, p.pos, p.rot);
        btRigidBody* rb = p.rigid();
        if (p.settled) {
            btTransform t = CarrierTarget(proxies[p.carrier - 1]) * p.relToCarrier;
            p.motion->setWorldTransform(t);
            place->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
            p.pos = place->position();
            p.rot = place->rotation();
            return;
        }
        if (p.cell != 0 && body) {
            PushCarried(i, *place, *body);
            return;
        }
        switch (p.kind) {
            case Kind::Dynamic: {
                if (!body) break;
                if (body->hasMovePosition_ || body->hasMoveRotation_) {
                    place->SetPositionAndRotation(
                        body->hasMovePosition_ ? body->movePosition_ : pos,
                        body->hasMoveRotation_ ? body->moveRotation_ : rot);
                    body->hasMovePosition_ = body->hasMoveRotation_ = false;
                }
                const Vec3 np = place->position();
                const Quat nq = place->rotation();
                if (!SamePose(np, nq, p.pos, p.rot)) {
                    // Moved by code (or with a moving parent): teleport, and wake it. No swept
                    // test this step: Bullet's sweep would stop it against its old neighbours.
                    btTransform t = ToBt(np, nq);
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
                if (moved) WakeAround(p);
                if (body && (body->hasMovePosition_ || body->hasMoveRotation_)) {
                    place->SetPositionAndRotation(
                        body->hasMovePosition_ ? body->movePosition_ : pos,
                        body->hasMoveRotation_ ? body->moveRotation_ : rot);
                    body->hasMovePosition_ = body->hasMoveRotation_ = false;
                }
                if (body) {
                    body->force_ = body->torque_ = body->deltaV_ = body->deltaW_ =
                        body->torqueImpulse_ = Vec3(0.0f);
                    body->velocityDirty_ = body->wakeRequested_ = false;
                }
                p.pos = place->position();
                p.rot = place->rotation();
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
                p.obj->setWorldTransform(ToBt(pos, rot));
                world.updateSingleAabb(p.obj.get());
                break;
            }
        }
    }

    // A body carried in a jar's world: code that moved it or touched it is taken in the jar's
    // frame.
    void PushCarried(uint32_t i, Transform& place, Rigidbody& body) {
        Proxy& p = proxies[i];
        CarriedWorld& c = *cells[p.cell - 1];
        const Proxy& carrier = proxies[c.carrier - 1];
        btRigidBody* rb = p.rigid();
        if (body.hasMovePosition_ || body.hasMoveRotation_) {
            place.SetPositionAndRotation(body.hasMovePosition_ ? body.movePosition_ : p.pos,
                                         body.hasMoveRotation_ ? body.moveRotation_ : p.rot);
            body.hasMovePosition_ = body.hasMoveRotation_ = false;
        }
        const Vec3 np = place.position();
        const Quat nq = place.rotation();
        if (!SamePose(np, nq, p.pos, p.rot)) {
            // Below the jar it moves with it: only a change of its place in the jar counts.
            const Transform* jar = PlacingTransform(carrier);
            const bool child = jar != nullptr && place.IsChildOf(*jar);
            const btTransform frame = child ? ToBt(jar->position(), jar->rotation()) : c.pose;
            const btTransform local = frame.inverseTimes(ToBt(np, nq));
            const btTransform& was = rb->getWorldTransform();
            const bool same = child && local.getOrigin().distance2(was.getOrigin()) < 1e-8f &&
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
        if (Touched(body)) ThawInCell(i);
        const btMatrix3x3 toLocal = c.pose.getBasis().transpose();
        ApplyForces(p, body, &toLocal, c.velocity);
    }

    btTransform CarrierTarget(const Proxy& c) const {
        btTransform t;
        c.motion->getWorldTransform(t);
        return t;
    }

    // World-space requests of code; a carried body takes them into its jar's frame (toLocal, and
    // the jar's velocity taken off velocities that are set).
    void ApplyForces(Proxy& p, Rigidbody& b, const btMatrix3x3* toLocal = nullptr,
                     const btVector3& frameVelocity = btVector3(0, 0, 0)) {
        btRigidBody* rb = p.rigid();
        ApplyBodySettings(p, b);
        auto dir = [toLocal](const Vec3& v) { return toLocal ? *toLocal * ToBt(v) : ToBt(v); };
        const Vec3 lin = LinearMask(b.constraints);
        const Vec3 ang = AngularMask(b.constraints);
        bool wake = b.wakeRequested_;
        if (b.velocityDirty_) {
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
        p.preVelocity = FromBt(rb->getLinearVelocity());
    }

    void PullDynamic() {
        for (auto& p : proxies) {
            if (!p.used || !p.inWorld || p.kind != Kind::Dynamic || p.settled) continue;
            btRigidBody* rb = p.rigid();
            auto* body = ResolveAs<Rigidbody>(p.body);
            Transform* place = PlacingTransform(p);
            if (!rb || !body || !place) continue;
            const CarriedWorld* c = p.cell != 0 ? cells[p.cell - 1].get() : nullptr;
            const btTransform t = c ? c->target * rb->getWorldTransform() : rb->getWorldTransform();

            place->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
            p.pos = place->position();
            p.rot = place->rotation();
            if (!body->velocityDirty_) {
                const btMatrix3x3 basis = c ? c->target.getBasis() : btMatrix3x3::getIdentity();
                body->velocity_ = FromBt(basis * rb->getLinearVelocity() +
                                         (c ? c->velocity : btVector3(0, 0, 0)));
                body->angularVelocity_ = FromBt(basis * rb->getAngularVelocity());
            }
            body->sleeping_ = !p.frozenInCell && !rb->isActive();
        }
        for (auto& c : cells)
            if (c) c->pose = c->target;
        for (auto& p : proxies) {
            if (!p.used || !p.settled) continue;
            if (auto* body = ResolveAs<Rigidbody>(p.body); body && CarrierValid(p)) {
                body->velocity_ = CarrierVelocityAt(proxies[p.carrier - 1],
                                                    p.obj->getWorldTransform().getOrigin());
                body->sleeping_ = false;
            }
        }
    }

    uint32_t SerialOf(const Proxy& p, int pointIndex) const {
        if (p.colliders.empty()) return 0;
        int owner = 0;
        if (p.partOwner.size() > 1 && pointIndex >= 0 && size_t(pointIndex) < p.partOwner.size())
            owner = p.partOwner[pointIndex];
        auto* c = ResolveAs<Collider>(p.colliders[std::min<size_t>(owner, p.colliders.size() - 1)]);
        return c ? c->serial_ : 0;
    }

    // The velocity a body had going into the step (what the impact was made with).
    Vec3 VelocityBefore(const Proxy& p) const {
        if (p.kind == Kind::Dynamic && !p.settled) return p.preVelocity;
        if (const btRigidBody* rb = p.rigid()) return FromBt(rb->getLinearVelocity());
        return Vec3(0.0f);
    }

    void ScanContacts() {
        std::vector<uint64_t> nowTrig;
        std::unordered_map<uint64_t, std::pair<uint32_t, ContactInfo>> nowSolid;  // a-serial, info
        std::vector<uint32_t> thaw;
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
                if (i0 < 0 || i1 < 0 || size_t(i0) >= proxies.size() ||
                    size_t(i1) >= proxies.size())
                    continue;
                Proxy& p0 = proxies[i0];
                Proxy& p1 = proxies[i1];
                if (p0.kind == Kind::Trigger || p1.kind == Kind::Trigger) {
                    for (int k = 0; k < pts; ++k) {
                        const btManifoldPoint& pt = man->getContactPoint(k);
                        uint32_t s0 = SerialOf(p0, pt.m_index0), s1 = SerialOf(p1, pt.m_index1);
                        if (s0 == 0 || s1 == 0) continue;
                        uint64_t key = PairKey(s0, s1);
                        bool was =
                            std::binary_search(triggerPairs.begin(), triggerPairs.end(), key);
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
                    Vec3 normal =
                        FromBt(frame.getBasis() * pt.m_normalWorldOnB) * sign;  // towards A
                    Vec3 at = FromBt(frame * (aSerial == s0 ? pt.getPositionWorldOnA()
                                                            : pt.getPositionWorldOnB()));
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
                            Vec3 vs =
                                CarrierValid(self)
                                    ? CarrierVelocityAt(proxies[self.carrier - 1],
                                                        self.obj->getWorldTransform().getOrigin())
                                    : Vec3(0.0f);
                            float approach = glm::dot(other.preVelocity - vs, towardsSelf);
                            if (approach > kThawSpeed)
                                thaw.push_back(uint32_t(side == 0 ? i0 : i1));
                        }
                        continue;
                    }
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
        std::vector<uint64_t> diff;
        std::set_difference(nowTrig.begin(), nowTrig.end(), triggerPairs.begin(),
                            triggerPairs.end(), std::back_inserter(diff));
        for (uint64_t k : diff)
            events.push_back({EventType::TriggerEnter, uint32_t(k >> 32), uint32_t(k), {}});
        diff.clear();
        std::set_difference(triggerPairs.begin(), triggerPairs.end(), nowTrig.begin(),
                            nowTrig.end(), std::back_inserter(diff));
        for (uint64_t k : diff)
            events.push_back({EventType::TriggerExit, uint32_t(k >> 32), uint32_t(k), {}});
        triggerPairs.swap(nowTrig);

        // Solid contacts: enter on penetration, exit after a few steps without points.
        std::vector<uint64_t> ended;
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
        std::vector<uint64_t> newKeys;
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

    void UpdateSettling() {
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
                if (p.calmSteps >= kCarriedSettleSteps) FreezeInCell(i);
                continue;
            }
            const Proxy& c = proxies[p.support - 1];
            btRigidBody* rb = p.rigid();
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

    void RebuildDirty() {
        ResolvePending();
        for (uint32_t i = 0; i < proxies.size(); ++i)
            if (proxies[i].used && proxies[i].dirty) Build(i);
    }

    void Step(float dt) {
        lastDt = dt;
        RebuildDirty();
        PushPlacements();
        RebuildDirty();
        for (auto& p : proxies) {
            p.touchesMover = false;
            p.support = 0;
        }
        UpdateCells(dt);
        world.stepSimulation(dt, 0, dt);
        for (auto& c : cells)
            if (c) c->world.stepSimulation(dt, 0, dt);
        PullDynamic();
        ScanContacts();
        UpdateSettling();
        Dispatch();
    }

    // ------------------------------------------------------------ delivery

    Collider* LiveCollider(uint32_t serial) const {
        auto it = bySerial.find(serial);
        if (it == bySerial.end()) return nullptr;
        auto* c = ResolveAs<Collider>(it->second);
        return (c && c->serial_ == serial) ? c : nullptr;
    }

    void Deliver(EventType type, uint32_t selfSerial, uint32_t otherSerial, const ContactInfo& info,
                 bool flip) {
        Collider* self = LiveCollider(selfSerial);
        Collider* other = LiveCollider(otherSerial);
        if (!self || !other) return;
        std::vector<Handle> targets{self->sceneObject().handle()};
        if (Rigidbody* b = BodyOfCollider(*self); b && &b->sceneObject() != &self->sceneObject())
            targets.push_back(b->sceneObject().handle());
        Collision col;
        if (type == EventType::CollisionEnter || type == EventType::CollisionExit) {
            col.collider = other;
            col.rigidbody = BodyOfCollider(*other);
            col.contacts = info.points;
            const float s = flip ? -1.0f : 1.0f;
            for (auto& c : col.contacts) c.normal *= s;
            if (!col.contacts.empty()) col.normal = col.contacts.front().normal;
            col.impulse = info.impulse * s;
            col.relativeVelocity = info.relativeVelocity * s;
        }
        for (Handle target : targets) {
            auto* obj = ResolveAs<SceneObject>(target);
            if (!obj || !obj->ActiveInHierarchy()) continue;
            std::vector<Handle> comps;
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

    void Dispatch() {
        if (events.empty()) return;
        std::vector<Event> list;
        list.swap(events);
        dispatching = true;
        for (const Event& e : list) {
            Deliver(e.type, e.a, e.b, e.info, false);
            Deliver(e.type, e.b, e.a, e.info, true);
        }
        dispatching = false;
    }

    Rigidbody* BodyOfCollider(const Collider& c) const {
        if (c.proxy_ == 0 || c.proxy_ > proxies.size()) return nullptr;
        const Proxy& p = proxies[c.proxy_ - 1];
        return p.used ? ResolveAs<Rigidbody>(p.body) : nullptr;
    }

    // Pairs of a collider that leaves: no exit call, and a fresh enter when it comes back.
    void ForgetSerial(uint32_t s) {
        std::erase_if(triggerPairs,
                      [s](uint64_t k) { return uint32_t(k >> 32) == s || uint32_t(k) == s; });
        std::erase_if(solidPairs, [s](const auto& kv) {
            return uint32_t(kv.first >> 32) == s || uint32_t(kv.first) == s;
        });
        bySerial.erase(s);
    }
};

// ---------------------------------------------------------------- public

PhysicsWorld::PhysicsWorld(Engine& e) : Service(e), impl_(std::make_unique<Impl>(e)) {}
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const {
    return impl_->settings;
}

void PhysicsWorld::SetSettings(const PhysicsSettings& s) {
    impl_->settings = s;
    impl_->world.setGravity(ToBt(s.gravity));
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
    for (auto& p : impl_->proxies) n += (p.used && (p.settled || p.frozenInCell)) ? 1 : 0;
    return n;
}

int PhysicsWorld::ProxyCount() const {
    int n = 0;
    for (auto& p : impl_->proxies) n += p.used ? 1 : 0;
    return n;
}

void PhysicsWorld::Register(Collider& c) {
    if (c.serial_ != 0) return;
    c.serial_ = ++impl_->nextSerial;
    if (c.serial_ == 0) c.serial_ = ++impl_->nextSerial;
    impl_->bySerial[c.serial_] = c.handle();
    impl_->pending.push_back(c.handle());
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.serial_ == 0) return;
    impl_->ForgetSerial(c.serial_);
    c.serial_ = 0;
    impl_->DetachCollider(c);
}

void PhysicsWorld::Register(Rigidbody& b) {
    if (b.registered_) return;
    b.registered_ = true;
    // A body without colliders still moves.
    const uint64_t key = HandleKey(b.handle());
    if (!impl_->byKey.count(key)) {
        uint32_t i = impl_->NewProxy(key);
        impl_->proxies[i].kind = b.isKinematic ? Kind::Kinematic : Kind::Dynamic;
        impl_->proxies[i].body = b.handle();
        impl_->proxies[i].object = b.sceneObject().handle();
    }
    impl_->QueueSubtree(b.sceneObject());
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    if (!b.registered_) return;
    b.registered_ = false;
    b.settled_ = false;
    auto it = impl_->byKey.find(HandleKey(b.handle()));
    std::vector<Handle> members;
    if (it != impl_->byKey.end()) {
        uint32_t i = it->second - 1;
        members = impl_->proxies[i].colliders;
        impl_->FreeProxy(i, true);
    }
    b.proxy_ = 0;
    // Its colliders (and triggers below it) fall to a parent body or become static.
    for (Handle h : members) impl_->pending.push_back(h);
    if (b.sceneObject().IsAlive()) impl_->QueueSubtree(b.sceneObject());
}

void PhysicsWorld::OnFixedStep(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::OnObjectDestroyed(SceneObject& obj) {
    for (auto& c : obj.components())
        if (auto* col = dynamic_cast<Collider*>(c.get())) Unregister(*col);
    for (auto& c : obj.components())
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) Unregister(*rb);
}

void PhysicsWorld::OnLayerChanged(SceneObject& obj) {
    for (auto& p : impl_->proxies)
        if (p.used && p.object == obj.handle()) p.dirty = true;
}

void PhysicsWorld::OnActiveChanged(SceneObject& obj) {
    // Bodies and colliders below may now belong elsewhere.
    if (obj.ActiveInHierarchy()) impl_->QueueSubtree(obj);
}

// ---------------------------------------------------------------- queries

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
