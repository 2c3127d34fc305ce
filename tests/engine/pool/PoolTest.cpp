/*
 * Checks the object pool through its static calls: copies are spawned from JSON templates, put
 * back, and spawned again, with engine frames run in between. Two probe components sit on those
 * copies; one counts lifecycle calls, which tells a re-used copy from a newly built one, and the
 * other writes its calls to a journal, which shows their order. The fixture loads the coin
 * template that most tests share, and a recording log sink lets them check warnings and errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/CountingNew.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Reflect.h"
#include "engine/data/Template.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/pool/Pool.h"

namespace pooltest {

// Counts its lifecycle calls, and carries a field the template sets.
class PoolProbe : public engine::Component {
public:
    int value = 0;
    // creates tells building from re-use: it stays at 1 however often the copy is spawned, while
    // enables grows with each activation.
    int enables = 0, disables = 0, updates = 0, creates = 0;
    void OnCreate() override { ++creates; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void Update() override { ++updates; }
    // Makes value settable from a template's JSON; the counters are left out, so they start at
    // zero in a new copy.
    static void Reflect(engine::Reflector<PoolProbe>& r) { r.Field("value", &PoolProbe::value); }
};

// Writes its enable, disable and pool calls, with where it stood, into a journal; counts its
// updates since it was last spawned.
class HookProbe : public engine::Component {
public:
    // Shared by all HookProbes and not owned. A test that points it at a local vector must set it
    // back to null before that vector goes, because the fixture's engine, with the probes in it,
    // outlives the test body.
    static inline std::vector<std::string>* journal = nullptr;
    int updatesSinceSpawn = 0;
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Update() override { ++updatesSinceSpawn; }
    void OnSpawn() override {
        // A pooled copy keeps its fields between spawns, so the component has to clear its own
        // state here.
        updatesSinceSpawn = 0;
        Note("OnSpawn");
    }
    void OnDespawn() override { Note("OnDespawn"); }
    static void Reflect(engine::Reflector<HookProbe>&) {}

private:
    // An entry reads like "Stack.OnSpawn on at 3": " on" appears when the object is active in the
    // hierarchy at that moment, and the number is its world x cut to an integer, so tests place
    // objects at whole x values.
    void Note(const char* what) {
        if (journal == nullptr) return;
        const engine::Vec3 p = transform().position();
        journal->push_back(name() + "." + what + (sceneObject().ActiveInHierarchy() ? " on" : "") +
                           " at " + std::to_string(static_cast<int>(p.x)));
    }
};

}  // namespace pooltest

// Stands at global scope with qualified names, while the templates refer to the types without
// their namespace, as "PoolProbe" and "HookProbe".
ENGINE_REFLECT(pooltest::PoolProbe)
ENGINE_REFLECT(pooltest::HookProbe)

namespace {

using engine::LogLevel;
using engine::Pool;
using engine::SceneObject;
using engine::Vec3;
using pooltest::HookProbe;
using pooltest::PoolProbe;

class PoolTest : public ::testing::Test {
protected:
    // Must stay the first member: log and parent are initialised from it, in order of declaration.
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    // Empty until SetUp loads it.
    engine::Template coin;
    SceneObject& parent = engine.CreateObject("Parent");

    void SetUp() override {
        auto& assets = engine.GetService<engine::AssetDatabase>();
        assets.AddFile("templates/coin.json", R"({
            "name": "Coin", "tag": "Money",
            "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
            "components": [{"type": "PoolProbe", "value": 7}],
            "children": [{"name": "Visual", "transform": {"position": [0, 0.5, 0]}}]
        })");
        coin = engine::Template::Load("templates/coin.json");
        // A fatal failure in SetUp keeps the test body from running, so tests can use coin without
        // checking it.
        ASSERT_TRUE(coin);
        // Away from the origin so that local and world positions differ: a coin at local (0, 1, 0)
        // stands at world (10, 1, 0).
        parent.transform().SetPosition({10, 0, 0});
    }

    // A quarter second is exact in binary, so frame times add up without rounding: two frames make
    // exactly 0.5.
    void Frames(int n, double dt = 0.25) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
};

TEST_F(PoolTest, SpawnBuildsACopyUnderTheParentWithTheTemplatePlacement) {
    SceneObject* a = Pool::Spawn(coin, &parent.transform());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "Coin");
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_EQ(a->transform().parent(), &parent.transform());
    EXPECT_EQ(a->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(a->transform().position(), Vec3(10, 1, 0));
    EXPECT_EQ(a->GetComponent<PoolProbe>()->value, 7);
    EXPECT_TRUE(Pool::IsSpawned(*a));

    // The form with a position takes it in world space: the parent at x = 10 does not shift the
    // copy to x = 11. Scale still comes from the template.
    SceneObject* b =
        Pool::Spawn(coin, {1, 2, 3}, engine::math::Euler(0, 0, 45), &parent.transform());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "nothing was despawned, so a second copy is made";
    EXPECT_TRUE(engine::math::VecEqual(b->transform().position(), Vec3(1, 2, 3)));
    EXPECT_EQ(b->transform().localScale(), Vec3(2, 2, 2));
}

// Copies the pool had to make while spawning go back into it without taking from the heap.
TEST_F(PoolTest, DespawningCopiesMadeOnTheWayAllocatesNothing) {
    std::vector<SceneObject*> spawned;
    for (int i = 0; i < 40; ++i) spawned.push_back(Pool::Spawn(coin, &parent.transform()));
    // Read after the spawns, so that neither building the copies nor growing the vector counts;
    // the difference covers the Despawn calls alone.
    const size_t before = bench::gAllocations;
    for (SceneObject* o : spawned) Pool::Despawn(*o);
    EXPECT_EQ(bench::gAllocations - before, 0u);
    EXPECT_EQ(Pool::PooledCount(coin), 40);
}

TEST_F(PoolTest, DespawnedObjectsLeaveTheSceneAndAreReusedResetToTheTemplate) {
    SceneObject* a = Pool::Spawn(coin, &parent.transform());
    ASSERT_NE(a, nullptr);
    Frames(1);
    // Stays usable through the whole test, since despawning keeps the object and its components
    // alive.
    PoolProbe* probe = a->GetComponent<PoolProbe>();
    ASSERT_EQ(probe->updates, 1);
    // The game moves, turns, scales and edits the copy while it is out.
    a->transform().SetLocalPosition({5, 5, 5});
    a->transform().SetLocalRotation(engine::math::Euler(30, 0, 0));
    // With a scale of zero, the later check for (2, 2, 2) can pass only if the template's scale is
    // written afresh.
    a->transform().SetLocalScale({0, 0, 0});
    probe->value = 99;

    Pool::Despawn(*a);
    EXPECT_FALSE(a->activeSelf());
    // A despawned copy is detached from its parent, so it does not stay among the children of
    // whatever it was spawned under.
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(probe->disables, 1);
    EXPECT_FALSE(Pool::IsSpawned(*a));
    EXPECT_EQ(Pool::PooledCount(coin), 1);
    EXPECT_EQ(engine.FindObjectOfType<PoolProbe>(), nullptr);
    EXPECT_EQ(engine.Find("Coin"), nullptr);
    Frames(2);
    EXPECT_EQ(probe->updates, 1) << "a pooled object gets no ticks";

    engine::SceneObject& other = engine.CreateObject("Other");
    SceneObject* again = Pool::Spawn(coin, {4, 0, 0}, engine::math::Identity(), &other.transform());
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(probe->enables, 2);
    EXPECT_EQ(probe->creates, 1) << "re-use does not build the object again";
    EXPECT_EQ(a->transform().parent(), &other.transform());
    EXPECT_TRUE(engine::math::VecEqual(a->transform().position(), Vec3(4, 0, 0)));
    EXPECT_EQ(a->transform().localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(probe->value, 99) << "only the transform is reset";
    EXPECT_EQ(Pool::PooledCount(coin), 0);

    // A second round, now through the form without a position, which has to restore the template's
    // own position and rotation. The rotation is compared by angle with a small tolerance rather
    // than for equality.
    Pool::Despawn(*a);
    EXPECT_EQ(Pool::Spawn(coin, &parent.transform()), a);
    EXPECT_EQ(a->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_LT(engine::math::Angle(a->transform().localRotation(), engine::math::Euler(0, 90, 0)),
              1e-3f);
}

TEST_F(PoolTest, PooledObjectsLeaveThePhysicsWorld) {
    // The type has to be known by name before the template that mentions it is loaded.
    engine::RegisterComponent<engine::SphereCollider>();
    engine.GetService<engine::AssetDatabase>().AddFile("templates/ball.json", R"({
        "name": "Ball", "components": [{"type": "SphereCollider", "radius": 0.5}]
    })");
    engine::Template ball = engine::Template::Load("templates/ball.json");
    ASSERT_TRUE(ball);
    // Counts colliders touching a sphere of radius 1 at the origin; the ball, of radius 0.5 and
    // centred there, is the one object in reach. A frame runs before each count.
    auto near = [] { return engine::Physics::OverlapSphere({0, 0, 0}, 1.0f).size(); };
    SceneObject* a = Pool::Spawn(ball, {0, 0, 0}, engine::math::Identity());
    ASSERT_NE(a, nullptr);
    Frames(1);
    EXPECT_EQ(near(), 1u);
    Pool::Despawn(*a);
    Frames(1);
    EXPECT_EQ(near(), 0u);
    EXPECT_EQ(Pool::Spawn(ball, {0, 0, 0}, engine::math::Identity()), a);
    Frames(1);
    EXPECT_EQ(near(), 1u);
}

TEST_F(PoolTest, DoubleAndForeignDespawnsOnlyWarn) {
    SceneObject* a = Pool::Spawn(coin, &parent.transform());
    ASSERT_NE(a, nullptr);
    Pool::Despawn(*a);
    Pool::Despawn(*a);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Pool: 'Coin' is already despawned"));
    EXPECT_EQ(Pool::PooledCount(coin), 1) << "listed once, so two spawns get two objects";

    SceneObject& stranger = engine.CreateObject("Stranger", &parent.transform());
    Pool::Despawn(stranger);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Pool: 'Stranger' was not spawned by the pool; not despawned"));
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_EQ(stranger.transform().parent(), &parent.transform());
    // One warning for each wrong call; the first, proper despawn adds none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);

    // Had the double despawn listed the coin twice, both spawns would return the same object.
    SceneObject* first = Pool::Spawn(coin);
    SceneObject* second = Pool::Spawn(coin);
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);
}

TEST_F(PoolTest, DelayedDespawnRunsOnGameTimeAndOnlyForTheSpawnItWasAskedFor) {
    SceneObject* a = Pool::Spawn(coin, &parent.transform());
    ASSERT_NE(a, nullptr);
    // Due at 0.5 s: after one frame, at 0.25 s, the coin is still out, and the second frame
    // reaches the delay and puts it back.
    Pool::Despawn(*a, 0.5f);
    Frames(1);
    EXPECT_TRUE(a->activeSelf());
    Frames(1);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(Pool::PooledCount(coin), 1);

    // Despawned at once and spawned again before the delay ends: the old request is void.
    SceneObject* b = Pool::Spawn(coin);
    ASSERT_EQ(b, a);
    Pool::Despawn(*b, 0.5f);
    Pool::Despawn(*b);
    EXPECT_EQ(Pool::Spawn(coin), a);
    // Four frames make 1 s, well past the 0.5 s of the void request. The coin stays active, and
    // dropping the request logs no warning.
    Frames(4);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(PoolTest, DestroyedObjectsAreForgottenAndBadTemplatesSpawnNothing) {
    SceneObject* a = Pool::Spawn(coin, &parent.transform());
    ASSERT_NE(a, nullptr);
    Pool::Despawn(*a);
    // Destroys the copy while it waits in the pool, so the pool must drop its entry or the next
    // spawn would hand out a dead object.
    engine.DestroyImmediate(*a);  // a scene load clears the pooled roots
    EXPECT_EQ(Pool::PooledCount(coin), 0);
    SceneObject* b = Pool::Spawn(coin);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsAlive());

    EXPECT_EQ(Pool::Spawn(engine::Template()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool: cannot spawn an empty template"));
}

TEST_F(PoolTest, TypedSpawnGivesTheRootComponentOrPutsTheCopyBack) {
    PoolProbe* probe = Pool::Spawn<PoolProbe>(coin, &parent.transform());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->value, 7);
    EXPECT_EQ(probe->transform().parent(), &parent.transform());
    // Despawn also accepts a component and puts back the object it sits on.
    Pool::Despawn(*probe);
    EXPECT_EQ(Pool::PooledCount(coin), 1);

    PoolProbe* placed = Pool::Spawn<PoolProbe>(coin, {4, 5, 6}, engine::Quat(1, 0, 0, 0));
    EXPECT_EQ(placed, probe) << "re-used";
    EXPECT_EQ(placed->transform().position(), Vec3(4, 5, 6));

    EXPECT_EQ(Pool::Spawn<HookProbe>(coin), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Pool: 'Coin' has no HookProbe on its root; despawned"));
    // The first copy is still out as placed, so the one counted here is the second copy, built for
    // the failed typed spawn and then put back.
    EXPECT_EQ(Pool::PooledCount(coin), 1);
}

TEST_F(PoolTest, PrewarmedCopiesWaitInactiveAndAreSpawnedWithoutBuildingMore) {
    EXPECT_EQ(Pool::Prewarm(coin, 3), 3);
    EXPECT_EQ(Pool::PooledCount(coin), 3);
    EXPECT_EQ(engine.FindObjectsOfType<PoolProbe>().size(), 0u) << "pooled copies are out of play";
    // The result is the number waiting, not the number built: asking for 2 while 3 wait builds
    // nothing and returns 3.
    EXPECT_EQ(Pool::Prewarm(coin, 2), 3) << "enough wait already";

    std::vector<PoolProbe*> spawned;
    for (int i = 0; i < 3; ++i)
        spawned.push_back(Pool::Spawn<PoolProbe>(coin, &parent.transform()));
    for (PoolProbe* p : spawned) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->creates, 1) << "built once, by the prewarm";
        EXPECT_EQ(p->value, 7);
        EXPECT_EQ(p->transform().position(), Vec3(10, 1, 0));
    }
    EXPECT_EQ(Pool::PooledCount(coin), 0);
    Frames(1);
    EXPECT_EQ(spawned[0]->updates, 1);
    Pool::Despawn(*spawned[0]);
    // One copy waits after the despawn, so one more is built to reach 2; the two still spawned do
    // not count.
    EXPECT_EQ(Pool::Prewarm(coin, 2), 2) << "tops the pool up";

    EXPECT_EQ(Pool::Prewarm(engine::Template(), 4), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pool: cannot prewarm an empty template"));
}

TEST_F(PoolTest, PooledComponentsHearOfSpawnsAndDespawnsAndResetThemselves) {
    std::vector<std::string> journal;
    HookProbe::journal = &journal;
    engine.GetService<engine::AssetDatabase>().AddFile("templates/stack.json", R"({
        "name": "Stack", "components": [{"type": "HookProbe"}],
        "children": [{"name": "Bill", "components": [{"type": "HookProbe"}]},
                     {"name": "Hidden", "active": false, "components": [{"type": "HookProbe"}]}]
    })");
    engine::Template stack = engine::Template::Load("templates/stack.json");
    HookProbe* root =
        Pool::Spawn<HookProbe>(stack, {3, 0, 0}, engine::Quat(1, 0, 0, 0), &parent.transform());
    ASSERT_NE(root, nullptr);
    Frames(2);
    EXPECT_EQ(root->updatesSinceSpawn, 2);
    Pool::Despawn(*root);
    // The single pooled copy is taken again, so root still points at the live object. No frame
    // runs afterwards, so the zero checked next comes from the reset in OnSpawn.
    Pool::Spawn(stack, {5, 0, 0}, engine::Quat(1, 0, 0, 0));
    EXPECT_EQ(root->updatesSinceSpawn, 0);
    HookProbe::journal = nullptr;

    // Spawned once placed and active; despawned while still in place, before the disable. The
    // hidden child never was created, so it hears nothing.
    EXPECT_EQ(journal,
              (std::vector<std::string>{
                  "Stack.OnEnable on at 3", "Bill.OnEnable on at 3", "Stack.OnSpawn on at 3",
                  "Bill.OnSpawn on at 3", "Stack.OnDespawn on at 3", "Bill.OnDespawn on at 3",
                  "Stack.OnDisable at 3", "Bill.OnDisable at 3", "Stack.OnEnable on at 5",
                  "Bill.OnEnable on at 5", "Stack.OnSpawn on at 5", "Bill.OnSpawn on at 5"}));
}

}  // namespace
