// 300 coins poured into a glass jar that is carried down the track at run speed, steered from side
// to side and lifted by a jump: the cost of one physics step averaged over 10 s of game time.
// The same run is measured through the engine (the jar carries its contents in a world of its
// own, where settled coins freeze) and in plain Bullet (box coins in a kinematic box-compound
// jar, nothing frozen). Counters: "step" is the time of one step, "lost" the coins outside the
// jar at the end, "settled" those frozen in it.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Quat;
using engine::Vec3;

constexpr float kDt = 0.02f;
constexpr int kSteps = 500;  // 10 s
constexpr int kCoins = 300;
constexpr int kPourSteps = 150;  // two coins a step for the first 3 s
constexpr float kRunSpeed = 7.0f;
constexpr float kJarRadius = 0.6f, kJarHeight = 1.5f, kJarWall = 0.2f;
constexpr int kStaves = 16;
const Vec3 kCoinSize{0.22f, 0.03f, 0.22f};
constexpr float kCoinMass = 0.05f;

// Where the character carries the jar at time t: forward at run speed, steered sideways, and a
// jump pad at 6 s (1 m up over 0.5 s, out-cubic) with a drop pad at 7.5 s (in-cubic).
Vec3 JarPosition(float t) {
    float x = 1.0f * std::sin(2.0f * engine::math::kPi * t / 2.5f);
    float y = 1.0f;
    auto cubicOut = [](float s) { return 1.0f - (1.0f - s) * (1.0f - s) * (1.0f - s); };
    if (t >= 6.0f) y += cubicOut(std::min((t - 6.0f) / 0.5f, 1.0f));
    if (t >= 7.5f) {
        float s = std::min((t - 7.5f) / 0.5f, 1.0f);
        y -= s * s * s;
    }
    return {x, y, kRunSpeed * t};
}

Vec3 JarVelocity(float t) {
    return (JarPosition(t + kDt) - JarPosition(t)) / kDt;
}

struct Spawn {
    Vec3 local;  // in the jar's space, above the rim
    Quat rotation;
};

// Coins jump in over the rim falling at 6 m/s, two a step, nearly flat, spread round the jar on
// a golden-angle spiral so that no two overlap when they appear.
std::vector<Spawn> SpawnPlan() {
    engine::Random rng(7);
    std::vector<Spawn> plan;
    for (int i = 0; i < kCoins; ++i) {
        const float a = 2.39996f * float(i);
        const float r = 0.3f;
        const Quat tilt = engine::math::Euler(rng.Range(-15.0f, 15.0f), rng.Range(0.0f, 360.0f),
                                              rng.Range(-15.0f, 15.0f));
        plan.push_back({Vec3(r * std::cos(a), kJarHeight + 0.3f, r * std::sin(a)), tilt});
    }
    return plan;
}
const Vec3 kPourVelocity{0.0f, -6.0f, 0.0f};

bool InsideJar(const Vec3& local) {
    return std::hypot(local.x, local.z) < kJarRadius && local.y > -0.05f &&
           local.y < kJarHeight + 0.3f;
}

// ------------------------------------------------------------------ the engine

// A kinematic glass of kStaves staves on the object.
void AddGlass(engine::SceneObject& o, float radius, float height, float wall) {
    o.AddComponent<engine::Rigidbody>().isKinematic = true;
    auto& glass = o.AddComponent<engine::MeshCollider>();
    glass.radius = radius;
    glass.height = height;
    glass.thickness = wall;
    glass.staves = kStaves;
}

