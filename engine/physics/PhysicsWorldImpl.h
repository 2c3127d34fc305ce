#pragma once
// Private to the physics module: the world's proxies (one Bullet object per body, trigger or static
// collider), the worlds that moving jars carry their contents in, and the implementation of
// PhysicsWorld, split over PhysicsWorld.cpp (proxies and the step), ProxyBuild.cpp (shapes and
// bodies), PhysicsCarrying.cpp (freezing to carriers, carried worlds), PhysicsContacts.cpp
// (contacts and their delivery) and PhysicsQueries.cpp.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FlatIndex.h"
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
// touching the glass or a frozen body that is this calm for this long is frozen (what lands on it
// later rests on it). Coins land spinning and keep rocking on the pile at a few millimetres a
// step for a second or more, each awake with a score of neighbours: this stills them as soon as
// the rocking is too small to see (under 7 mm a step, a coin's rim under 6 mm).
constexpr float kCarriedSettleSpeed = 0.35f;  // m/s in the jar's frame
constexpr float kCarriedSettleSpin = 2.5f;    // rad/s
constexpr int kCarriedSettleSteps = 10;
// One pressed into the floor by a hard landing, its centre below the floor's top, is given this
// long to be let out first (one wedged in the corner by the wall never is).
constexpr int kCarriedSinkSteps = 20;
// Frozen contents thaw when what they feel as gravity turns by more than this (they would slide:
// friction 0.6 holds a coin up to 31 degrees; steering sways it by about 10, the hardest swerve
// felt through kCarriedMaxFelt by 27, so only a turn of the jar itself thaws a pile) or falls
// below a share of real gravity (they would float).
const float kCarriedThawCos = std::cos(30.0f * math::kDeg2Rad);
constexpr float kCarriedThawWeight = 0.25f;
// Motion in a step (m) from which a body in a jar's world gets the swept test: less than a glass's
// walls are thick (0.08 unscaled), so a body that could pass through one is still swept.
constexpr float kCarriedSweepMotion = 0.05f;
// Bullet multiplies the two sides' friction: this gives two colliders the usual 0.6 between them.
const float kFriction = std::sqrt(0.6f);

inline uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}
inline uint64_t HandleKey(Handle h) {
    return (uint64_t(h.index) << 32) | h.generation;
}

// Every handle the module keeps was taken from an object of the type it is resolved as, and a
// live handle names that same object: the cast needs no check, as for Ref.
template <class T>
inline T* ResolveAs(Handle h) {
    return static_cast<T*>(detail::Resolve(h));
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

// What an event tells of its contact: its points lie in the world's list of event points.
struct ContactInfo {
    uint32_t firstPoint = 0, pointCount = 0;  // normals from B towards A
    Vec3 impulse{0.0f};                       // on A
    Vec3 relativeVelocity{0.0f};              // of A relative to B
};

// The points of one manifold that belong to one pair of colliders, found by a step's scan.
struct ContactRun {
    uint64_t key;
    uint32_t order;  // of discovery: runs of a pair keep it
    uint32_t s0;     // the serial on the manifold's first body
    const btPersistentManifold* manifold;
    const struct CarriedWorld* cell;  // whose frame the manifold is in (null: the world's)
    uint16_t first, count;            // points of the manifold
    bool penetrating;
    bool operator<(const ContactRun& o) const {
        return key != o.key ? key < o.key : order < o.order;
    }
};

struct Proxy {
    bool used = false;
    uint64_t key = 0;
    Kind kind = Kind::Static;
    bool movingStatic = false;  // a static collider seen moving: simulated as kinematic
    Handle body;                // Rigidbody, for body proxies and triggers on a body
    Handle object;              // whose transform places the proxy
    std::vector<Handle> colliders;
    // The serials of the colliders as built: of the first, and of each compound child's owner.
    uint32_t serial = 0;
    std::vector<uint32_t> partSerials;
    std::vector<ShapeDesc> descs;
    std::vector<Vec3> scales;
    std::vector<int> partOwner;  // compound child -> index into colliders
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btCollisionObject> obj;
    bool inWorld = false;
    bool fallen = false;  // a dynamic body below the kill height, out of its world
    bool dirty = true;
    bool compound = false;
    int layer = 0;
    Vec3 pos{0.0f};
    Quat rot{1, 0, 0, 0};
    float minHalf = 0.0f;
    float reach = 0.0f;  // the contact breaking threshold of its shape
    uint32_t generation = 0;
    // body state mirrored to spot changes
    bool isKinematic = false;
    float mass = 1.0f;
    float drag = -1.0f, angularDrag = -1.0f;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    float ccdThreshold = 0.0f;  // the swept test's motion threshold (0: none)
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
    // What the last read-back took from Bullet, and where it left the placing transform: a body
    // that has not moved since is not written back again.
    bool pulled = false;
    btTransform pulledFrom = btTransform::getIdentity();
    Vec3 pulledPos{0.0f};
    Quat pulledRot{1, 0, 0, 0};

    btRigidBody* rigid() const { return btRigidBody::upcast(obj.get()); }
    bool hasBody() const { return bool(body); }
    // Back to a fresh proxy whose lists keep their storage, for the next body or collider.
    void Recycle() {
        auto emptied = [](auto& list) {
            auto kept = std::move(list);
            kept.clear();
            return kept;
        };
        auto c = emptied(colliders);
        auto d = emptied(descs);
        auto s = emptied(scales);
        auto o = emptied(partOwner);
        auto ps = emptied(partSerials);
        auto pa = emptied(parts);
        auto g = emptied(glasses);
        *this = Proxy{};
        colliders = std::move(c);
        descs = std::move(d);
        scales = std::move(s);
        partOwner = std::move(o);
        partSerials = std::move(ps);
        parts = std::move(pa);
        glasses = std::move(g);
    }
};

// Bullet's dispatcher, whose narrowphase passes over the pairs the broadphase keeps but whose
// bounds do not meet. The broadphase keeps a pair while the two fattened boxes of its tree meet,
// and drops it only when a cleanup pass comes round to it: in a jar's pile nearly every coin is
// paired with every other, and most are a hand apart. Each body's bounds are already grown by the
// contact threshold, so two whose bounds are apart could neither make nor keep a contact point
// unless both shapes are large enough for Bullet to keep points further out than that.
class Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration& config, const std::vector<Proxy>& proxies);

