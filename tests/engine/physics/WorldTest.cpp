#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>

#include "PhysicsFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/FlatIndex.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"

namespace physicstest {
namespace {

using engine::PhysicsSettings;
using engine::SceneObject;

TEST(PhysicsSettingsTest, ReadsLayersMatrixAndGravity) {
    PhysicsSettings s;
    auto err = s.LoadFromText(R"({"gravity": [0, -20, 0], "killHeight": -30,
        "layers": {"Default": 0, "Coin": 8, "Table": 9},
        "ignore": [["Coin", "Coin"], [8, 9]]})",
                              "physics.json");
    ASSERT_FALSE(err) << *err;
    EXPECT_EQ(s.gravity, Vec3(0, -20, 0));
    EXPECT_EQ(s.killHeight, -30.0f);
    EXPECT_EQ(s.NameToLayer("Coin"), 8);
    EXPECT_EQ(s.LayerToName(9), "Table");
    EXPECT_TRUE(s.GetIgnoreLayerCollision(8, 8));
    EXPECT_TRUE(s.GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(9, 9));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(0, 8));
    EXPECT_EQ(s.CollisionMask(8), ~((1u << 8) | (1u << 9)));
}

TEST(PhysicsSettingsTest, BadFilesAreReportedAndChangeNothing) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{", "physics.json: /: not valid JSON"},
        {"[]", "physics.json: /: expected an object"},
        {R"({"gravity": [0, "down", 0]})",
         "physics.json: /gravity: expected an array of 3 numbers"},
        {R"({"killHeight": "low"})", "physics.json: /killHeight: expected a number"},
        {R"({"layers": {"Coin": 32}})",
         "physics.json: /layers/Coin: expected a layer number 0..31"},
        {R"({"layers": {"Coin": "8"}})",
         "physics.json: /layers/Coin: expected a layer number 0..31"},
        {R"({"ignore": [["Coin", 0]]})", "physics.json: /ignore/0/0: unknown layer \"Coin\""},
        {R"({"ignore": [[0]]})",
         "physics.json: /ignore/0: expected a pair of layer names or numbers"},
        {R"({"ignore": [[0, -1]]})", "physics.json: /ignore/0/1: expected a layer number 0..31"},
    };
    for (const Case& c : cases) {
        PhysicsSettings s;
        s.IgnoreLayerCollision(3, 4);
        auto err = s.LoadFromText(c.text, "physics.json");
        ASSERT_TRUE(err) << c.text;
        EXPECT_EQ(*err, c.error);
        EXPECT_TRUE(s.GetIgnoreLayerCollision(3, 4)) << c.text;
        EXPECT_EQ(s.gravity, Vec3(0, -9.81f, 0));
        EXPECT_EQ(s.killHeight, -std::numeric_limits<float>::infinity());
    }
}

TEST_F(PhysicsFixture, TheShippedSettingsFileLoads) {
    EXPECT_TRUE(world().LoadSettings(std::string(FANUS_SOURCE_DIR) + "/data/physics.json"));
    EXPECT_EQ(engine::Physics::NameToLayer("Default"), 0);
    EXPECT_FALSE(world().LoadSettings("/nonexistent/physics.json"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/nonexistent/physics.json: cannot be read"));
}

// Two layers set to ignore each other: the body falls through; changing its layer at run time
// (onto a layer that collides) catches it again.
TEST_F(PhysicsFixture, LayerMatrixDecidesWhoTouches) {
    world().IgnoreLayerCollision(8, 9);
    SceneObject& floor = Object("floor", {0, -0.5f, 0});
    Box(floor, {10, 1, 10});
    floor.SetLayer(9);
    SceneObject& gate = Object("gate", {0, 0, 0});
    Box(gate, {10, 0.5f, 10}, true);
    gate.SetLayer(9);
    Log(gate);
    SceneObject& coin = Object("coin", {0, 1, 0});
    Box(coin, {0.5f, 0.5f, 0.5f});
    Body(coin);
    coin.SetLayer(8);
    Log(coin);
    Steps(40);
    EXPECT_LT(coin.transform().position().y, -1.0f);
    EXPECT_TRUE(lines.empty());
    coin.transform().SetPosition({0, 1, 0});
    coin.GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 0});
    coin.SetLayer(0);
    Steps(60);
    EXPECT_NEAR(coin.transform().position().y, 0.25f, 0.02f);
    EXPECT_EQ(Count("gate TriggerEnter coin"), 1);
    EXPECT_EQ(Count("coin CollisionEnter floor"), 1);
}