// Argument 1: the coins are children of the jar, as caught coins are in the game.
void BM_JarRunEngine(benchmark::State& state) {
    const bool children = state.range(0) != 0;
    const std::vector<Spawn> plan = SpawnPlan();
    int lost = 0, settled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<engine::Engine>(engine::EngineOptions{.consoleLog = false});
        engine::SceneObject& track = e->CreateObject("Track");
        track.transform().SetPosition({0, -0.5f, 40});
        track.AddComponent<engine::BoxCollider>().size = {8, 1, 120};
        engine::SceneObject& jar = e->CreateObject("Fanus");
        jar.transform().SetPosition(JarPosition(0));
        AddGlass(jar, kJarRadius, kJarHeight, kJarWall);
        std::vector<engine::SceneObject*> coins;
        state.ResumeTiming();

        for (int step = 0; step < kSteps; ++step) {
            const float t = float(step) * kDt;
            for (int k = 0; k < 2 && step < kPourSteps; ++k) {
                const Spawn& s = plan[size_t(step * 2 + k)];
                engine::SceneObject& coin =
                    e->CreateObject("Coin", children ? &jar.transform() : nullptr);
                coin.transform().SetPositionAndRotation(JarPosition(t) + s.local, s.rotation);
                coin.AddComponent<engine::BoxCollider>().size = kCoinSize;
                auto& rb = coin.AddComponent<engine::Rigidbody>();
                rb.mass = kCoinMass;
                rb.collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
                rb.freezeWhenSettled = true;
                // Below the jar its parent takes it along: its own speed is the pour only.
                rb.SetVelocity(children ? kPourVelocity : JarVelocity(t) + kPourVelocity);
                coins.push_back(&coin);
            }
            jar.transform().SetPosition(JarPosition(t + kDt));
            e->Step(kDt);
        }

        state.PauseTiming();
        lost = 0;
        for (engine::SceneObject* c : coins)
            lost +=
                InsideJar(jar.transform().InverseTransformPoint(c->transform().position())) ? 0 : 1;
        settled = e->GetService<engine::PhysicsWorld>().SettledCount();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["lost"] = lost;
    state.counters["settled"] = settled;
}
BENCHMARK(BM_JarRunEngine)
    ->ArgName("children")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

// ------------------------------------------------------------------ coins as the game drops them

// The game's fanus: a kinematic glass on a holder that the runner carries, and coins that land in
// it below the holder (taken along by the hierarchy), each with the spin of its jump and falling
// at up to 6 m/s, one every other step for 6 s; then 4 s more of running. Counters: "frozen" is
// the share of the coins in the jar that are frozen, over the last 4 s.
constexpr float kGlassRadius = 0.528f, kGlassHeight = 1.12f, kGlassWall = 0.08f;
const Vec3 kGameCoinSize{0.225f, 0.225f, 0.03f};
constexpr int kGameCoins = 150;
constexpr int kGamePourSteps = 2 * kGameCoins;

void BM_JarSpinningLandings(benchmark::State& state) {
    int lost = 0;
    double frozenShare = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<engine::Engine>(engine::EngineOptions{.consoleLog = false});
        engine::Random rng(11);
        engine::SceneObject& fanus = e->CreateObject("Fanus");
        fanus.transform().SetPosition(JarPosition(0));
        engine::SceneObject& glassObject = e->CreateObject("Glass", &fanus.transform());
        AddGlass(glassObject, kGlassRadius, kGlassHeight, kGlassWall);
        std::vector<engine::SceneObject*> coins;
        auto& world = e->GetService<engine::PhysicsWorld>();
        double frozenSum = 0.0;
        state.ResumeTiming();

        for (int step = 0; step < kSteps; ++step) {
            const float t = float(step) * kDt;
            if (step < kGamePourSteps && step % 2 == 0) {
                engine::SceneObject& coin = e->CreateObject("Coin", &fanus.transform());
                const engine::Vec2 u{rng.Range(-0.3f, 0.3f), rng.Range(-0.3f, 0.3f)};
                coin.transform().SetLocalPosition({u.x, 0.9f, u.y});
                coin.transform().SetRotation(rng.Rotation());
                coin.AddComponent<engine::BoxCollider>().size = kGameCoinSize;
                auto& rb = coin.AddComponent<engine::Rigidbody>();
                rb.mass = kCoinMass;
                rb.collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
                rb.freezeWhenSettled = true;
                const float spin = rng.Range(0.0f, 1.0f);
                rb.SetVelocity({0, -rng.Range(0.5f, 6.0f), 0});
                rb.SetAngularVelocity(rng.OnUnitSphere() * (45.0f * spin * spin));
                coins.push_back(&coin);
            }
            fanus.transform().SetPosition(JarPosition(t + kDt));
            e->Step(kDt);
            if (step >= kGamePourSteps) frozenSum += double(world.SettledCount());
        }

        state.PauseTiming();
        lost = 0;
        for (engine::SceneObject* c : coins)
            lost +=
                InsideJar(glassObject.transform().InverseTransformPoint(c->transform().position()))
                    ? 0
                    : 1;
        frozenShare = frozenSum / double(kSteps - kGamePourSteps) / double(coins.size());
        e.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["lost"] = lost;
    state.counters["frozen"] = frozenShare;
}
BENCHMARK(BM_JarSpinningLandings)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// ------------------------------------------------------------------ plain Bullet

