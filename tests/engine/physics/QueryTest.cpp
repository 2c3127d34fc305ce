// Overlap boxes, ray and sphere casts reporting every hit, and the forms that fill a buffer.
#include <array>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::Collider;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;
using engine::SceneObject;
using V = std::vector<std::string>;

V Names(std::span<Collider* const> cs) {
    V out;
    for (const Collider* c : cs) out.push_back(c->name());
    std::sort(out.begin(), out.end());
    return out;
}
V Names(std::span<const RaycastHit> hits) {  // in their order: nearest first
    V out;
    for (const RaycastHit& h : hits) out.push_back(h.collider->name());
    return out;
}

TEST_F(PhysicsFixture, OverlapBoxFindsTurnedBoxesOnTheMaskedLayers) {
    Box(Object("near", {1.2f, 0, 0}), {1, 1, 1});  // face at x = 0.7
    Box(Object("diagonal", {1.5f, 0, 1.5f}), {0.5f, 0.5f, 0.5f});
    Box(Object("trigger", {-1.0f, 0, 0}), {0.5f, 0.5f, 0.5f}, true);
    SceneObject& other = Object("other", {0, 0, -0.8f});
    other.AddComponent<engine::SphereCollider>().radius = 0.3f;
    other.SetLayer(5);
    struct Case {
        float turn;  // about y, degrees
        uint32_t mask;
        QueryTriggers triggers;
        V found;
    };
    // A bar two long each way along its x, thin across: turned, it reaches the diagonal box.
    const engine::Vec3 half{2, 0.1f, 0.1f};
    for (const Case& c : {Case{0, engine::kAllLayers, QueryTriggers::Collide, {"near", "trigger"}},
                          Case{-45, engine::kAllLayers, QueryTriggers::Collide, {"diagonal"}},
                          Case{0, engine::kAllLayers, QueryTriggers::Ignore, {"near"}},
                          Case{90, 1u << 5, QueryTriggers::Collide, {"other"}},
                          Case{90, 1u << 0, QueryTriggers::Collide, {}}}) {
        const engine::Quat q = engine::math::Euler(0, c.turn, 0);
        EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 0}, half, q, c.mask, c.triggers)), c.found)
            << c.turn;
        std::array<Collider*, 8> buffer{};
        const int n = Physics::OverlapBoxNonAlloc({0, 0, 0}, half, buffer, q, c.mask, c.triggers);
        EXPECT_EQ(Names(std::span(buffer).first(size_t(n))), c.found) << c.turn;
    }

    // A buffer takes what fits; the sphere form writes one like the list form.
    std::array<Collider*, 1> one{};
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 0}, half, one), 1);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 0}, half, std::span<Collider*>{}), 0);
    std::array<Collider*, 8> buffer{};
    const int n = Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer);
    EXPECT_EQ(Names(std::span(buffer).first(size_t(n))),
              Names(Physics::OverlapSphere({0, 0, 0}, 1.0f)));
    EXPECT_EQ(n, 3);  // near, trigger and other
}

TEST_F(PhysicsFixture, CastsReportEveryColliderOnceNearestFirst) {
    Box(Object("wall", {0, 0, 5}), {4, 4, 1});  // face at z = 4.5
    Box(Object("gate", {0, 0, 7}), {4, 4, 0.2f}, true);
    Box(Object("back", {0, 0, 12}), {4, 4, 1});
    Box(Object("side", {0.8f, 0, 2}), {0.8f, 0.8f, 0.8f});  // beside the ray, not the sphere
    auto& glass = Object("glass", {0, -0.5f, 9.5f}).AddComponent<engine::MeshCollider>();
    glass.radius = 0.5f;  // a ray through it meets two staves
    const engine::Vec3 forward{0, 0, 1};

    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, forward)), (V{"wall", "gate", "glass", "back"}));
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, forward, 1e6f, engine::kAllLayers,
                                        QueryTriggers::Ignore)),
              (V{"wall", "glass", "back"}));
    const auto near = Physics::RaycastAll({0, 0, 0}, forward, 8.0f);
    ASSERT_EQ(Names(near), (V{"wall", "gate"}));
    EXPECT_NEAR(near[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(near[0].normal.z, -1.0f, 1e-4f);
    EXPECT_NEAR(near[1].point.z, 6.9f, 1e-3f);

    // A buffer keeps the nearest that fit, whatever order Bullet finds them in.
    std::array<RaycastHit, 3> hits;
    int n = Physics::RaycastNonAlloc({0, 0, 20}, -forward, hits);
    EXPECT_EQ(Names(std::span(hits).first(size_t(n))), (V{"back", "glass", "gate"}));
    n = Physics::RaycastNonAlloc({0, 0, 0}, forward, hits);
    EXPECT_EQ(Names(std::span(hits).first(size_t(n))), (V{"wall", "gate", "glass"}));

    // The swept sphere meets the box beside the ray first: its centre stops 0.3 short of the
    // box's front edge, where the sphere touches the edge (which Bullet rounds by its margin).
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, forward, hit));
    EXPECT_EQ(hit.collider->name(), "side");
    EXPECT_NEAR(hit.distance, 1.3f, 0.04f);
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, forward, hit, 1.0f));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, forward, hit));
    EXPECT_EQ(hit.collider->name(), "wall");
    const auto swept = Physics::SphereCastAll({0, 0, 0}, 0.5f, forward, 6.0f);
    ASSERT_EQ(Names(swept), (V{"side", "wall"}));
    EXPECT_NEAR(swept[1].distance, 4.0f, 0.02f);
    std::array<RaycastHit, 1> first;
    n = Physics::SphereCastNonAlloc({0, 0, 0}, 0.5f, forward, first, 6.0f);
    EXPECT_EQ(Names(std::span(first).first(size_t(n))), (V{"side"}));

    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 0}).empty());
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, -1.0f, forward, hits), 0);
}

}  // namespace
}  // namespace physicstest
