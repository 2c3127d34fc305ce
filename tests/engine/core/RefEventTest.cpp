/*
 * Checks references that notice when their target is destroyed, and events that call their
 * subscribers in the order they joined. Both rest on the engine's handles: a reference stops
 * resolving once its object is gone, and an event passes over handlers whose owner is gone. The
 * event cases collect the received values in a vector shared by the handlers, so its content shows
 * who was called, in which order and with what. A handler that throws is logged and the rest still
 * run.
 */
#include <gtest/gtest.h>

#include "bench/Allocations.h"
#include "tests/engine/core/Probe.h"

using namespace enginetest;

namespace {

class Listener : public engine::Component {
public:
    std::vector<int>* seen = nullptr;
    int tag = 0;
    // The number holds both caller and value: tag 3 raised with 5 gives 305. The vector must be
    // set before the event is raised, as it is used unchecked.
    void OnValue(int v) { seen->push_back(tag * 100 + v); }
    void Throw(int) { throw std::runtime_error("boom"); }
};

TEST(Ref, EmptyOnceTargetDestroyedAndThrowsOnUse) {
    TestEngine t;
    auto& obj = t.engine.CreateObject("a");
    engine::Ref<engine::SceneObject> r = &obj;
    // Refers to a part of the object, which must turn empty along with the object.
    engine::Ref<engine::Transform> tr = &obj.transform();
    EXPECT_TRUE(r);
    EXPECT_EQ(r.Get(), &obj);
    t.engine.DestroyImmediate(obj);
    EXPECT_FALSE(r);
    EXPECT_EQ(tr.Get(), nullptr);
    // Get() answers null for a lost target, but access through the arrow throws.
    EXPECT_THROW(r->SetActive(false), engine::MissingReference);
    // A new object may reuse the slot, never the generation.
    auto& other = t.engine.CreateObject("b");
    EXPECT_FALSE(r);
    EXPECT_NE(r.handle(), other.handle());
}

TEST(Ref, RefsFromAnotherEngineNeverResolve) {
    engine::Handle old;
    {
        TestEngine a;
        old = a.engine.CreateObject("x").handle();
    }
    TestEngine b;
    // Gives the second engine a live object of its own, so the old handle has something it could
    // be mistaken for.
    b.engine.CreateObject("y");
    EXPECT_FALSE(engine::Ref<engine::SceneObject>::FromHandle(old));
}

TEST(Event, SnapshotOrderDeadOwnersAndThrowingHandlers) {
    TestEngine t;
    std::vector<int> seen;
    engine::Event<int> ev;
    auto make = [&](int tag) -> Listener& {
        Listener& l = t.engine.CreateObject("l").AddComponent<Listener>();
        l.seen = &seen;
        l.tag = tag;
        return l;
    };
    Listener& a = make(1);
    Listener& thrower = make(2);
    Listener& b = make(3);
    ev.Subscribe(&a, &Listener::OnValue);
    ev.Subscribe(&thrower, &Listener::Throw);
    ev.Subscribe(&b, &Listener::OnValue);
    // Added while raised: waits for the next raise.
    ev.Subscribe([&](int v) {
        seen.push_back(v);
        // Joins during the call, once for each raise, so every Invoke leaves one more handler
        // behind.
        ev.Subscribe([&](int w) { seen.push_back(-w); });
    });
    ev.Invoke(5);
    // a gives 105, the thrower in the middle adds nothing and does not stop the rest, b gives 305
    // and the lambda 5. The handler added meanwhile would have shown as -5.
    EXPECT_EQ(seen, (std::vector<int>{105, 305, 5}));
    EXPECT_TRUE(t.log.Contains(engine::LogLevel::Error, "Listener event handler: boom"));

    seen.clear();
    ev.Unsubscribe(&thrower, &Listener::Throw);
    t.engine.DestroyImmediate(a.sceneObject());
    ev.Invoke(7);
    // -7 comes from the handler added during the first raise. The one added during this raise
    // stays silent.
    EXPECT_EQ(seen, (std::vector<int>{307, 7, -7}));
    EXPECT_EQ(ev.size(), 4u);  // b and three lambdas; a was dropped
}

TEST(Event, UnsubscribeRemovesOnlyThatPair) {
    TestEngine t;
    std::vector<int> seen;
    Listener& a = t.engine.CreateObject("a").AddComponent<Listener>();
    a.seen = &seen;
    engine::Event<int> ev;
    ev.Subscribe(&a, &Listener::OnValue);
    ev.Subscribe(&a, &Listener::OnValue);
    ev.Unsubscribe(&a, &Listener::Throw);  // not subscribed: nothing happens
    // The same pair joined twice and one entry is removed, so a single call remains.
    ev.Unsubscribe(&a, &Listener::OnValue);
    ev.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

// The components of a screen shown for the first time join its events in play: a method of an
// owner, or a few of them, joins without touching the heap once the event has its first.
TEST(Event, MethodsJoinWithoutAllocating) {
    TestEngine t;
    std::vector<int> seen;
    // Room for the 8 + 7 = 15 values recorded below, so that the vector itself does not allocate
    // while the heap is being counted.
    seen.reserve(16);
    std::vector<Listener*> owners;
    for (int i = 0; i < 8; ++i) {
        Listener& l = t.engine.CreateObject("l").AddComponent<Listener>();
        l.seen = &seen;
        l.tag = i + 1;
        owners.push_back(&l);
    }
    engine::Event<int> ev;
    // The first subscription lies outside the count, as it may set up the event's storage.
    ev.Subscribe(owners[0], &Listener::OnValue);
    const size_t before = bench::gAllocations;
    for (size_t i = 1; i < owners.size(); ++i) ev.Subscribe(owners[i], &Listener::OnValue);
    ev.Invoke(5);
    // Owner 3 carries tag 4, so 406 is missing from the second round.
    ev.Unsubscribe(owners[3], &Listener::OnValue);
    ev.Invoke(6);
    EXPECT_EQ(bench::gAllocations - before, 0u);
    EXPECT_EQ(seen, (std::vector<int>{105, 205, 305, 405, 505, 605, 705, 805, 106, 206, 306, 506,
                                      606, 706, 806}));
}

TEST(Event, CallablesBoundToAnOwnerLiveAsLongAsIt) {
    TestEngine t;
    std::vector<int> seen;
    engine::Event<int> ev;
    Listener& a = t.engine.CreateObject("a").AddComponent<Listener>();
    Listener& b = t.engine.CreateObject("b").AddComponent<Listener>();
    struct Plain {
    } plain;  // not an engine object: never dropped by itself
    ev.Subscribe(&a, [&](int v) { seen.push_back(100 + v); });
    // A lambda cannot be named again to remove it, so the returned token is kept for Unsubscribe.
    // The handler is tied to b's life all the same.
    const uint64_t bToken = ev.Subscribe(&b, [&](int v) { seen.push_back(200 + v); });
    ev.Subscribe(&plain, [&](int v) { seen.push_back(300 + v); });
    ev.Subscribe(&b, [&](int) { throw std::runtime_error("bad"); });
    ev.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{101, 201, 301}));
    EXPECT_TRUE(t.log.Contains(engine::LogLevel::Error, "Listener event handler: bad"));