TEST_F(PhysicsFixture, OverlapSphereFindsShapesOnTheMaskedLayers) {
    SceneObject& near = Object("near", {1.2f, 0, 0});
    Box(near, {1, 1, 1});  // face at x = 0.7: inside a sphere of 1
    SceneObject& far = Object("far", {2.0f, 0, 0});
    Box(far, {1, 1, 1});  // face at x = 1.5: outside
    SceneObject& trigger = Object("trigger", {0, 0.8f, 0});
    Box(trigger, {1, 0.2f, 1}, true);
    SceneObject& other = Object("other", {0, -0.5f, 0});
    other.AddComponent<engine::SphereCollider>().radius = 0.3f;
    other.SetLayer(5);
    auto names = [](const std::vector<engine::Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->name());
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(engine::Physics::OverlapSphere({0, 0, 0}, 1.0f)),
              (V{"near", "other", "trigger"}));
    EXPECT_EQ(names(engine::Physics::OverlapSphere({0, 0, 0}, 1.0f, 1u << 0)),
              (V{"near", "trigger"}));
    EXPECT_EQ(names(engine::Physics::OverlapSphere({0, 0, 0}, 1.0f, engine::kAllLayers,
                                                   engine::QueryTriggers::Ignore)),
              (V{"near", "other"}));
    EXPECT_EQ(names(engine::Physics::OverlapSphere({0, 0, 0}, 0.1f)), V{});
}

TEST_F(PhysicsFixture, RaycastReportsTheNearestHit) {
    SceneObject& wall = Object("wall", {0, 0, 5});
    Box(wall, {4, 4, 1});
    SceneObject& back = Object("back", {0, 0, 9});
    Box(back, {4, 4, 1});
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider->name(), "wall");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_FALSE(engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f));
    EXPECT_FALSE(engine::Physics::Raycast({0, 0, 0}, {0, 1, 0}, hit));
}

