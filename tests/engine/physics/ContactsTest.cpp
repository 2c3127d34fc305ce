/*
 * Places boxes in a scene, steps the physics and checks which trigger and collision callbacks each
 * object received. Every callback of an object given a log adds a line such as "gate TriggerEnter
 * mover" to the shared lines, and the tests count those lines after stepping. Logs and bodies are
 * attached before the first step, so the first overlap is already recorded. Besides the plain
 * enter and exit, the cases cover colliders switched off and on, colliders on child objects, and
 * handlers that destroy objects or throw.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/tween/Tween.h"

namespace physicstest {
namespace {

using engine::SceneObject;

// Moves its transform in Update, as game code and tweens do between physics steps.
class Mover : public engine::Component {
public:
    Vec3 velocity{0.0f};
    void Update() override {
        transform().SetPosition(transform().position() + velocity * engine::Time::deltaTime());
    }
};

// One way of crossing the gate. Exactly one of the two colliders is the trigger, and the gate
// never has a body, so a pair reports only if the mover has one.
struct PassCase {
    const char* label;
    bool moverHasBody;
    bool moverKinematic;
    bool moverIsTrigger;  // else the gate is the trigger
    // Total lines are four times this: enter and exit, each on both sides. Zero means the crossing
    // must stay silent.
    int calls;            // of each kind on each side
};

class TriggerPass : public PhysicsFixture, public ::testing::WithParamInterface<PassCase> {};

// Something crosses a gate once: one enter and one exit on both sides, after the steps in which
// the overlap began and ended.
TEST_P(TriggerPass, OneEnterAndOneExitPerPair) {
    const PassCase& c = GetParam();
    SceneObject& gate = Object("gate", {0, 0, 5});
    Box(gate, {2, 2, 1}, !c.moverIsTrigger);
    Log(gate);
    SceneObject& mover = Object("mover", {0, 0, 0});
    Box(mover, {1, 1, 1}, c.moverIsTrigger);
    if (c.moverHasBody) {
        auto& rb = Body(mover, c.moverKinematic);
        rb.useGravity = false;
        // A dynamic body is driven by its velocity alone, with gravity off so that it flies
        // straight through. The other movers get a Mover instead, which sets the transform.
        if (!c.moverKinematic) rb.SetVelocity({0, 0, 5});
    }
    if (!c.moverHasBody || c.moverKinematic) mover.AddComponent<Mover>().velocity = {0, 0, 5};
    Log(mover);

    // At 5 m/s the mover ends near z = 7. The boxes part at z = 6 (gate face 5.5 plus half the
    // mover's depth), so the exit has been delivered by then.
    Steps(70);  // 1.4 s: crosses the gate between 0.9 s and 1.1 s
    EXPECT_GT(mover.transform().position().z, 6.5f) << c.label;
    EXPECT_EQ(Count("gate TriggerEnter mover"), c.calls) << c.label;
    EXPECT_EQ(Count("gate TriggerExit mover"), c.calls) << c.label;
    EXPECT_EQ(Count("mover TriggerEnter gate"), c.calls) << c.label;
    EXPECT_EQ(Count("mover TriggerExit gate"), c.calls) << c.label;
    ASSERT_EQ(lines.size(), 4u * c.calls) << c.label;
    if (c.calls == 0) return;
    EXPECT_EQ(lines[0], "gate TriggerEnter mover");
    EXPECT_EQ(lines[2], "gate TriggerExit mover");
}

// The tests are named by index because the labels contain spaces, which GoogleTest does not allow
// in test names.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerPass,
    ::testing::Values(PassCase{"kinematic body through a static trigger", true, true, false, 1},
                      PassCase{"dynamic body through a static trigger", true, false, false, 1},
                      PassCase{"kinematic trigger over a static box", true, true, true, 1},
                      PassCase{"moving static collider through a static trigger is silent", false,
                               false, false, 0}),
    [](const auto& p) { return std::string("Case") + std::to_string(p.index); });

TEST_F(PhysicsFixture, KinematicTweenedIntoStaticTriggerEntersOnce) {
    SceneObject& gate = Object("gate", {0, 0, 3});
    Box(gate, {2, 2, 2}, true);
    Log(gate);
    SceneObject& table = Object("table", {0, 0, 0});
    Box(table, {1, 1, 1});
    Body(table, true);
    Log(table);
    // The move takes 25 of the 60 steps. For the rest the table lies wholly inside, z 2.5 to 3.5
    // within the gate's 2 to 4, so a repeated enter would show up in the count.
    engine::tween::Move(table.transform(), {0, 0, 3}, 0.5f);
    Steps(60);
    EXPECT_EQ(Count("gate TriggerEnter table"), 1);
    EXPECT_EQ(Count("table TriggerEnter gate"), 1);
    EXPECT_EQ(Count("gate TriggerExit table"), 0);  // it stays inside
}

// All three boxes overlap and none has a body, which covers both a trigger against a solid box and
// two solid boxes.
TEST_F(PhysicsFixture, StaticCollidersNeverTouchEachOther) {
    SceneObject& a = Object("a", {0, 0, 0});
    Box(a, {2, 2, 2}, true);
    Log(a);
    SceneObject& b = Object("b", {0, 0.5f, 0});
    Box(b, {2, 2, 2});
    Log(b);
    SceneObject& c = Object("c", {0.5f, 0, 0});
    Box(c, {2, 2, 2});
    Log(c);
    Steps(10);
    EXPECT_TRUE(lines.empty());
}

// The pair vanishes with the collider; coming back is a fresh overlap.
TEST_F(PhysicsFixture, DisabledPairGetsNoExitAndReenablingEntersAgain) {
    struct Way {
        const char* label;
        std::function<void(SceneObject&, engine::BoxCollider&, bool)> set;
    };
    const Way ways[] = {
        {"collider enabled flag",
         [](SceneObject&, engine::BoxCollider& b, bool on) { b.SetEnabled(on); }},
        {"object active flag",
         [](SceneObject& o, engine::BoxCollider&, bool on) { o.SetActive(on); }},
    };
    for (const Way& way : ways) {
        // Both ways use the same object names, so old lines would add to the counts. Within one
        // way the counts run on, hence 2 enters after switching back on.
        lines.clear();
        SceneObject& gate = Object("gate", {0, 0, 0});
        Box(gate, {2, 2, 2}, true);
        Log(gate);
        SceneObject& player = Object("player", {0, 0, 0.5f});
        auto& box = Box(player, {1, 1, 1});
        Body(player, true);
        Steps(2);
        EXPECT_EQ(Count("gate TriggerEnter player"), 1) << way.label;
        way.set(player, box, false);
        Steps(3);
        EXPECT_EQ(Count("gate TriggerExit player"), 0) << way.label;
        way.set(player, box, true);
        Steps(2);
        EXPECT_EQ(Count("gate TriggerEnter player"), 2) << way.label;
        EXPECT_EQ(Count("gate TriggerExit player"), 0) << way.label;
        // Both objects go before the next way builds its own pair at the same place.
        engine.DestroyImmediate(gate);
        engine.DestroyImmediate(player);
        Steps(1);
        EXPECT_EQ(Count("gate TriggerExit player"), 0) << way.label;
    }
}

// The body sits on the parent and the collider on its child. One overlap must therefore reach both
// logs once, though the player has no collider of its own.
TEST_F(PhysicsFixture, ColliderOnAChildReportsToItsObjectAndToTheBody) {
    SceneObject& player = Object("player", {0, 0, 0});
    Body(player, true);
    Log(player);
    SceneObject& feet = Object("feet", {0, -1, 0}, &player.transform());
    Box(feet, {1, 0.5f, 1}, true);
    Log(feet);
    SceneObject& pad = Object("pad", {0, -1, 0});
    Box(pad, {2, 0.2f, 2});
    Steps(2);
    EXPECT_EQ(Count("feet TriggerEnter pad"), 1);
    EXPECT_EQ(Count("player TriggerEnter pad"), 1);
    EXPECT_EQ(feet.GetComponent<engine::Collider>()->attachedRigidbody(),
              player.GetComponent<engine::Rigidbody>());
}

// Several bodies enter one trigger in the same step; the first handler destroys some of them and
// the trigger itself is destroyed by another: the other deliveries skip what is gone.
TEST_F(PhysicsFixture, HandlersThatDestroyObjectsAreSafe) {
    SceneObject& pit = Object("pit", {0, 0, 0});
    Box(pit, {10, 1, 10}, true);
    auto& pitLog = Log(pit);
    std::vector<SceneObject*> coins;
    // The coins stand at x = -1.5, -0.5, 0.5 and 1.5, all within the pit, so four pairs begin in
    // the same step. The counts below rely on the pairs being delivered in the order the coins
    // were made.
    for (int i = 0; i < 4; ++i) {
        SceneObject& coin = Object("coin" + std::to_string(i), {float(i) - 1.5f, 0, 0});
        Box(coin, {0.5f, 0.5f, 0.5f});
        Body(coin, true);
        Log(coin);
        coins.push_back(&coin);
    }
    int calls = 0;
    pitLog.onTriggerEnter = [&](engine::Collider& other) {
        ++calls;
        if (other.name() == "coin0") {
            engine.DestroyImmediate(other.sceneObject());  // the other side of this call
            engine.DestroyImmediate(coins[1]->transform().sceneObject());  // a later pair
        }
        if (other.name() == "coin2") engine.DestroyImmediate(pit);  // the trigger itself
    };
    coins[3]->GetComponent<ContactLog>()->onTriggerEnter = [&](engine::Collider&) {
        engine.DestroyImmediate(*coins[3]);
    };
    Steps(3);
    EXPECT_EQ(calls, 2);  // coin0 and coin2; coin1 was gone, then the pit
    EXPECT_EQ(Count("coin1 TriggerEnter pit"), 0);
    EXPECT_EQ(Count("coin2 TriggerEnter pit"), 0);  // the pit died in its own handler
    EXPECT_EQ(Count("coin3 TriggerEnter pit"), 0);
    // Exceptions from handlers are logged as errors, so a count of zero shows that the skipped
    // deliveries did not throw either.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(PhysicsFixture, ThrowingHandlerIsLoggedAndDeliveryGoesOn) {
    SceneObject& gate = Object("gate", {0, 0, 0});
    Box(gate, {2, 2, 2}, true);
    // The exception must not escape the step. It becomes an error naming the component, callback
    // and object, and the player's side of the same pair is still told.
    Log(gate).onTriggerEnter = [](engine::Collider&) { throw std::runtime_error("boom"); };
    SceneObject& player = Object("player", {0, 0, 0});
    Box(player, {1, 1, 1});
    Body(player, true);
    Log(player);
    Steps(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ContactLog.OnTriggerEnter on 'gate': boom"));
    EXPECT_EQ(Count("player TriggerEnter gate"), 1);
}

TEST_F(PhysicsFixture, FallingBodyHitsTheFloorOnceAndComesToRest) {
    SceneObject& floor = Object("floor", {0, -0.5f, 0});
    Box(floor, {10, 1, 10});
    Log(floor);
    SceneObject& crate = Object("crate", {0, 2, 0});
    Box(crate, {1, 1, 1});
    auto& rb = Body(crate, false, 2.0f);
    auto& crateLog = Log(crate);
    // The crate's underside drops 1.5 m, landing after about 0.55 s at roughly 5.4 m/s, which
    // leaves more than two of the 3 s for settling.
    Steps(150);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
    EXPECT_EQ(Count("crate CollisionEnter floor"), 1);
    EXPECT_EQ(Count("floor CollisionEnter crate"), 1);
    EXPECT_EQ(Count("crate CollisionExit floor"), 0);
    // Settling must not count as a new collision. The size check also protects the access to the
    // first element.
    ASSERT_EQ(crateLog.collisions.size(), 1u);
    const engine::Collision& hit = crateLog.collisions[0];
    EXPECT_EQ(hit.collider.Get(), floor.GetComponent<engine::Collider>());
    // The floor has a collider but no body, so the collision carries none.
    EXPECT_FALSE(hit.rigidbody);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);             // from the floor towards the crate
    // At 5.4 m/s one step covers about 0.11 m, just under the tolerance of 0.12.
    EXPECT_NEAR(hit.contacts[0].point.y, 0.0f, 0.12f);  // a step's worth of penetration
    EXPECT_GT(hit.impulse.y, 0.0f);
    EXPECT_LT(hit.relativeVelocity.y, -1.0f);  // it was falling into the floor
}

TEST_F(PhysicsFixture, CollisionEndsWhenTheBodyLeaves) {
    SceneObject& floor = Object("floor", {0, -0.5f, 0});
    Box(floor, {10, 1, 10});
    SceneObject& crate = Object("crate", {0, 0.6f, 0});
    Box(crate, {1, 1, 1});
    auto& rb = Body(crate);
    Log(crate);
    // The crate starts 0.1 m above the floor and lands within about 8 steps, so the contact exists
    // before it is launched.
    Steps(20);
    ASSERT_EQ(Count("crate CollisionEnter floor"), 1);
    // After 0.4 s the crate is about 2.4 m up and still rising, so it cannot land again and blur
    // the single exit.
    rb.SetVelocity({0, 8, 0});
    Steps(20);
    EXPECT_EQ(Count("crate CollisionExit floor"), 1);
}

}  // namespace
}  // namespace physicstest