private:
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                     const btDispatcherInfo& info);
    const std::vector<Proxy>& proxies_;  // the world's, whose indices objects carry
    btManifoldArray manifolds_;          // of the pair being passed over
};

// The world of a moving jar's contents, in the jar's frame: the jar's shape stands still at the
// origin, and bodies inside it are simulated here instead of in the main world, so a jar carried at
// run speed neither sweeps its contents out nor keeps them awake.
struct CarriedWorld {
    // The collision configuration (with its pools) and the solver are the main world's.
    CarriedWorld(btDefaultCollisionConfiguration& config, btConstraintSolver& solver,
                 const std::vector<Proxy>& proxies)
        : dispatcher(config, proxies), world(&dispatcher, &broadphase, &solver, &config) {
        broadphase.m_deferedcollide = true;
    }
    CarriedWorld(const CarriedWorld&) = delete;
    CarriedWorld& operator=(const CarriedWorld&) = delete;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btDiscreteDynamicsWorld world;
    btCollisionObject glass;
    uint32_t carrier = 0;  // proxy index + 1
    uint32_t carrierGeneration = 0;
    btTransform pose = btTransform::getIdentity();    // the frame the members' placements are in
    btTransform target = btTransform::getIdentity();  // the frame at the end of the coming step
    btVector3 velocity{0, 0, 0};
    // The jar's speed is told apart by who moves it: code of the frame moves it once a frame,
    // code of the step once a step, and at 60 frames a second a step sees one or two frames of
    // motion. Each part is taken over its own time, from the placement the frame left it in.
    btVector3 frameVelocity{0, 0, 0};
    btTransform framePose = btTransform::getIdentity();  // where the last frame left the jar
    int64_t frame = -1;                                  // that frame (-1: none seen yet)
    int64_t frameSeen = -1;      // the frame whose motion the last step took in
    double frameTime = 0.0;      // game time at the end of that frame
    double frameSeenTime = 0.0;  // and at the end of the frame the last step took in
    // Where the jar sits on its parent, and whether it stayed there over the last step: then what
    // else hangs on that parent moves with the jar.
    Vec3 jarLocalPosition{0.0f};
    Quat jarLocalRotation{1, 0, 0, 0};
    bool heldStill = true;
    // Where the jar's transform stands in the step numbered jarFrameStep (read once a step).
    btTransform jarFrame = btTransform::getIdentity();
    uint64_t jarFrameStep = 0;
    btVector3 gravity{0, 0, 0};  // felt by the members, in the frame
    btVector3 frozenGravity{0, 0, 0};
    bool hasFrozen = false;
    std::vector<uint32_t> members;
    ~CarriedWorld() { world.removeCollisionObject(&glass); }
};

