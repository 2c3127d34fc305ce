#pragma once
// Private to the physics module: the world's proxies (one Bullet object per body, trigger or static
// collider), the worlds that moving jars carry their contents in, and the implementation of
// PhysicsWorld, split over PhysicsWorld.cpp (proxies and the step), ProxyBuild.cpp (shapes and
// bodies), PhysicsCarrying.cpp (freezing to carriers, carried worlds), PhysicsContacts.cpp
// (contacts and their delivery) and PhysicsQueries.cpp.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace physics_detail {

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

inline uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}
inline uint64_t HandleKey(Handle h) {
    return (uint64_t(h.index) << 32) | h.generation;
}

template <class T>
inline T* ResolveAs(Handle h) {
    return dynamic_cast<T*>(detail::Resolve(h));
}

inline bool SamePose(const Vec3& a, const Quat& qa, const Vec3& b, const Quat& qb) {
    return a == b && qa == qb;
}

// Linear damping per step giving v' = v / (1 + drag * dt), the usual game-engine drag.
inline float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float keep = std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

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
    btTransform relToCarrier = btTransform::getIdentity();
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
    btTransform pose = btTransform::getIdentity();    // the frame the members' placements are in
    btTransform target = btTransform::getIdentity();  // the frame at the end of the coming step
    btVector3 velocity{0, 0, 0};
    btVector3 gravity{0, 0, 0};  // felt by the members, in the frame
    btVector3 frozenGravity{0, 0, 0};
    bool hasFrozen = false;
    std::vector<uint32_t> members;
    ~CarriedWorld() { world.removeCollisionObject(&glass); }
};

}  // namespace physics_detail