    seen.clear();
    ev.Unsubscribe(bToken);
    t.engine.DestroyImmediate(a.sceneObject());
    EXPECT_EQ(ev.size(), 2u);  // a's handler no longer counts
    ev.Invoke(2);
    // Only the plain owner's handler records a value. The other one left is b's, which throws
    // again.
    EXPECT_EQ(seen, (std::vector<int>{302}));
    t.engine.DestroyImmediate(b.sceneObject());
    EXPECT_EQ(ev.size(), 1u);
}

TEST(Event, SnapshotAnnouncesToTheSubscribersOfItsMoment) {
    TestEngine t;
    std::vector<int> seen;
    // Declared outside the block so that it is still there when the event has been destroyed.
    engine::EventSnapshot<int> later;
    Listener& gone = t.engine.CreateObject("gone").AddComponent<Listener>();
    gone.seen = &seen;
    gone.tag = 9;
    {
        engine::Event<int> ev;
        ev.Subscribe([&](int v) { seen.push_back(v); });
        ev.Subscribe(&gone, &Listener::OnValue);
        later = ev.Snapshot();
        ev.Subscribe([&](int v) { seen.push_back(-v); });  // joins after: not in the snapshot
        EXPECT_EQ(later.size(), 2u);
        ev.Invoke(1);
        // The event itself also calls the late joiner, hence the -1; 901 is tag 9 with value 1.
        EXPECT_EQ(seen, (std::vector<int>{1, 901, -1}));
    }
    seen.clear();
    t.engine.DestroyImmediate(gone.sceneObject());
    // The snapshot keeps its list, but an entry whose owner is destroyed no longer counts.
    EXPECT_EQ(later.size(), 1u);
    later.Invoke(2);  // outlives the event; the destroyed owner is skipped
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

}  // namespace