// Set up before any Bullet object of the world.
struct BulletMemoryInUse {
    BulletMemoryInUse() { ReserveBulletMemory(); }
};

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl {
    BulletMemoryInUse memory;
    Engine& engine;
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{config, proxies};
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
    FlatIndex byKey;                // owner handle key -> proxy index + 1
    FlatIndex bySerial;             // live collider serials -> handle key
    std::vector<Handle> pending;    // colliders to (re)associate
    std::vector<Handle> resolving;  // the pending list being resolved
    uint32_t nextSerial = 0;
    uint32_t nextGeneration = 0;
    uint64_t builds = 0;  // proxies (re)built, for tests
    float lastDt = 0.02f;
    uint64_t steps = 0;  // taken so far

    std::vector<uint64_t> triggerPairs;  // sorted
    struct SolidPair {
        uint64_t key;
        uint32_t a, b;  // serials, a the side the contact was first told from
        int missing;    // steps without points
        // The proxies of the two sides as they were built when the contact began.
        uint32_t proxyA, proxyB;
        uint32_t generationA, generationB;
    };
    std::vector<SolidPair> solidPairs;  // sorted by key
    enum class EventType { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    struct Event {
        EventType type;
        uint32_t a, b;
        ContactInfo info;
    };
    std::vector<Event> events;
    std::vector<ContactPoint> eventPoints;  // of the events' contacts
    std::vector<Event> dispatchList;        // the events being delivered
    std::vector<ContactPoint> dispatchPoints;
    // The scan's lists, kept between steps: a steady world scans without allocating.
    std::vector<uint64_t> nowTriggers, triggerDiff;
    std::vector<ContactRun> runs;
    std::vector<SolidPair> nextSolid;
    std::vector<uint32_t> entering;  // indices into runs
    std::vector<uint32_t> thawing;
    std::vector<Handle> deliverComponents;  // the components of one side, while delivering
    Collision deliverCollision;             // handed to the collision handlers
    bool dispatching = false;
    std::vector<std::unique_ptr<CarriedWorld>> cells;       // empty slots are re-used
    std::vector<std::unique_ptr<CarriedWorld>> spareCells;  // dissolved, for the next jars

    // Room made up front, so that a level's worth of bodies and contacts builds its proxies and
    // scans its steps without growing a list.
    static constexpr size_t kReservedProxies = 512;
    static constexpr size_t kReservedContacts = 4096;
    static constexpr size_t kReservedParts = 32;
    static constexpr size_t kReservedCells = 16;

    explicit Impl(Engine& e) : engine(e) {
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        // Pairs of moved proxies are found once per step over the whole tree, not by a query of
        // the tree at every single move: a jar of coins moves them all.
        broadphase.m_deferedcollide = true;
        world.setGravity(ToBt(settings.gravity));
        Reserve();
    }

    void Reserve() {
        proxies.resize(kReservedProxies);
        freeProxies.reserve(kReservedProxies);
        // Taken lowest first, as fresh proxies would be.
        for (size_t i = kReservedProxies; i-- > 0;) {
            Proxy& p = proxies[i];
            p.colliders.reserve(2);
            p.descs.reserve(2);
            p.scales.reserve(2);
            // Room for a glass's floor and staves, whichever proxy it is built in.
            p.parts.reserve(kReservedParts);
            p.partOwner.reserve(kReservedParts);
            p.partSerials.reserve(kReservedParts);
            p.glasses.reserve(1);
            freeProxies.push_back(uint32_t(i));
        }
        byKey.Reserve(kReservedProxies);
        bySerial.Reserve(2 * kReservedProxies);
        // A pair's points: up to four a manifold, one manifold for each part of a compound glass.
        deliverCollision.contacts.reserve(4 * kReservedParts);
        pending.reserve(kReservedProxies);
        resolving.reserve(kReservedProxies);
        for (auto* list : {&triggerPairs, &nowTriggers, &triggerDiff})
            list->reserve(kReservedProxies);
        solidPairs.reserve(kReservedContacts);
        nextSolid.reserve(kReservedContacts);
        runs.reserve(kReservedContacts);
        entering.reserve(kReservedContacts);
        thawing.reserve(kReservedProxies);
        events.reserve(kReservedContacts);
        dispatchList.reserve(kReservedContacts);
        eventPoints.reserve(kReservedContacts);
        dispatchPoints.reserve(kReservedContacts);
        deliverComponents.reserve(64);
        cells.reserve(kReservedCells);
        spareCells.reserve(kReservedCells);
    }

    ~Impl() {
        for (auto& p : proxies) DestroyBullet(p);
        cells.clear();
        spareCells.clear();
    }

    // ------------------------------------------------------------ pair rules

    bool PairAllowed(int ia, int ib) const {
        if (ia < 0 || ib < 0 || size_t(ia) >= proxies.size() || size_t(ib) >= proxies.size())
            return false;
        const Proxy& a = proxies[ia];
        const Proxy& b = proxies[ib];
        if (a.kind == Kind::Trigger || b.kind == Kind::Trigger) return a.hasBody() || b.hasBody();
        if (FrozenTogether(a, b)) return false;
        return a.kind == Kind::Dynamic || b.kind == Kind::Dynamic;
    }

    // Frozen in a jar's world, a body is part of the glass: Bullet keeps no pair of it with the
    // glass or with another frozen body, and its contacts with them last while it stays frozen.
    static bool FrozenTogether(const Proxy& a, const Proxy& b) {
        return (a.frozenInCell && (b.frozenInCell || IsMover(b))) || (b.frozenInCell && IsMover(a));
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
    // cylinder (or its floor), or far enough out to leave.
    enum class Place { Inside, Near, Out };
    static Place Locate(const Proxy& carrier, const btVector3& local);
    // Whether such a point lies above the glass's floor.
    static bool AboveFloor(const Proxy& carrier, const btVector3& local);

    btVector3 CellGravity(const Proxy& p, const CarriedWorld& c) const;

    // Whether a body placed by place is taken along with the jar by the hierarchy.
    bool DraggedWithJar(const Transform* place, const CarriedWorld& c) const;

    // The velocity of the frame a carried body's own velocity is taken against outside.
    btVector3 FrameVelocity(const Proxy& p, const CarriedWorld& c) const;

    void MoveIn(uint32_t i, size_t k);

    // Static in the jar's frame: costs nothing until something thaws it. Its pairs with the glass
    // and with frozen bodies leave the jar's world.
    void FreezeInCell(uint32_t i);

    void ThawInCell(uint32_t i);

    // Back into the main world, placed and moving as it is seen from outside.
    void MoveOut(uint32_t i);

    void Dissolve(size_t k);

    bool CellCarrierValid(const CarriedWorld& c) const;

    void OpenCell(uint32_t carrier);

    // At the end of a frame: where it left each jar.
    void NoteFramePoses();

    // The jar's velocity over the coming step, placed at next.
    btVector3 CellVelocity(CarriedWorld& c, const btTransform& next, float dt) const;

    // Before the step: jars that move get a world of their own, bodies enter and leave them, and
    // each learns where its jar goes this step and what its contents feel.
    void UpdateCells(float dt);

    // ------------------------------------------------------------ the step

    void PushPlacements();

    bool Touched(const Rigidbody& b) const;

    void PushOne(uint32_t i);

    // A body carried in a jar's world: code that moved it or touched it is taken in the jar's
    // frame.
    void PushCarried(uint32_t i, Transform& place, Rigidbody& body, const Vec3& pos,
                     const Quat& rot);

    btTransform CarrierTarget(const Proxy& c) const;

    // World-space requests of code; a carried body takes them into its jar's frame (toLocal, and
    // the jar's velocity taken off velocities that are set).
    void ApplyForces(Proxy& p, Rigidbody& b, const btMatrix3x3* toLocal = nullptr,
                     const btVector3& frameVelocity = btVector3(0, 0, 0));

    void PullDynamic();

    // Takes a dynamic body that fell below the kill height out of the simulation.
    void FallOut(Proxy& p, Rigidbody& body);

    uint32_t SerialOf(const Proxy& p, int pointIndex) const;

    // The velocity a body had going into the step (what the impact was made with).
    Vec3 VelocityBefore(const Proxy& p) const;

    // One manifold of the main world (cell null) or of a carried world.
    void ScanManifold(btPersistentManifold& man, const CarriedWorld* cell);

    void ScanContacts();

    void UpdateTriggerPairs();

    void UpdateSolidPairs();

    // Whether both sides of a contact are still the proxies it began with, frozen together.
    bool StillFrozenTogether(const SolidPair& pair) const;

    // The points of the pair whose runs start at runs[first], told from side aSerial, with its
    // impulse and relative velocity.
    ContactInfo Gather(size_t first, uint32_t aSerial);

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

    // The indices of the used proxies, ascending: most proxies kept in reserve are unused, and a
    // pass over them all would touch each one's memory every step.
    std::vector<uint32_t> live;
    // The handle keys of the registered colliders: a walk over a hierarchy finds them among the
    // other components without a cast of each.
    FlatIndex registeredColliders;
    // Calls f(i) for each used proxy by ascending index, as a walk over all of them would: one
    // freed meanwhile is skipped, one made meanwhile past the walk's place is met.
    template <class F>
    void ForEachLive(F&& f) {
        for (size_t at = 0; at < live.size();) {
            const uint32_t i = live[at];
            f(i);
            if (at < live.size() && live[at] == i)
                ++at;
            else
                at = size_t(std::upper_bound(live.begin(), live.end(), i) - live.begin());
        }
    }
};

}  // namespace engine
