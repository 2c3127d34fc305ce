// Finding components by type and objects by tag through the engine's indexes.
#include <gtest/gtest.h>

#include "bench/CountingNew.h"
#include "tests/engine/core/Probe.h"

using namespace enginetest;

namespace {

class Door : public engine::Component {};
class MathDoor : public Door {};
class Pad : public engine::Component {};
// An interface beside Component, as the game's character and money sources are.
class Steerable {
public:
    virtual ~Steerable() = default;
};
class SteeredRunner : public engine::Component, public Steerable {};
class SteeredCart : public Pad, public Steerable {};

std::vector<std::string> Names(const std::vector<engine::SceneObject*>& objects) {
    std::vector<std::string> out;
    for (const engine::SceneObject* o : objects) out.push_back(o->name);
    return out;
}
template <class T>
std::vector<std::string> Names(const std::vector<T*>& components) {
    std::vector<std::string> out;
    for (const T* c : components) out.push_back(c->name());
    return out;
}

// Looking up the few components of an object and its children takes nothing from the heap.
TEST(Lookup, ComponentsOfAnObjectAndItsChildrenWithoutAllocating) {
    TestEngine t;
    engine::SceneObject& root = t.engine.CreateObject("root");
    root.AddComponent<Door>();
    for (int i = 0; i < 5; ++i) {
        engine::SceneObject& child = t.engine.CreateObject("child", &root.transform());
        child.AddComponent<MathDoor>();
        child.AddComponent<Pad>();
    }
    const size_t before = bench::gAllocations;
    size_t doors = 0, pads = 0;
    for (Door* d : root.GetComponentsInChildren<Door>()) doors += d != nullptr ? 1 : 0;
    for (Pad* p : root.GetComponentsInChildren<Pad>()) pads += p != nullptr ? 1 : 0;
    doors += root.GetComponents<Door>().size();
    EXPECT_EQ(bench::gAllocations - before, 0u);
    EXPECT_EQ(doors, 7u);
    EXPECT_EQ(pads, 5u);
}

// A level's end clears away objects of many tags and types in one frame: the indexes note the
// lists to sweep without growing anything.
TEST(Lookup, RemovingObjectsOfManyTagsAndTypesWithoutAllocating) {
    TestEngine t;
    engine::Engine& e = t.engine;
    std::vector<engine::Ref<engine::SceneObject>> made;
    for (int i = 0; i < 40; ++i) {
        engine::SceneObject& o = e.CreateObject("o");
        o.SetTag("tag" + std::to_string(i));
        if (i % 3 == 0) o.AddComponent<Door>();
        if (i % 3 == 1) o.AddComponent<Pad>();
        if (i % 3 == 2) o.AddComponent<SteeredCart>();
        made.emplace_back(&o);
    }
    // The objects start; the engine's first destruction makes its list of a tree once.
    e.Destroy(e.CreateObject("first"));
    e.Step(1.0 / 60.0);
    const size_t before = bench::gAllocations;
    for (auto& o : made) e.Destroy(*o);
    e.Step(1.0 / 60.0);
    EXPECT_EQ(bench::gAllocations - before, 0u);
    EXPECT_EQ(e.FindObjectOfType<Door>(), nullptr);
    EXPECT_EQ(e.FindWithTag("tag7"), nullptr);
}

TEST(Lookup, ByTypeInCreationOrderOverDerivedTypes) {
    TestEngine t;
    engine::Engine& e = t.engine;
    EXPECT_EQ(e.FindObjectOfType<Door>(), nullptr);  // asked before any door exists
    e.CreateObject("pad").AddComponent<Pad>();
    auto& hidden = e.CreateObject("hidden");
    hidden.AddComponent<MathDoor>();
    hidden.SetActive(false);
    e.CreateObject("math").AddComponent<MathDoor>();
    e.CreateObject("plain").AddComponent<Door>();

    EXPECT_EQ(e.FindObjectOfType<Door>()->name(), "math");
    EXPECT_EQ(e.FindObjectOfType<Door>(true)->name(), "hidden");
    EXPECT_EQ(Names(e.FindObjectsOfType<Door>()), (std::vector<std::string>{"math", "plain"}));
    EXPECT_EQ(Names(e.FindObjectsOfType<Door>(true)),
              (std::vector<std::string>{"hidden", "math", "plain"}));
    EXPECT_EQ(Names(e.FindObjectsOfType<MathDoor>()), (std::vector<std::string>{"math"}));

    // Gone at once, and still gone once the index is swept at the end of the frame.
    e.DestroyImmediate(*e.Find("math"));
    EXPECT_EQ(e.FindObjectOfType<Door>()->name(), "plain");
    e.Destroy(*e.FindObjectOfType<Door>());
    t.Frames(1);
    EXPECT_EQ(e.FindObjectOfType<Door>(), nullptr);
    EXPECT_EQ(e.FindObjectOfType<engine::Component>()->name(), "pad");

    // A type whose every component went is found again when one comes back.
    e.DestroyImmediate(hidden);
    t.Frames(1);
    EXPECT_EQ(e.FindObjectOfType<MathDoor>(true), nullptr);
    e.CreateObject("again").AddComponent<MathDoor>();
    EXPECT_EQ(e.FindObjectOfType<Door>()->name(), "again");

    std::vector<Door*> buffer{nullptr, nullptr, nullptr};
    e.FindObjectsOfType(buffer);
    EXPECT_EQ(Names(buffer), (std::vector<std::string>{"again"}));
}

TEST(Lookup, ByAnInterfaceOverTheTypesThatImplementIt) {
    TestEngine t;
    engine::Engine& e = t.engine;
    e.CreateObject("cart").AddComponent<SteeredCart>();
    e.CreateObject("pad").AddComponent<Pad>();
    e.CreateObject("runner").AddComponent<SteeredRunner>();
    e.CreateObject("second cart").AddComponent<SteeredCart>();
    std::vector<std::string> names;
    for (Steerable* s : e.FindObjectsOfType<Steerable>())
        names.push_back(dynamic_cast<engine::Component*>(s)->name());
    EXPECT_EQ(names, (std::vector<std::string>{"cart", "runner", "second cart"}));
    EXPECT_EQ(dynamic_cast<engine::Component*>(e.FindObjectOfType<Steerable>())->name(), "cart");
}

TEST(Lookup, ByTagFollowsTagChangesActivityAndDestruction) {
    TestEngine t;
    engine::Engine& e = t.engine;
    auto& first = e.CreateObject("first");
    auto& second = e.CreateObject("second");
    auto& third = e.CreateObject("third");
    second.SetTag("Money");
    third.SetTag("Money");
    EXPECT_EQ(e.FindWithTag("Money"), &second);
    EXPECT_EQ(e.FindWithTag("Door"), nullptr);
    EXPECT_TRUE(e.FindObjectsWithTag("Door").empty());
    EXPECT_EQ(Names(e.FindObjectsWithTag("Untagged")), (std::vector<std::string>{"first"}));

    // Re-tagged, an older object takes its place by creation, not by when it was tagged.
    first.SetTag("Money");
    EXPECT_EQ(first.tag(), "Money");
    EXPECT_TRUE(e.FindObjectsWithTag("Untagged").empty());
    EXPECT_EQ(Names(e.FindObjectsWithTag("Money")),
              (std::vector<std::string>{"first", "second", "third"}));

    first.SetActive(false);
    EXPECT_EQ(e.FindWithTag("Money"), &second);
    EXPECT_EQ(e.FindWithTag("Money", true), &first);
    e.DestroyImmediate(second);
    e.Destroy(third);
    std::vector<engine::SceneObject*> found{&first};
    e.FindObjectsWithTag("Money", found);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"third"}));  // not destroyed yet
    t.Frames(1);
    EXPECT_EQ(e.FindWithTag("Money"), nullptr);
    EXPECT_EQ(Names(e.FindObjectsWithTag("Money", true)), (std::vector<std::string>{"first"}));

    // Copies carry their tag into the index.
    auto& child = e.CreateObject("child", &first.transform());
    child.SetTag("Door");
    EXPECT_EQ(e.FindWithTag("Door"), nullptr);  // under an inactive parent
    first.SetActive(true);
    EXPECT_EQ(e.FindWithTag("Door"), &child);
}

