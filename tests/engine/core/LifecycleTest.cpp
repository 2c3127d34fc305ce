/*
 * Steps a small engine frame by frame and checks when component callbacks run, in which order, and
 * what is left after objects go. For the order checks, AddProbe attaches a component that writes
 * lines such as "a.Start" into the journal of the test's own engine, and Frames advances time.
 * Creation, activation and destruction calls land in the same journal as the per-frame ones, so
 * several cases clear it just before the stretch they compare. Others count through small local
 * components instead, and the last two look at game time against real time.
 */
#include <gtest/gtest.h>

#include "bench/Allocations.h"
#include "tests/engine/core/Probe.h"

using namespace enginetest;
using engine::SceneObject;

namespace {

using Lines = std::vector<std::string>;

TEST(Lifecycle, CreationThenStartOnceBeforeTheFirstUpdate) {
    TestEngine t;
    Journal& j = t.journal;
    SceneObject& a = t.engine.CreateObject("a");
    AddProbe(a, j, "a");
    // Both lines are there before any frame has run, because AddProbe closes its creation batch as
    // it returns. Start still waits for the first frame.
    EXPECT_EQ(j.lines, (Lines{"a.OnCreate", "a.OnEnable"}));
    t.Frames(2);
    EXPECT_EQ(j.lines, (Lines{"a.OnCreate", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
}

TEST(Lifecycle, BatchCreatesEveryComponentBeforeAnyStart) {
    TestEngine t;
    Journal& j = t.journal;
    {
        // Holds the creation calls back until the closing brace. The journal and id are set only
        // after AddComponent returns, and a probe without a journal writes nothing, so without the
        // batch the OnCreate and OnEnable lines would be lost.
        engine::Engine::CreationBatch batch(t.engine);
        for (const char* id : {"a", "b"}) {
            Probe& p = t.engine.CreateObject(id).AddComponent<Probe>();
            p.journal = &j;
            p.id = id;
        }
        EXPECT_TRUE(j.lines.empty());
    }
    t.Frames(1);
    // Creation goes object by object, OnCreate with its OnEnable, while Start and Update are each
    // a full pass over both objects.
    EXPECT_EQ(j.lines, (Lines{"a.OnCreate", "a.OnEnable", "b.OnCreate", "b.OnEnable", "a.Start",
                              "b.Start", "a.Update", "b.Update"}));
}

TEST(Lifecycle, InactiveObjectIsCreatedAtItsFirstActivation) {
    TestEngine t;
    Journal& j = t.journal;
    SceneObject& a = t.engine.CreateObject("a");
    // Switched off before the probe is added, so that even OnCreate has to wait. Done the other
    // way round, the creation calls would already be in the journal.
    a.SetActive(false);
    AddProbe(a, j, "a");
    t.Frames(1);
    EXPECT_TRUE(j.lines.empty());
    a.SetActive(true);
    t.Frames(1);
    EXPECT_EQ(j.lines, (Lines{"a.OnCreate", "a.OnEnable", "a.Start", "a.Update"}));
}

// Pooled objects wait inactive for many frames and come out in any order.
TEST(Lifecycle, StartsRunInCreationOrderWhateverTheOrderOfActivation) {
    TestEngine t;
    Journal& j = t.journal;
    std::vector<SceneObject*> pool;
    for (const char* id : {"a", "b", "c"}) {
        SceneObject& o = t.engine.CreateObject(id);
        o.SetActive(false);
        AddProbe(o, j, id);
        pool.push_back(&o);
    }
    t.Frames(3);
    // Wakes c, then a, then b, an order that differs from creation, so a start queue filled in
    // order of activation would show up as c, a, b.
    for (int i : {2, 0, 1}) pool[static_cast<size_t>(i)]->SetActive(true);
    // Drops the OnCreate and OnEnable lines, which are written during SetActive itself and follow
    // the order of activation. Only the passes of the next frame are compared.
    j.lines.clear();
    t.Frames(1);
    EXPECT_EQ(j.lines,
              (Lines{"a.Start", "b.Start", "c.Start", "a.Update", "b.Update", "c.Update"}));
}

// Its Start switches on the targets in list order, so their OnCreate and OnEnable run nested
// inside that Start, in the middle of the engine's pass over pending starts.
class Activator : public engine::Component {
public:
    std::vector<SceneObject*> targets;
    void Start() override {
        for (SceneObject* o : targets) o->SetActive(true);
    }
};

// The starts of one frame are one pass in creation order: what a Start wakes up ahead of it in
// that order starts in the same pass, what it wakes up behind it waits for the next frame.
TEST(Lifecycle, AStartThatWakesOthersStartsThoseStillAheadInTheSamePass) {
    TestEngine t;
    Journal& j = t.journal;
    SceneObject& early = t.engine.CreateObject("early");
    early.SetActive(false);
    AddProbe(early, j, "early");
    SceneObject& actor = t.engine.CreateObject("act");
    actor.SetActive(false);
    actor.AddComponent<Activator>().targets = {&early};
    SceneObject& late = t.engine.CreateObject("late");
    late.SetActive(false);
    AddProbe(late, j, "late");
    // Added afterwards because late has to be created after the actor to lie ahead of it in the
    // pass. The creation order is early, act, late.
    actor.GetComponent<Activator>()->targets.push_back(&late);
    // Idle frames with all three inactive. They leave no lines, as the list compared below begins
    // with early.OnCreate although nothing is cleared.
    t.Frames(2);
    actor.SetActive(true);
    t.Frames(1);
    // The pass stands at act when both wake up: late is still to come and starts now, early is
    // already behind. Early gets no Update either, since an Update does not come before its Start.
    EXPECT_EQ(j.lines, (Lines{"early.OnCreate", "early.OnEnable", "late.OnCreate", "late.OnEnable",
                              "late.Start", "late.Update"}));
    j.lines.clear();
    t.Frames(1);
    EXPECT_EQ(j.lines, (Lines{"early.Start", "early.Update", "late.Update"}));
}

TEST(Lifecycle, ParentActivationReachesChildrenAndComponentFlag) {
    TestEngine t;
    Journal& j = t.journal;
    SceneObject& parent = t.engine.CreateObject("parent");
    SceneObject& child = t.engine.CreateObject("child", &parent.transform());
    Probe& p = AddProbe(child, j, "c");
    j.lines.clear();

    // Gives the first c.OnDisable. The child's own flag stays true; only its state in the
    // hierarchy changes.
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    child.SetActive(false);  // no change in the hierarchy: no call
    child.SetActive(true);
    // The child's own flag is true again by now, so the parent's return is enough to give
    // c.OnEnable.
    parent.SetActive(true);
    // Switches off the component alone while its object stays active, which gives the second
    // c.OnDisable. No frame has run so far, so Start is still pending and comes only after the
    // component is enabled again.
    p.SetEnabled(false);
    t.Frames(1);  // disabled: no Start, no Update
    p.SetEnabled(true);
    t.Frames(1);
    EXPECT_EQ(j.lines, (Lines{"c.OnDisable", "c.OnEnable", "c.OnDisable", "c.OnEnable", "c.Start",
                              "c.Update"}));
}

// Counts how many of its kind are enabled.
class Lamp : public engine::Component {
public:
    // Must be set before OnEnable runs, as both callbacks write through it unchecked. The batch in
    // the test below leaves the time for that.
    int* lit = nullptr;
    void OnEnable() override { ++*lit; }
    void OnDisable() override { --*lit; }
};

// A pile of pooled coins under one parent switched off and on: every child is reached, those after
// a sibling whose own children outgrew the engine's room included, and once that room has grown
// the switch takes nothing from the heap (counted by LookupTest's replaced allocator).
TEST(Lifecycle, ActivatingAWideTreeReachesEveryChildAndThenAllocatesNothing) {
    TestEngine t;
    int lit = 0;
    SceneObject& root = t.engine.CreateObject("root");
    {
        engine::Engine::CreationBatch batch(t.engine);
        // The pile of 1500 comes first so that the pile of 20 is the sibling visited after the
        // large one.
        for (int wide : {1500, 20}) {
            SceneObject& pile = t.engine.CreateObject("pile", &root.transform());
            for (int i = 0; i < wide; ++i)
                t.engine.CreateObject("coin", &pile.transform()).AddComponent<Lamp>().lit = &lit;
        }
    }
    ASSERT_EQ(lit, 1520);
    t.Frames(1);
    // This first round trip may allocate while the engine's working room grows. The one measured
    // below must find it large enough.
    root.SetActive(false);
    EXPECT_EQ(lit, 0);
    root.SetActive(true);
    EXPECT_EQ(lit, 1520);

    const size_t before = bench::gAllocations;
    root.SetActive(false);
    // Kept in a local and checked later, so that no assertion runs between the two readings of the
    // allocation counter.
    const int off = lit;
    root.SetActive(true);
    EXPECT_EQ(bench::gAllocations - before, 0u);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(lit, 1520);
}

TEST(Lifecycle, ReparentingUnderInactiveParentDisables) {
    TestEngine t;
    Journal& j = t.journal;
    SceneObject& off = t.engine.CreateObject("off");
    off.SetActive(false);
    SceneObject& a = t.engine.CreateObject("a");
    AddProbe(a, j, "a");
    j.lines.clear();
    // Takes effect inside SetParent, without a frame: under the inactive parent the object stops
    // being active in the hierarchy, and moving it back to the top level on the next line enables
    // it again.
    a.transform().SetParent(&off.transform());
    a.transform().SetParent(nullptr);
    EXPECT_EQ(j.lines, (Lines{"a.OnDisable", "a.OnEnable"}));
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheHierarchy) {
    TestEngine t;
    Journal& j = t.journal;
    SceneObject& a = t.engine.CreateObject("a");
    SceneObject& child = t.engine.CreateObject("child", &a.transform());
    AddProbe(a, j, "a");
    AddProbe(child, j, "c");
    // The references see each object's end without keeping it alive. The child is not passed to
    // Destroy itself, so its empty reference shows that it went with its parent.
    engine::Ref<SceneObject> aRef = &a, childRef = &child;

    class Killer : public engine::Component {
    public:
        engine::Ref<SceneObject> victim;
        bool stillThere = false;
        void Update() override {
            engine().Destroy(*victim);
            // Read right after Destroy in the same Update: the reference still resolves, because
            // removal waits for the end of the frame. The flag starts out false, so true also
            // proves that this Update ran.
            stillThere = static_cast<bool>(victim);
        }
    };
    // Created last, so its Update comes after those of a and c in the same frame.
    SceneObject& k = t.engine.CreateObject("killer");
    Killer& killer = k.AddComponent<Killer>();
    killer.victim = aRef;
    j.lines.clear();
    t.Frames(1);
    EXPECT_TRUE(killer.stillThere);
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(childRef);
    // The victims ran their Update in the frame they were destroyed, then disable before destroy.
    EXPECT_EQ(j.lines, (Lines{"a.Start", "c.Start", "a.Update", "c.Update", "a.OnDisable",
                              "c.OnDisable", "a.OnDestroy", "c.OnDestroy"}));
    // Only the killer is left at the top level.
    EXPECT_EQ(t.engine.RootObjects().size(), 1u);
}

// Destroyed entries stay as holes in the engine's lists for a while and are closed in a batch:
// ticks, look-ups and the object list keep creation order on both sides of that.
TEST(Lifecycle, CreationOrderHoldsAcrossManyDestructions) {
    TestEngine t;
    Journal& j = t.journal;
    // Plain pointers that do not notice destruction, so an index may be given to wave only once.
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 12; ++i) {
        SceneObject& o = t.engine.CreateObject(std::to_string(i));
        AddProbe(o, j, std::to_string(i));
        objects.push_back(&o);
    }
    t.Frames(1);
    const auto updates = [&] {
        j.lines.clear();
        t.Frames(1);
        return j.lines;
    };
    // Lists the probes found by type and then all objects, so each survivor appears twice, in
    // creation order both times.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const Probe* p : t.engine.FindObjectsOfType<Probe>()) out.push_back(p->name());
        for (const SceneObject* o : t.engine.AllObjects()) out.push_back(o->name);
        return out;
    };
    // One, then the rest but two in one frame; a new one comes after each.
    const auto wave = [&](std::vector<int> doomed) {
        for (int i : doomed) t.engine.Destroy(*objects[static_cast<size_t>(i)]);
        // Carries out the deferred destructions before the new object is made. The frame after it
        // runs the newcomer's Start, so updates() sees nothing but Update lines.
        t.Frames(1);
        AddProbe(t.engine.CreateObject("new"), j, "new");
        t.Frames(1);
    };
    wave({3});
    EXPECT_EQ(updates(),
              (Lines{"0.Update", "1.Update", "2.Update", "4.Update", "5.Update", "6.Update",
                     "7.Update", "8.Update", "9.Update", "10.Update", "11.Update", "new.Update"}));
    // Nine more go, which leaves 4, 11 and the first "new"; the second "new" joins behind them.
    wave({0, 1, 2, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(updates(), (Lines{"4.Update", "11.Update", "new.Update", "new.Update"}));
    EXPECT_EQ(names(), (Lines{"4", "11", "new", "new", "4", "11", "new", "new"}));
}

TEST(Lifecycle, DestroyImmediateTakesEffectAtOnce) {
    TestEngine t;
    Journal& j = t.journal;
    SceneObject& a = t.engine.CreateObject("a");
    AddProbe(a, j, "a");
    engine::Ref<SceneObject> ref = &a;
    t.engine.DestroyImmediate(a);
    EXPECT_FALSE(ref);
    EXPECT_EQ(t.engine.FindObjectOfType<Probe>(), nullptr);
    // No frame has run, so there is no Start, yet OnDisable and OnDestroy still come as the
    // counterparts of OnEnable and OnCreate.
    EXPECT_EQ(j.lines, (Lines{"a.OnCreate", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
    t.Frames(1);
    EXPECT_EQ(j.lines.size(), 4u);
}

TEST(Lifecycle, DelayedDestroyWaitsScaledSeconds) {
    TestEngine t;
    SceneObject& a = t.engine.CreateObject("a");
    engine::Ref<SceneObject> ref = &a;
    t.engine.Destroy(a, 0.5f);
    // 29 frames of 1/60 s make about 0.483 s, short of the 0.5 s delay; two more make about 0.517
    // s. The frame that lands right on 0.5 is not checked, as rounding could tip it either way.
    t.Frames(29, 1.0 / 60.0);
    EXPECT_TRUE(ref);
    t.Frames(2, 1.0 / 60.0);
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, FindsFirstActiveComponentAndLooksUpAlongTheHierarchy) {
    TestEngine t;
    Journal& j = t.journal;
    SceneObject& hidden = t.engine.CreateObject("hidden");
    // The oldest probe sits on an inactive object, so a plain search must pass over it to
    // midProbe, and a search that includes inactive objects must return it first.
    hidden.SetActive(false);
    Probe& hiddenProbe = AddProbe(hidden, j, "h");
    SceneObject& root = t.engine.CreateObject("root");
    SceneObject& mid = t.engine.CreateObject("mid", &root.transform());
    SceneObject& leaf = t.engine.CreateObject("leaf", &mid.transform());
    Probe& midProbe = AddProbe(mid, j, "m");

    EXPECT_EQ(t.engine.FindObjectOfType<Probe>(), &midProbe);
    EXPECT_EQ(t.engine.FindObjectOfType<Probe>(true), &hiddenProbe);
    EXPECT_EQ(leaf.GetComponentInParent<Probe>(), &midProbe);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), &midProbe);
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &midProbe);
    // The path is walked by name, one level for each part between slashes, starting below root.
    EXPECT_EQ(root.transform().Find("mid/leaf"), &leaf.transform());
    EXPECT_EQ(root.transform().GetChild(0), &mid.transform());
}

TEST(Lifecycle, ThrowingUpdateIsLoggedAndOthersStillRun) {
    TestEngine t;
    class Stale : public engine::Component {
    public:
        // Using the reference after its target has gone throws, which makes every Update of this
        // component fail.
        engine::Ref<engine::Transform> target;
        void Update() override { target->SetPosition({1, 2, 3}); }
    };
    class Counter : public engine::Component {
    public:
        int updates = 0;
        void Update() override { ++updates; }
    };
    SceneObject& gone = t.engine.CreateObject("gone");
    Stale& stale = t.engine.CreateObject("stale").AddComponent<Stale>();
    stale.target = &gone.transform();
    t.engine.DestroyImmediate(gone);
    // Created after the failing component, so its turn in each frame comes after the exception.
    Counter& counter = t.engine.CreateObject("counter").AddComponent<Counter>();
    t.Frames(2);
    EXPECT_EQ(counter.updates, 2);
    // Two frames give two errors, so a component that throws is called again in the next frame.
    // This is an ASSERT because the next check reads entry 0.
    ASSERT_EQ(t.log.Count(engine::LogLevel::Error), 2);
    EXPECT_NE(t.log.entries()[0].text.find("Stale.Update on 'stale': MissingReference"),
              std::string::npos)
        << t.log.entries()[0].text;
}

TEST(Time, CaptureFramerateFixesGameTimeButNotRealTime) {
    TestEngine t;
    engine::Time::SetCaptureFramerate(30);
    t.Frames(3, 0.1);
    // Each frame counts as 1/30 s of game time whatever is passed in: 3 x 1/30 = 0.1 s, while real
    // time adds up the passed 3 x 0.1 = 0.3 s.
    EXPECT_NEAR(engine::Time::time(), 0.1, 1e-6);
    EXPECT_NEAR(engine::Time::deltaTime(), 1.0 / 30.0, 1e-6);
    EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 0.3, 1e-6);
    EXPECT_NEAR(engine::Time::unscaledDeltaTime(), 0.1, 1e-6);
    // The scale applies on top of the fixed frame length: 0.5 x 1/30 s.
    engine::Time::SetTimeScale(0.5f);
    t.Frames(1, 0.1);
    EXPECT_NEAR(engine::Time::deltaTime(), 0.5 / 30.0, 1e-6);
}

TEST(Time, FixedStepsFollowScaledTime) {
    TestEngine t;
    class Fixed : public engine::Component {
    public:
        int steps = 0;
        float seenDelta = 0;
        void FixedUpdate() override {
            ++steps;
            // Inside a fixed step deltaTime is the length of the step, 0.02 s, and not the 0.05 s
            // of the frame.
            seenDelta = engine::Time::deltaTime();
        }
    };
    Fixed& f = t.engine.CreateObject("f").AddComponent<Fixed>();
    t.Frames(10, 0.05);  // 0.5 s of game time
    // 0.5 s / 0.02 s = 25. One frame holds 2.5 steps, so the unused half has to carry over;
    // dropping it would give only 20.
    EXPECT_EQ(f.steps, 25);
    EXPECT_FLOAT_EQ(f.seenDelta, 0.02f);
    // With the scale at zero game time stands still, so the count must stay at 25.
    engine::Time::SetTimeScale(0.0f);
    t.Frames(10, 0.05);
    EXPECT_EQ(f.steps, 25);
}

}  // namespace