btVector3 Bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}

struct PlainWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    PlainWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
    ~PlainWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    btRigidBody& Add(btCollisionShape* shape, float mass, const btTransform& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(at));
        btRigidBody::btRigidBodyConstructionInfo info(mass, motions.back().get(), shape, inertia);
        info.m_friction = std::sqrt(0.6f);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return *bodies.back();
    }
    template <class S, class... A>
    S* Shape(A&&... args) {
        shapes.push_back(std::make_unique<S>(std::forward<A>(args)...));
        return static_cast<S*>(shapes.back().get());
    }
};

// The glass as a floor and staves, thicker than the glass, reaching outward and below the floor.
btCompoundShape* PlainJar(PlainWorld& w) {
    auto* jar = w.Shape<btCompoundShape>();
    const float r = kJarRadius, t = kJarWall, h = kJarHeight;
    auto* floor = w.Shape<btBoxShape>(btVector3(r + t, t * 0.5f, r + t));
    floor->setMargin(0.02f);
    jar->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -t * 0.5f, 0)), floor);
    const float halfWidth = (r + t) * std::tan(engine::math::kPi / float(kStaves)) * 1.1f;
    const float halfHeight = 0.5f * (h + t);
    for (int i = 0; i < kStaves; ++i) {
        btQuaternion q(btVector3(0, 1, 0), 2.0f * engine::math::kPi * float(i) / float(kStaves));
        btVector3 c = btMatrix3x3(q) * btVector3(0, 0, r + t * 0.5f);
        c.setY(halfHeight - t);
        auto* stave = w.Shape<btBoxShape>(btVector3(halfWidth, halfHeight, t * 0.5f));
        stave->setMargin(0.02f);
        jar->addChildShape(btTransform(q, c), stave);
    }
    return jar;
}

void BM_JarRunPlainBullet(benchmark::State& state) {
    const std::vector<Spawn> plan = SpawnPlan();
    int lost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<PlainWorld>();
        w->Add(w->Shape<btBoxShape>(btVector3(4, 0.5f, 60)), 0,
               btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 40)));
        btRigidBody& jar =
            w->Add(PlainJar(*w), 0, btTransform(btQuaternion::getIdentity(), Bt(JarPosition(0))));
        jar.setCollisionFlags(jar.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        jar.setActivationState(DISABLE_DEACTIVATION);
        auto* coinShape = w->Shape<btBoxShape>(Bt(kCoinSize * 0.5f));
        coinShape->setMargin(std::min(0.04f, kCoinSize.y * 0.25f));
        std::vector<btRigidBody*> coins;
        state.ResumeTiming();

        for (int step = 0; step < kSteps; ++step) {
            const float t = float(step) * kDt;
            for (int k = 0; k < 2 && step < kPourSteps; ++k) {
                const Spawn& s = plan[size_t(step * 2 + k)];
                const Quat& q = s.rotation;
                btRigidBody& coin = w->Add(
                    coinShape, kCoinMass,
                    btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(JarPosition(t) + s.local)));
                coin.setLinearVelocity(Bt(JarVelocity(t) + kPourVelocity));
                coin.setSleepingThresholds(0.1f, 0.1f);
                coins.push_back(&coin);
            }
            jar.getMotionState()->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), Bt(JarPosition(t + kDt))));
            w->world.stepSimulation(kDt, 0, kDt);
        }

        state.PauseTiming();
        lost = 0;
        btTransform inv = jar.getWorldTransform().inverse();
        for (btRigidBody* c : coins) {
            btVector3 p = inv * c->getWorldTransform().getOrigin();
            lost += InsideJar(Vec3(p.x(), p.y(), p.z())) ? 0 : 1;
        }
        w.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["lost"] = lost;
}
BENCHMARK(BM_JarRunPlainBullet)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