TEST_F(PhysicsFixture, BoundsAndShapesFollowWorldScale) {
    SceneObject& parent = Object("parent", {0, 0, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    SceneObject& box = Object("box", {1, 0, 0}, &parent.transform());
    box.transform().SetLocalPosition({1, 0, 0});
    box.transform().SetLocalEulerAngles({0, 90, 0});
    auto& b = Box(box, {1, 2, 3});
    b.center = {0, 0.5f, 0};
    engine::Bounds bb = b.bounds();
    EXPECT_NEAR(bb.center.x, 2.0f, 1e-4f);
    EXPECT_NEAR(bb.center.y, 1.0f, 1e-4f);
    EXPECT_NEAR(bb.size().x, 6.0f, 1e-4f);  // z size 3, turned onto x, scaled by 2
    EXPECT_NEAR(bb.size().y, 4.0f, 1e-4f);
    EXPECT_NEAR(bb.size().z, 2.0f, 1e-4f);
    // The simulated shape has the same size: a ray from above meets its top at y = 3.
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({2, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
    // Growing the object grows the shape.
    parent.transform().SetLocalScale({3, 3, 3});
    Steps(1);
    ASSERT_TRUE(engine::Physics::Raycast({3, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);
}

TEST_F(PhysicsFixture, AColliderMovedToAnotherParentIsBuiltOnceAndThenLeftAlone) {
    // As a level's pieces are: registered, then hung under the level's root.
    auto& level = Object("Level", {0, 0, 0});
    auto& ground = Object("Ground", {0, -0.5f, 0});
    Box(ground, {10, 1, 10});
    auto& gate = Object("Gate", {0, 1, 3});
    Box(gate, {2, 2, 0.2f}, true);
    Steps(1);
    ground.transform().SetParent(&level.transform(), true);
    gate.transform().SetParent(&level.transform(), true);
    Steps(1);
    const uint64_t builds = world().BuildCount();
    Steps(30);
    EXPECT_EQ(world().BuildCount(), builds);
    // Still where it was, and still there to hit.
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Ground");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
}

// A body whose collider sits on its own object keeps its shape wherever it is hung: moved from
// parent to parent (a coin hopping from table to table) it is not rebuilt.
TEST_F(PhysicsFixture, ABodyMovedFromParentToParentIsNotRebuilt) {
    auto& a = Object("TableA", {0, 0, 0});
    auto& b = Object("TableB", {0, 0, 2});
    auto& coin = Object("Coin", {0, 1, 0}, &a.transform());
    Box(coin, {0.3f, 0.3f, 0.04f});
    Body(coin, true);
    Steps(2);
    const uint64_t builds = world().BuildCount();
    for (int i = 0; i < 10; ++i) {
        coin.transform().SetParent(i % 2 == 0 ? &b.transform() : &a.transform(), true);
        Steps(1);
    }
    EXPECT_EQ(world().BuildCount(), builds);
    EXPECT_EQ(coin.GetComponent<engine::Collider>()->attachedRigidbody(),
              coin.GetComponent<engine::Rigidbody>());
}

// Colliders hung below a body belong to it however they come alive: a pooled holder activated
// with everything in it, the body switched off and on under colliders that stay, or one part
// switched off and on under a body that comes and goes meanwhile.
TEST_F(PhysicsFixture, CollidersBelowABodyJoinItHoweverTheyComeAlive) {
    auto& holder = Object("Holder", {0, 0, 0});
    holder.SetActive(false);
    auto& coin = Object("Coin", {0, 2, 0}, &holder.transform());
    Box(coin, {0.3f, 0.3f, 0.3f});
    auto& body = Body(coin);
    auto& part = Object("Part", {0.5f, 2, 0}, &coin.transform());
    auto& partBox = Box(part, {0.2f, 0.2f, 0.2f});
    auto& tip = Object("Tip", {0, 0.5f, 0}, &part.transform());
    auto& tipBox = Box(tip, {0.1f, 0.1f, 0.1f}, true);
    auto joined = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(partBox.attachedRigidbody(), &body);
        EXPECT_EQ(tipBox.attachedRigidbody(), &body);
        EXPECT_EQ(world().ProxyCount(), 2);  // the body with both boxes, and the trigger
    };
    holder.SetActive(true);
    Steps(1);
    joined("holder activated");
    body.SetEnabled(false);
    Steps(1);
    EXPECT_EQ(partBox.attachedRigidbody(), nullptr);
    EXPECT_EQ(world().ProxyCount(), 3);  // each box static on its own, and the trigger
    body.SetEnabled(true);
    Steps(1);
    joined("body enabled again");
    part.SetActive(false);
    Steps(1);
    EXPECT_EQ(coin.GetComponent<engine::Collider>()->attachedRigidbody(), &body);
    body.SetEnabled(false);
    Steps(1);
    body.SetEnabled(true);
    Steps(1);
    part.SetActive(true);
    Steps(1);
    joined("part activated again");
    // And it falls as one.
    const float partY = part.transform().position().y;
    Steps(10);
    EXPECT_LT(part.transform().position().y, partY - 0.01f);
    EXPECT_NEAR(part.transform().position().y - coin.transform().position().y, 0.0f, 1e-4f);
}

// Coins that keep entering and leaving the simulation, landing on each other and on a floor,
// take no new memory for Bullet once the first rounds have made what they need.
TEST_F(PhysicsFixture, BodiesThatComeAndGoReuseBulletsMemory) {
    SceneObject& floor = Object("floor", {0, -0.05f, 0});
    Box(floor, {4, 0.1f, 4});
    uint64_t blocks = 0;
    for (int round = 0; round < 5; ++round) {
        if (round == 2) blocks = engine::physics_detail::BulletHeapBlocks();
        std::vector<SceneObject*> coins;
        for (int i = 0; i < 20; ++i) {
            SceneObject& coin = Object("coin", {0.05f * float(i % 4), 0.1f + 0.05f * float(i), 0});
            Box(coin, {0.3f, 0.04f, 0.3f});
            Body(coin, false, 0.05f);
            coins.push_back(&coin);
        }
        Steps(25);
        for (SceneObject* coin : coins) engine.DestroyImmediate(*coin);
        Steps(1);
    }
    EXPECT_EQ(engine::physics_detail::BulletHeapBlocks(), blocks);
}

// The index of bodies and colliders agrees with a map through a long run of adds, overwrites
// and removals, which shift entries back over the holes they leave.
TEST(PhysicsFlatIndexTest, AgreesWithAMap) {
    engine::physics_detail::FlatIndex index;
    std::map<uint64_t, uint64_t> expected;
    engine::Random rng(11);
    for (int i = 0; i < 20000; ++i) {
        // Few distinct keys, so that runs collide and removals land inside them.
        const uint64_t key = uint64_t(rng.Range(1, 300)) << (i % 2 == 0 ? 32 : 0);
        if (rng.Range(0, 3) == 0) {
            index.Erase(key);
            expected.erase(key);
        } else {
            index.Set(key, uint64_t(i));
            expected[key] = uint64_t(i);
        }
    }
    EXPECT_EQ(index.size(), expected.size());
    for (uint64_t k = 1; k < 300; ++k) {
        for (uint64_t key : {k, k << 32}) {
            auto it = expected.find(key);
            EXPECT_EQ(index.Contains(key), it != expected.end()) << key;
            EXPECT_EQ(index.Find(key, 7), it != expected.end() ? it->second : 7) << key;
        }
    }
}

}  // namespace
}  // namespace physicstest
