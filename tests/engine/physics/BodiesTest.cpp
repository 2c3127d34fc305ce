#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::ForceMode;
using engine::RigidbodyConstraints;
using engine::SceneObject;

struct ForceCase {
    ForceMode mode;
    float expected;  // speed after one step of 0.02 s, for 10 units on 2 kg
};

TEST_F(PhysicsFixture, ForceModesGiveTheExpectedVelocities) {
    const ForceCase cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const ForceCase& c : cases) {
        SceneObject& o = Object("ball", {0, 0, 0});
        o.AddComponent<engine::SphereCollider>();
        auto& rb = Body(o, false, 2.0f);
        rb.useGravity = false;
        Steps(1);
        rb.AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << int(c.mode);
        // Forces last one step; the speed is kept.
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << int(c.mode);
        engine.DestroyImmediate(o);
    }
}

TEST_F(PhysicsFixture, TorqueAsVelocityChangeIgnoresMass) {
    SceneObject& o = Object("table", {0, 0, 0});
    Box(o, {1, 1, 1});
    auto& rb = Body(o, false, 50.0f);
    rb.useGravity = false;
    rb.angularDrag = 0.0f;
    rb.AddTorque({0, 0, -3}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(rb.angularVelocity().z, -3.0f, 1e-4f);
}

TEST_F(PhysicsFixture, FrozenAxesStayPutAndClearingThemFreesTheBody) {
    SceneObject& o = Object("table", {0, 0, 0});
    Box(o, {1, 1, 1});
    auto& rb = Body(o);
    rb.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
    rb.SetVelocity({1, 5, 0});
    rb.SetAngularVelocity({0, 0, 2});
    Steps(10);
    EXPECT_NEAR(o.transform().position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(o.transform().position().x, 0.2f, 1e-3f);
    EXPECT_TRUE(engine::math::Approximately(
        engine::math::Angle(o.transform().rotation(), engine::Quat(1, 0, 0, 0)), 0.0f));
    rb.constraints = RigidbodyConstraints::None;
    Steps(10);
    EXPECT_LT(o.transform().position().y, -0.1f);  // gravity acts again
}

TEST_F(PhysicsFixture, SwitchingKinematicKeepsPlacementAndTakesTheWantedVelocity) {
    SceneObject& o = Object("coin", {0, 5, 0});
    Box(o, {0.4f, 0.05f, 0.4f});
    auto& rb = Body(o, true);
    Steps(10);
    EXPECT_FLOAT_EQ(o.transform().position().y, 5.0f);  // kinematic: gravity does nothing
    o.transform().SetPosition({1, 5, 0});               // moved by game code
    Steps(1);
    rb.isKinematic = false;
    rb.SetVelocity({0, 2, 0});
    Steps(1);
    EXPECT_NEAR(o.transform().position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(rb.velocity().y, 2.0f - 9.81f * 0.02f, 1e-3f);
    Steps(20);
    rb.isKinematic = true;
    rb.SetVelocity({0, 0, 0});
    const Vec3 held = o.transform().position();
    Steps(10);
    EXPECT_EQ(o.transform().position(), held);
}

TEST_F(PhysicsFixture, GravityOffAndDrag) {
    SceneObject& o = Object("coin", {0, 0, 0});
    o.AddComponent<engine::SphereCollider>();
    auto& rb = Body(o);
    rb.useGravity = false;
    rb.drag = 1.0f;
    rb.SetVelocity({0, 0, 10});
    Steps(50);  // 1 s of v' = v / (1 + drag dt) each step
    EXPECT_NEAR(o.transform().position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(rb.velocity().z, 10.0f / std::pow(1.02f, 50.0f), 0.05f);
}

// A sleeping body must wake when what holds it goes away or when something moves against it.
// Below the kill height a dynamic body is out of the simulation: it stops where it fell, ignores
// what code asks of it and is found by no query, until it is placed above the kill height again.
// A kinematic body is left alone.
TEST_F(PhysicsFixture, ABodyBelowTheKillHeightLeavesTheSimulationUntilPlacedAbove) {
    engine::PhysicsSettings s = world().settings();
    s.killHeight = -10.0f;
    world().SetSettings(s);
    auto& coin = Object("Coin", {0, -9, 0});
    Box(coin, {0.3f, 0.3f, 0.04f});
    auto& body = Body(coin);
    auto& held = Object("Held", {2, -12, 0});
    Box(held, {1, 1, 1});
    Body(held, true);
    Steps(40);
    ASSERT_TRUE(body.HasFallenOut());
    const Vec3 stopped = coin.transform().position();
    EXPECT_LT(stopped.y, -10.0f);
    EXPECT_GT(stopped.y, -10.5f) << "it stops in the step it crossed";
    EXPECT_EQ(body.velocity(), Vec3(0.0f));
    body.AddForce({0, 500, 0});
    body.SetVelocity({0, 5, 0});
    Steps(5);
    EXPECT_EQ(coin.transform().position(), stopped);
    EXPECT_TRUE(world().OverlapSphere(stopped, 0.5f).empty());
    EXPECT_EQ(world().OverlapSphere({2, -12, 0}, 0.1f).size(), 1u) << "a kinematic one stays";
    coin.transform().SetPosition({0, -5, 0});
    Steps(1);
    EXPECT_FALSE(body.HasFallenOut());
    EXPECT_LT(coin.transform().position().y, -5.0f) << "falling again";
    EXPECT_EQ(world().OverlapSphere(coin.transform().position(), 0.5f).size(), 1u);
}

TEST_F(PhysicsFixture, SleepingBodiesWakeWhenTheirSupportChanges) {
    struct Change {
        const char* label;
        std::function<void(SceneObject& floor, SceneObject& crate)> apply;
    };
    const Change changes[] = {
        {"floor disabled",
         [](SceneObject& f, SceneObject&) {
             f.GetComponent<engine::BoxCollider>()->SetEnabled(false);
         }},
        {"floor deactivated", [](SceneObject& f, SceneObject&) { f.SetActive(false); }},
        {"floor destroyed", [this](SceneObject& f, SceneObject&) { engine.Destroy(f); }},
        {"floor moved down",
         [](SceneObject& f, SceneObject&) {
             f.transform().SetPosition({0, -3, 0});
         }},
        {"floor layer ignored",
         [this](SceneObject& f, SceneObject&) {
             world().IgnoreLayerCollision(0, 3);
             f.SetLayer(3);
         }},
    };
    for (const Change& c : changes) {
        SceneObject& floor = Object("floor", {0, -0.5f, 0});
        engine::Ref<SceneObject> floorRef(floor);
        Box(floor, {4, 1, 4});
        SceneObject& crate = Object("crate", {0, 0.5f, 0});
        Box(crate, {1, 1, 1});
        auto& rb = Body(crate);
        Steps(200);  // 4 s: asleep
        ASSERT_TRUE(rb.IsSleeping()) << c.label;
        c.apply(floor, crate);
        Steps(25);
        EXPECT_LT(crate.transform().position().y, -0.2f) << c.label;
        engine.DestroyImmediate(crate);
        if (floorRef) engine.DestroyImmediate(*floorRef);
        world().IgnoreLayerCollision(0, 3, false);
    }
}

// Friction takes the resting crate up to the platform's speed: with the usual 0.6 between two
// colliders it lags v^2 / (2 * 0.6 * g) = 0.34 m behind a platform that starts at 2 m/s. A
// platform without a body is static until it moves; the crate on it has fallen asleep by then.
TEST_F(PhysicsFixture, KinematicPlatformCarriesWhatRestsOnIt) {
    for (bool hasBody : {true, false}) {
        SceneObject& platform = Object("platform", {0, -0.5f, 0});
        Box(platform, {8, 1, 8});
        engine::Rigidbody* prb = hasBody ? &Body(platform, true) : nullptr;
        SceneObject& crate = Object("crate", {0, 0.5f, 0});
        Box(crate, {1, 1, 1});
        auto& crb = Body(crate);
        Steps(150);  // 3 s: Bullet puts a body to sleep after 2 s at rest
        if (!hasBody) {
            ASSERT_TRUE(crb.IsSleeping());
        }
        for (int i = 0; i < 50; ++i) {  // 1 s at 2 m/s sideways
            const Vec3 next = platform.transform().position() + Vec3(0.04f, 0, 0);
            if (prb)
                prb->MovePosition(next);
            else
                platform.transform().SetPosition(next);
            Steps(1);
        }
        EXPECT_NEAR(platform.transform().position().x, 2.0f, 1e-4f) << hasBody;
        EXPECT_NEAR(crb.velocity().x, 2.0f, 0.05f) << hasBody;
        const float lag = platform.transform().position().x - crate.transform().position().x;
        EXPECT_GT(lag, 0.25f) << hasBody;
        EXPECT_LT(lag, 0.45f) << hasBody;
        EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f) << hasBody;
        engine.DestroyImmediate(platform);
        engine.DestroyImmediate(crate);
    }
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

using engine::SceneObject;

TEST_F(PhysicsFixture, SleepingBodyIsPushedByAMovingKinematic) {
    SceneObject& floor = Object("floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 4});
    SceneObject& crate = Object("crate", {0, 0.5f, 0});
    Box(crate, {1, 1, 1});
    auto& rb = Body(crate);
    SceneObject& pusher = Object("pusher", {-3, 0.5f, 0});
    Box(pusher, {1, 1, 2});
    auto& prb = Body(pusher, true);
    Steps(150);
    ASSERT_TRUE(rb.IsSleeping());
    for (int i = 0; i < 100; ++i) {  // 2 s at 2 m/s towards the crate
        prb.MovePosition(pusher.transform().position() + Vec3(0.04f, 0, 0));
        Steps(1);
    }
    EXPECT_GT(crate.transform().position().x, 0.8f);
    EXPECT_GT(crate.transform().position().x, pusher.transform().position().x + 0.9f);
}

// A body frozen to the kinematic platform it rests on rides with it at no cost, and thaws when
// something hits it or code touches it.
TEST_F(PhysicsFixture, FrozenBodyRidesItsCarrierAndThawsWhenHitOrTouched) {
    SceneObject& platform = Object("platform", {0, -0.5f, 0});
    Box(platform, {8, 1, 8});
    auto& prb = Body(platform, true);
    SceneObject& crate = Object("crate", {0, 0.5f, 0});
    Box(crate, {1, 1, 1});
    auto& rb = Body(crate);
    rb.freezeWhenSettled = true;
    auto ride = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            prb.MovePosition(platform.transform().position() + Vec3(0, 0, 0.1f));
            Steps(1);
        }
    };
    ride(90);  // friction takes it up to 5 m/s in 0.85 s, then it is calm
    ASSERT_TRUE(rb.IsSettled());
    const Vec3 offset = crate.transform().position() - platform.transform().position();
    ride(20);
    EXPECT_NEAR(
        glm::length(crate.transform().position() - platform.transform().position() - offset), 0.0f,
        1e-4f);
    EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-3f);

    SceneObject& ball = Object("ball", crate.transform().position() + Vec3(0, 3, 0));
    ball.AddComponent<engine::SphereCollider>().radius = 0.3f;
    auto& brb = Body(ball);
    brb.SetVelocity({0, -6, 5});
    bool thawed = false;
    for (int i = 0; i < 30; ++i) {
        ride(1);
        thawed = thawed || !rb.IsSettled();
    }
    EXPECT_TRUE(thawed);

    engine.DestroyImmediate(ball);
    ride(90);
    ASSERT_TRUE(rb.IsSettled());
    rb.AddForce({0, 5, 0}, engine::ForceMode::VelocityChange);
    ride(1);
    EXPECT_FALSE(rb.IsSettled());
    EXPECT_GT(rb.velocity().y, 4.0f);
}

}  // namespace
}  // namespace physicstest