// A base that must act first claims in OnPreCreate; a component removed there is never created.
class Claimer : public engine::Component {
public:
    Journal* journal = nullptr;
    bool refuse = false;
    void OnPreCreate() override {
        journal->Add(name(), "OnPreCreate");
        if (refuse) engine().DestroyImmediate(sceneObject());
    }
    void OnCreate() override { journal->Add(name(), "OnCreate"); }
    void OnDestroy() override { journal->Add(name(), "OnDestroy"); }
};

TEST(Lookup, ObjectsRemovedBeforeCreationGetNoLifecycleCalls) {
    TestEngine t;
    for (bool refuse : {false, true}) {
        engine::SceneObject& o = t.engine.CreateObject(refuse ? "refused" : "kept");
        engine::Engine::CreationBatch batch(t.engine);
        Claimer& c = o.AddComponent<Claimer>();
        c.journal = &t.journal;
        c.refuse = refuse;
        AddProbe(o, t.journal, "probe");
    }
    EXPECT_EQ(t.journal.lines,
              (std::vector<std::string>{"kept.OnPreCreate", "kept.OnCreate", "probe.OnCreate",
                                        "probe.OnEnable", "refused.OnPreCreate"}));
    EXPECT_EQ(t.engine.Find("refused"), nullptr);
}

}  // namespace
