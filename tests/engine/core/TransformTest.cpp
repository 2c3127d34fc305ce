#include <gtest/gtest.h>

#include "tests/engine/core/Probe.h"

using namespace enginetest;
using engine::Vec3;
namespace m = engine::math;

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, ReparentKeepsWorldPlacementUnderRotatedScaledParent) {
    TestEngine t;
    auto& parent = t.engine.CreateObject("parent").transform();
    parent.SetPosition({3, -1, 5});
    parent.SetRotation(m::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    auto& child = t.engine.CreateObject("child").transform();
    child.SetPosition({1, 2, 3});
    child.SetRotation(m::Euler(10, 20, 30));
    child.SetLocalScale({4, 4, 4});

    child.SetParent(&parent, true);
    ExpectVec(child.position(), {1, 2, 3});
    EXPECT_LT(m::Angle(child.rotation(), m::Euler(10, 20, 30)), 0.01f);
    ExpectVec(child.lossyScale(), {4, 4, 4});
    ExpectVec(child.localScale(), {2, 2, 2});
    // The local position is the offset seen in the parent's rotated, scaled frame.
    ExpectVec(child.localPosition(), {1, 1.5f, -1});

    child.SetParent(nullptr, true);
    ExpectVec(child.position(), {1, 2, 3});
    child.SetParent(&parent, false);
    ExpectVec(child.localPosition(), {1, 2, 3});
    ExpectVec(child.position(), parent.TransformPoint({1, 2, 3}));
}

TEST(Transform, PointsAndDirectionsRoundTrip) {
    TestEngine t;
    auto& a = t.engine.CreateObject("a").transform();
    a.SetPosition({1, 0, 0});
    a.SetRotation(m::Euler(0, 90, 0));
    a.SetLocalScale({2, 1, 1});
    ExpectVec(a.TransformPoint({0, 0, 1}), {2, 0, 0});
    ExpectVec(a.TransformPoint({1, 0, 0}), {1, 0, -2});
    ExpectVec(a.InverseTransformPoint(a.TransformPoint({0.3f, -2, 7})), {0.3f, -2, 7});
    ExpectVec(a.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectVec(a.forward(), {1, 0, 0});
    ExpectVec(a.right(), {0, 0, -1});
    ExpectVec(a.up(), {0, 1, 0});
}

TEST(Transform, RotateLookAtAndRotateAround) {
    TestEngine t;
    auto& a = t.engine.CreateObject("a").transform();
    a.SetRotation(m::Euler(0, 90, 0));
    a.Rotate({90, 0, 0}, engine::Space::Self);  // pitch about its own right (world -z)
    ExpectVec(a.forward(), {0, -1, 0});
    a.SetRotation(m::Euler(0, 90, 0));
    a.Rotate({90, 0, 0}, engine::Space::World);  // about world +x
    ExpectVec(a.forward(), {1, 0, 0});
    ExpectVec(a.up(), {0, 0, 1});

    a.SetPosition({0, 0, 0});
    a.LookAt(Vec3{0, 0, -5});
    ExpectVec(a.forward(), {0, 0, -1});

    a.SetPosition({2, 0, 0});
    a.SetRotation(m::Identity());
    a.RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectVec(a.position(), {0, 0, -2});
    ExpectVec(a.forward(), {1, 0, 0});
}

TEST(Transform, ParentingUnderOwnDescendantIsRefused) {
    TestEngine t;
    auto& a = t.engine.CreateObject("a").transform();
    auto& b = t.engine.CreateObject("b", &a).transform();
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_TRUE(
        t.log.Contains(engine::LogLevel::Error, "Cannot parent 'a' under its own descendant 'b'"));
}

TEST(Transform, SiblingOrder) {
    TestEngine t;
    auto& root = t.engine.CreateObject("root").transform();
    auto& a = t.engine.CreateObject("a", &root).transform();
    auto& b = t.engine.CreateObject("b", &root).transform();
    auto& c = t.engine.CreateObject("c", &root).transform();
    c.SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), &c);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(root.GetChild(1), &b);
    EXPECT_EQ(root.GetChild(2), &a);
    EXPECT_EQ(root.GetChild(3), nullptr);
}

}  // namespace