using namespace physics_detail;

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
    std::unordered_map<uint64_t, uint32_t> byKey;  // owner handle -> proxy index + 1
    // Live collider serials, sorted. Serials only grow, so a new one goes at the end: a collider
    // enabled again (a pooled object coming back) costs no allocation once the list has grown.
    struct SerialIndex {
        std::vector<std::pair<uint32_t, Handle>> entries;
        auto LowerBound(uint32_t s) const {
            return std::lower_bound(entries.begin(), entries.end(), s,
                                    [](const auto& e, uint32_t v) { return e.first < v; });
        }
        void Add(uint32_t s, Handle h) {
            if (entries.empty() || entries.back().first < s) {
                entries.emplace_back(s, h);
                return;
            }
            auto it = LowerBound(s);
            if (it != entries.end() && it->first == s) {
                entries[size_t(it - entries.begin())].second = h;
            } else {
                entries.insert(it, {s, h});
            }
        }
        const Handle* Find(uint32_t s) const {
            auto it = LowerBound(s);
            return it != entries.end() && it->first == s ? &it->second : nullptr;
        }
        void Erase(uint32_t s) {
            auto it = LowerBound(s);
            if (it != entries.end() && it->first == s) entries.erase(it);
        }
    };
    SerialIndex bySerial;
    std::vector<Collider*> subtreeScratch;  // QueueSubtree's list
    std::vector<Handle> pending;            // colliders to (re)associate
    std::vector<Handle> resolving;          // the pending list being resolved
    uint32_t nextSerial = 0;
    uint32_t nextGeneration = 0;
    uint64_t builds = 0;  // proxies (re)built, for tests
    float lastDt = 0.02f;

    std::vector<uint64_t> triggerPairs;  // sorted
    // ScanContacts' working lists, kept so that a step with overlaps allocates nothing.
    std::vector<uint64_t> scanTriggers;
    std::vector<uint64_t> scanKeys;
    std::vector<uint32_t> scanThaw;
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
    std::vector<Event> dispatchList;        // the events being delivered
    std::vector<Handle> deliverComponents;  // the components of one side, while delivering
    Collision deliverCollision;             // handed to the collision handlers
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

    uint32_t NewProxy(uint64_t key);

    void RemoveFromWorld(Proxy& p);

    void DestroyBullet(Proxy& p);

    void FreeProxy(uint32_t i, bool wakeAround);

    // Bullet never wakes a sleeping body whose support was removed or teleported: do it here.
    void WakeAround(Proxy& p);

    // ------------------------------------------------------------ association

    Rigidbody* FindBody(const Collider& c) const;

    void DetachCollider(Collider& c);

    void Associate(Collider& c);

    void ResolvePending();

    void QueueSubtree(SceneObject& obj);

    // ------------------------------------------------------------ building

    std::unique_ptr<btCollisionShape> MakeConvex(const ShapeDesc& d, const Vec3& s, float& minHalf);

    // Adds the shapes of one collider to the compound, placed at local (relative to the proxy).
    void AddParts(Proxy& p, btCompoundShape& compound, const ShapeDesc& d, const Vec3& s,
                  const btTransform& local, int owner);

    Transform* PlacingTransform(const Proxy& p) const;

    void Build(uint32_t i);

    static Vec3 LinearMask(RigidbodyConstraints c);
    static Vec3 AngularMask(RigidbodyConstraints c);

    void ApplyBodySettings(Proxy& p, Rigidbody& b);

    // ------------------------------------------------------------ freezing to a carrier

    // The carrier at the root of a chain of frozen bodies.
    uint32_t RootCarrier(uint32_t idx1) const;

    bool CarrierValid(const Proxy& p) const;

    Vec3 CarrierVelocityAt(const Proxy& carrier, const btVector3& at) const;

    void Settle(uint32_t i, uint32_t carrier1);

    void Thaw(uint32_t i);

    // ------------------------------------------------------------ carried worlds

    static bool IsMover(const Proxy& p) {
        return p.kind == Kind::Kinematic || (p.kind == Kind::Static && p.movingStatic);
    }

    // Where a point of the carrier's frame lies against its first glass: inside the inner
    // cylinder, or far enough out to leave.
    enum class Place { Inside, Near, Out };
    static Place Locate(const Proxy& carrier, const btVector3& local);

    btVector3 CellGravity(const Proxy& p, const CarriedWorld& c) const;

    // The velocity of the frame a carried body's own velocity is taken against outside.
    btVector3 FrameVelocity(const Proxy& p, const CarriedWorld& c) const;

    void MoveIn(uint32_t i, size_t k);

    // Static in the jar's frame: costs nothing until something thaws it.
    void FreezeInCell(uint32_t i);

    void ThawInCell(uint32_t i);

    // Back into the main world, placed and moving as it is seen from outside.
    void MoveOut(uint32_t i);

    void Dissolve(size_t k);

    bool CellCarrierValid(const CarriedWorld& c) const;

    void OpenCell(uint32_t carrier);

    // Before the step: jars that move get a world of their own, bodies enter and leave them, and
    // each learns where its jar goes this step and what its contents feel.
    void UpdateCells(float dt);

    // ------------------------------------------------------------ the step

    void PushPlacements();

    bool Touched(const Rigidbody& b) const;

    void PushOne(uint32_t i);

    // A body carried in a jar's world: code that moved it or touched it is taken in the jar's
    // frame.
    void PushCarried(uint32_t i, Transform& place, Rigidbody& body);

    btTransform CarrierTarget(const Proxy& c) const;

    // World-space requests of code; a carried body takes them into its jar's frame (toLocal, and
    // the jar's velocity taken off velocities that are set).
    void ApplyForces(Proxy& p, Rigidbody& b, const btMatrix3x3* toLocal = nullptr,
                     const btVector3& frameVelocity = btVector3(0, 0, 0));

    void PullDynamic();

    uint32_t SerialOf(const Proxy& p, int pointIndex) const;

    // The velocity a body had going into the step (what the impact was made with).
    Vec3 VelocityBefore(const Proxy& p) const;

    void ScanContacts();

    void UpdateSettling();

    void RebuildDirty();

    void Step(float dt);

    // ------------------------------------------------------------ delivery

    Collider* LiveCollider(uint32_t serial) const;

    void Deliver(EventType type, uint32_t selfSerial, uint32_t otherSerial, const ContactInfo& info,
                 bool flip);

    void Dispatch();

    Rigidbody* BodyOfCollider(const Collider& c) const;

    // Pairs of a collider that leaves: no exit call, and a fresh enter when it comes back.
    void ForgetSerial(uint32_t s);
};

}  // namespace engine
