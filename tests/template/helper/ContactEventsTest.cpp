/*
 * Checks the components that turn trigger and collision callbacks into enter and exit events,
 * filtered by the other object's tag. Most tests call the callbacks directly, which gives exact
 * control over their order and time, and one goes through the physics world. Listeners append a
 * line to raised, so a single comparison checks which events came, for whom and in what order.
 * Components marked for destruction are gone only after a frame has run.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "template/helper/CollisionEvents.h"
#include "template/helper/TriggerEvents.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Helper::CollisionEvents;
using TamselTemplate::Helper::TriggerEvents;

// The gate carries the component under test and accepts two tags. The listeners are attached in
// the constructor, so each test only sets options and sends contacts.
struct ContactEventsTest : ::testing::Test {
    FlowWorld w;
    engine::SceneObject& gate = w.Object("Gate");
    TriggerEvents& events = gate.AddComponent<TriggerEvents>();
    std::vector<std::string> raised;

    ContactEventsTest() {
        events.tags = {{"Player"}, {"WorkTable"}};
        events.enter.AddListener(
            [this](engine::Ref<engine::SceneObject> o) { raised.push_back("enter " + o->name); });
        events.exit.AddListener(
            [this](engine::Ref<engine::SceneObject> o) { raised.push_back("exit " + o->name); });
    }
    engine::BoxCollider& Collider(const char* name, const char* tag) {
        auto& o = w.Object(name);
        o.SetTag(tag);
        return o.AddComponent<engine::BoxCollider>();
    }
};

TEST_F(ContactEventsTest, AcceptedTagsAreRaisedAndPrinted) {
    auto& player = Collider("Runner", "Player");
    auto& coin = Collider("Coin", "Money");
    events.printOnContact = true;
    // Money is not among the accepted tags, so the coin is neither raised nor printed.
    events.OnTriggerEnter(coin);
    events.OnTriggerEnter(player);
    events.OnTriggerExit(player);
    EXPECT_EQ(raised, (std::vector<std::string>{"enter Runner", "exit Runner"}));
    EXPECT_EQ(w.Lines(engine::LogLevel::Info),
              (std::vector<std::string>{"Runner entered to trigger", "Runner exit from trigger"}));
}

TEST_F(ContactEventsTest, DelayIgnoresExitsOnlyAndIgnoredCollidersNeverReport) {
    auto& player = Collider("Runner", "Player");
    auto& table = Collider("Table", "WorkTable");
    events.delay = 1.0f;
    events.printOnContact = true;
    // The table's tag is accepted, so only the ignore list can keep it silent.
    events.AddIgnoredCollider(&table);
    w.Seconds(0.5);
    events.OnTriggerEnter(player);
    // Half a second in, the exit falls within the 1 s delay and is lost, while the entry just
    // before it counts. At 1.1 s the same exit is reported.
    events.OnTriggerExit(player);
    events.OnTriggerEnter(table);
    EXPECT_EQ(raised, std::vector<std::string>{"enter Runner"});
    w.Seconds(0.6);
    events.OnTriggerExit(player);
    events.OnTriggerExit(table);
    EXPECT_EQ(raised, (std::vector<std::string>{"enter Runner", "exit Runner"}));
    // One line for the entry and one for the late exit: what is not raised is not printed either.
    EXPECT_EQ(w.Lines(engine::LogLevel::Info).size(), 2u);
}

TEST_F(ContactEventsTest, DestroyOnEnterReportsTheFirstEntryOnly) {
    auto& a = Collider("A", "Player");
    auto& b = Collider("B", "Player");
    events.destroyOnEnter = true;
    events.OnTriggerEnter(a);
    events.OnTriggerEnter(b);  // same step, before the removal
    w.Frames(1);
    EXPECT_EQ(raised, std::vector<std::string>{"enter A"});
    // Only the component is removed and its object lives on, so the fixture's events reference
    // must not be used after this frame.
    EXPECT_EQ(gate.GetComponent<TriggerEvents>(), nullptr);
    EXPECT_TRUE(gate.IsAlive());
}

TEST_F(ContactEventsTest, DestroyOnExitRemovesTheWholeObject) {
    auto& a = Collider("A", "Player");
    events.destroyOnExit = true;
    // A Ref tests false once its object is destroyed, which the plain gate reference could not
    // show.
    engine::Ref<engine::SceneObject> object = &gate;
    events.OnTriggerEnter(a);
    events.OnTriggerExit(a);
    w.Frames(1);
    EXPECT_EQ(raised, (std::vector<std::string>{"enter A", "exit A"}));
    EXPECT_FALSE(object);
}

// Through the physics world: a kinematic runner crosses a trigger at the end of a track.
TEST_F(ContactEventsTest, ARunnerCrossingTheTriggerRaisesEnterAndExitOnce) {
    gate.AddComponent<engine::BoxCollider>().isTrigger = true;
    gate.transform().SetPosition({0, 0, 2});
    auto& runner = Collider("Runner", "Player");
    // The body is moved by setting its transform, so it is kinematic and the simulation does not
    // push it around.
    runner.sceneObject().AddComponent<engine::Rigidbody>().isKinematic = true;
    for (int i = 0; i < 60; ++i) {
        // Goes from z = 0 to 5.9 in steps of 0.1, passing the gate's centre at 2 in step 20 and
        // leaving it well behind before the loop ends.
        runner.transform().SetPosition({0, 0, i * 0.1f});
        w.Frames(1);
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"enter Runner", "exit Runner"}));
}

TEST(CollisionEventsTest, AcceptedTagsAreRaisedOnContactBeginAndEnd) {
    FlowWorld w;
    auto& events = w.Object("Wall").AddComponent<CollisionEvents>();
    events.tags = {"Money"};
    std::vector<std::string> raised;
    events.enter.AddListener(
        [&](engine::Ref<engine::SceneObject> o) { raised.push_back("enter " + o->name); });
    events.exit.AddListener(
        [&](engine::Ref<engine::SceneObject> o) { raised.push_back("exit " + o->name); });
    auto& coin = w.Object("Coin");
    coin.SetTag("Money");
    // Gets no tag, so its contact below must not be raised.
    auto& rock = w.Object("Rock");
    // Built by hand with only the collider filled in, which is enough for the component to find
    // the object and its tag.
    engine::Collision c;
    c.collider = &coin.AddComponent<engine::BoxCollider>();
    engine::Collision r;
    r.collider = &rock.AddComponent<engine::BoxCollider>();
    events.OnCollisionEnter(r);
    events.OnCollisionEnter(c);
    events.OnCollisionExit(c);
    EXPECT_EQ(raised, (std::vector<std::string>{"enter Coin", "exit Coin"}));
}

}  // namespace
