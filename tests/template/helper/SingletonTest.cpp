/*
 * Checks that a component type derived from Singleton has one live instance per engine, reached
 * through a slot. The fixture builds a fresh quiet engine for each test and records its log, so a
 * test can tell a silent lookup from a warned one. Creation normally claims the slot at once;
 * inside a CreationBatch the claim waits until the batch ends, which lets the tests look a manager
 * up before it has claimed.
 */
#include <gtest/gtest.h>

#include "template/helper/Singleton.h"

namespace {

using TamselTemplate::Helper::Singleton;

class Manager : public Singleton<Manager> {
public:
    int id = 0;
};

// Looks the manager up during its own creation, before the manager was created.
class EarlyReader : public engine::Component {
public:
    engine::Ref<Manager> viaRequest, viaInstance;
    void OnCreate() override {
        viaRequest = Manager::Request();
        viaInstance = Manager::Instance();
    }
};

struct SingletonTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    // Must stay declared after engine: members initialise in declaration order, and this one is
    // taken from the engine's own log.
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    const std::string warning = "There is no instance of Manager in the scene";
};

TEST_F(SingletonTest, FirstCreatedKeepsTheSlotAndADuplicateLosesItsWholeObject) {
    auto& first = engine.CreateObject("first");
    first.AddComponent<Manager>().id = 1;
    auto& second = engine.CreateObject("second");
    auto& child = engine.CreateObject("child", &second.transform());
    // Taken before the duplicate is added, because these references turn false once their objects
    // are destroyed, while the plain C++ references would dangle.
    engine::Ref<engine::SceneObject> secondRef = &second, childRef = &child;
    second.AddComponent<Manager>().id = 2;
    EXPECT_EQ(Manager::Request()->id, 1);
    EXPECT_FALSE(secondRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(log.entries().size(), 0u);  // silent
}

TEST_F(SingletonTest, RequestBeforeCreationWarnsWhileInstanceSearches) {
    EarlyReader* reader = nullptr;
    Manager* manager = nullptr;
    {
        // Both components exist before either OnCreate runs, as creation is held back to the end
        // of this scope. The reader therefore runs first and finds an empty slot, yet a search can
        // already reach the manager.
        engine::Engine::CreationBatch batch(engine);
        reader = &engine.CreateObject("reader").AddComponent<EarlyReader>();
        manager = &engine.CreateObject("manager").AddComponent<Manager>();
    }
    EXPECT_FALSE(reader->viaRequest);
    EXPECT_EQ(reader->viaInstance.Get(), manager);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, warning));
    // The manager then found itself in the slot and kept it.
    EXPECT_EQ(Manager::Request().Get(), manager);
    // A manager that took the filled slot for a rival's would have destroyed itself here.
    EXPECT_TRUE(manager->IsAlive());
}

TEST_F(SingletonTest, DestroyedInstanceCountsAsEmpty) {
    auto& a = engine.CreateObject("a");
    a.AddComponent<Manager>().id = 1;
    engine.DestroyImmediate(a);
    EXPECT_FALSE(Manager::Request());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_FALSE(Manager::Instance());  // nothing to find; no message
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);

    // A newer instance that never claimed the slot is found by the search.
    engine::SceneObject* b = nullptr;
    {
        engine::Engine::CreationBatch batch(engine);
        b = &engine.CreateObject("b");
        b->AddComponent<Manager>().id = 2;
        // Still inside the batch, so this manager has not claimed the slot and only the search can
        // return it.
        EXPECT_EQ(Manager::Instance()->id, 2);
    }
    EXPECT_EQ(Manager::Request()->id, 2);
}

TEST_F(SingletonTest, ForceRequestCreatesOnceOnAnEmptyObject) {
    auto made = Manager::ForceRequest();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->sceneObject().name, "New Game Object");
    EXPECT_EQ(made->sceneObject().components().size(), 2u);  // the transform and the manager
    // The second call returns the instance made by the first, which is why a single root object
    // remains.
    EXPECT_EQ(Manager::ForceRequest(), made);
    EXPECT_EQ(engine.RootObjects().size(), 1u);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(SingletonTest, SlotsAreFreshPerEngine) {
    engine.CreateObject("a").AddComponent<Manager>();
    EXPECT_TRUE(Manager::Request());
    {
        engine::Engine other{engine::EngineOptions{.consoleLog = false}};
        EXPECT_FALSE(Manager::Instance());
    }
    // The outer engine's slot is intact again once the inner engine has gone out of scope.
    EXPECT_TRUE(Manager::Request());
}

// Subclasses have their own OnCreate and chain nothing: the claim still comes first.
class Counted : public Singleton<Counted> {
public:
    static inline int creations = 0;
    void OnCreate() override { ++creations; }
};

TEST_F(SingletonTest, TheClaimNeedsNoChainingAndADuplicateIsNeverCreated) {
    // The counter is static and outlives a single test, so it starts from zero explicitly.
    Counted::creations = 0;
    auto& first = engine.CreateObject("first").AddComponent<Counted>();
    engine.CreateObject("second").AddComponent<Counted>();
    EXPECT_EQ(Counted::creations, 1);
    EXPECT_EQ(Counted::Request().Get(), &first);
    EXPECT_EQ(engine.Find("second"), nullptr);
}

}  // namespace
