/*
 * Checks the arithmetic and the bookkeeping of Transform: reparenting, conversion between local
 * and world space, rotation, sibling order and kept world values. Tests build small hierarchies in
 * a fresh engine and compare against values worked out by hand, a round trip, or a matrix product
 * built beside the hierarchy. ExpectVec allows for float rounding. The last test instead asks for
 * exact equality between two chains that went through the same changes, one of them read between
 * steps, so a stale kept value shows up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/core/Probe.h"

using namespace enginetest;
using engine::Vec3;
namespace m = engine::math;

namespace {

// Compares axis by axis, so the tolerance is absolute and larger coordinates may need a wider one.
void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, ReparentKeepsWorldPlacementUnderRotatedScaledParent) {
    TestEngine t;
    auto& parent = t.engine.CreateObject("parent").transform();
    // World offset of the child is (1, 2, 3) - (3, -1, 5) = (-2, 3, -2). Undoing the 90 degree
    // turn about y gives (2, 3, -2), and halving for the scale gives the local (1, 1.5, -1)
    // expected below.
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
    // To keep a world scale of 4 under a parent of scale 2, the local scale has to become 4 / 2 =
    // 2.
    ExpectVec(child.localScale(), {2, 2, 2});
    // The local position is the offset seen in the parent's rotated, scaled frame.
    ExpectVec(child.localPosition(), {1, 1.5f, -1});

    child.SetParent(nullptr, true);
    ExpectVec(child.position(), {1, 2, 3});
    // With false the local values are kept and the world placement changes: detached, the child
    // had local (1, 2, 3), and it now has the same numbers inside the parent's frame.
    child.SetParent(&parent, false);
    ExpectVec(child.localPosition(), {1, 2, 3});
    ExpectVec(child.position(), parent.TransformPoint({1, 2, 3}));
}

TEST(Transform, PlacingUnderACollapsedParentStaysFinite) {
    // Shrink-to-nothing tweens leave parents at scale 0 while children are moved under them.
    struct Case {
        // The world offset is (5, 5, 5) - (1, 2, 3) = (4, 3, 2). With scale (2, 0, 1) this becomes
        // 4 / 2 = 2 on x and 2 / 1 = 2 on z, while the collapsed y axis gives 0 instead of
        // dividing 3 by 0.
        Vec3 parentScale;
        Vec3 expectedLocal;  // of a child kept at world (5, 5, 5) under a parent at (1, 2, 3)
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{2, 0, 1}, {2, 0, 2}},
    };
    for (const Case& c : cases) {
        TestEngine t;
        auto& parent = t.engine.CreateObject("parent").transform();
        parent.SetPosition({1, 2, 3});
        parent.SetLocalScale(c.parentScale);
        auto& child = t.engine.CreateObject("child").transform();
        child.SetPosition({5, 5, 5});
        child.SetParent(&parent, true);
        ExpectVec(child.localPosition(), c.expectedLocal);
        // Placing the child again covers the setter as well as SetParent; both must treat a
        // collapsed axis alike.
        child.SetPosition({5, 5, 5});
        ExpectVec(child.localPosition(), c.expectedLocal);
        const Vec3 v = parent.InverseTransformVector({1, 1, 1});
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // An inverse taken through a zero scale would hold infinities or NaN, and those would
        // spread to whatever is multiplied by it.
        const engine::Mat4 w = child.worldToLocalMatrix();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(w[i][j]));

        // Grown back, the child shows where its local placement puts it.
        parent.SetLocalScale({1, 1, 1});
        // The parent is unrotated and now has scale 1, so the world position is simply its own
        // position plus the local one.
        ExpectVec(child.position(), Vec3(1, 2, 3) + c.expectedLocal);
    }
}

TEST(Transform, WorldToLocalUndoesLocalToWorldDownAHierarchy) {
    TestEngine t;
    auto& a = t.engine.CreateObject("a").transform();
    a.SetPosition({1, -2, 3});
    a.SetRotation(m::Euler(30, 60, 10));
    a.SetLocalScale({2, 0.5f, 3});
    auto& b = t.engine.CreateObject("b", &a).transform();
    b.SetLocalPosition({0.5f, 1, -1});
    b.SetLocalRotation(m::Euler(-20, 45, 90));
    b.SetLocalScale({1, 4, 0.25f});
    const Vec3 p{0.3f, -2, 7};
    ExpectVec(Vec3(b.worldToLocalMatrix() * (b.localToWorldMatrix() * engine::Vec4(p, 1))), p);
    // The point form includes the translation of both levels, the vector form below leaves it out;
    // each must be undone by its own inverse.
    ExpectVec(b.InverseTransformPoint(b.TransformPoint(p)), p);
    ExpectVec(b.InverseTransformVector(b.TransformVector(p)), p);
}

// Under a turned, unevenly scaled parent a child's frame shears: no rotation and scale of its own
// describe it, and points must follow the product of every level's matrix.
TEST(Transform, PointsFollowTheProductOfEveryLevelThroughAShear) {
    TestEngine t;
    struct Level {
        Vec3 position;
        Vec3 euler;
        Vec3 scale;
    };
    const Level levels[] = {
        {{1, -2, 3}, {30, 60, 10}, {2, 0.5f, 3}},
        {{0.5f, 1, -1}, {-20, 45, 90}, {1, 4, 0.25f}},
        {{-3, 0.25f, 2}, {5, -70, 15}, {0.5f, 1.5f, 2}},
    };
    engine::Transform* leaf = nullptr;
    // Starts as the identity, so after the first pass the product is just the root's own matrix.
    engine::Mat4 product(1.0f);
    for (const Level& l : levels) {
        // leaf is still the previous level when it is passed as the parent, and null on the first
        // pass, which makes that object a root.
        leaf = &t.engine.CreateObject("level", leaf).transform();
        leaf->SetLocalPosition(l.position);
        leaf->SetLocalEulerAngles(l.euler);
        leaf->SetLocalScale(l.scale);
        // Parents stand on the left: a point is taken through the deepest level first and the root
        // last. The opposite order would describe another hierarchy.
        product = product * m::TRS(l.position, m::Euler(l.euler), l.scale);
    }
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.3f, -2, 7}};
    for (const Vec3& p : points) {
        const Vec3 world(product * engine::Vec4(p, 1));
        // The tolerance is ten times the default, as rounding adds up over three levels of turning
        // and uneven scaling.
        ExpectVec(leaf->TransformPoint(p), world, 1e-3f);
        ExpectVec(leaf->InverseTransformPoint(world), p, 1e-3f);
        // With w = 0 the matrix's translation drops out, which is what sets a vector apart from a
        // point.
        ExpectVec(leaf->TransformVector(p), Vec3(product * engine::Vec4(p, 0)), 1e-3f);
    }
    // Column 3 holds the translation, which is where the local origin lands.
    ExpectVec(leaf->position(), Vec3(product[3]), 1e-3f);
}

TEST(Transform, PointsAndDirectionsRoundTrip) {
    TestEngine t;
    auto& a = t.engine.CreateObject("a").transform();
    a.SetPosition({1, 0, 0});
    a.SetRotation(m::Euler(0, 90, 0));
    a.SetLocalScale({2, 1, 1});
    // The turn takes local z to world x, so (0, 0, 1) lands at (1, 0, 0) plus the position, (2, 0,
    // 0).
    ExpectVec(a.TransformPoint({0, 0, 1}), {2, 0, 0});
    // Scale comes before rotation: x is doubled to (2, 0, 0), turned to (0, 0, -2), then moved to
    // (1, 0, -2).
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
    // Forward already lies on the world x axis and stays there; up swings from +y to +z. The same
    // angles in Self space tipped forward down instead, so the two checks tell the spaces apart.
    a.Rotate({90, 0, 0}, engine::Space::World);  // about world +x
    ExpectVec(a.forward(), {1, 0, 0});
    ExpectVec(a.up(), {0, 0, 1});

    a.SetPosition({0, 0, 0});
    a.LookAt(Vec3{0, 0, -5});
    ExpectVec(a.forward(), {0, 0, -1});

    a.SetPosition({2, 0, 0});
    a.SetRotation(m::Identity());
    // Both the place and the facing turn: (2, 0, 0) swings to (0, 0, -2), and forward goes from +z
    // to +x.
    a.RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectVec(a.position(), {0, 0, -2});
    ExpectVec(a.forward(), {1, 0, 0});
}

TEST(Transform, ParentingUnderOwnDescendantIsRefused) {
    TestEngine t;
    auto& a = t.engine.CreateObject("a").transform();
    auto& b = t.engine.CreateObject("b", &a).transform();
    // Accepting this would close a loop between a and b, and a walk up the parents would not end.
    // The refusal must leave both links as they were.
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
    // The order goes from a, b, c to c, a, b, and then to c, b, a once a is made last.
    c.SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), &c);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(root.GetChild(1), &b);
    EXPECT_EQ(root.GetChild(2), &a);
    // An index past the last child gives null, so callers can probe without checking the count
    // first.
    EXPECT_EQ(root.GetChild(3), nullptr);
}

// World values are kept between reads: every change at any level above must reach the leaf. A
// twin hierarchy that is never read before the check gives the values to expect, to the bit.
TEST(Transform, KeptWorldValuesFollowEveryChangeAbove) {
    struct Chain {
        engine::Transform *other, *root, *mid, *leaf;
    };
    TestEngine t;
    auto build = [&] {
        Chain c{};
        c.other = &t.engine.CreateObject("other").transform();
        c.root = &t.engine.CreateObject("root").transform();
        c.mid = &t.engine.CreateObject("mid", c.root).transform();
        c.leaf = &t.engine.CreateObject("leaf", c.mid).transform();
        c.other->SetLocalPosition({-4, 1, 2});
        c.other->SetLocalScale({1, 3, 1});
        c.root->SetLocalPosition({1, 2, 3});
        c.mid->SetLocalRotation(m::Euler(0, 45, 0));
        c.leaf->SetLocalPosition({0, 0, 2});
        return c;
    };
    using Change = void (*)(Chain&);
    // The changes build on each other, so their order matters: mid moves from root to other, back
    // to root, and then out to the top level.
    const Change changes[] = {
        [](Chain& c) {
            c.root->SetLocalPosition({5, 0, -1});
        },
        [](Chain& c) { c.root->SetLocalRotation(m::Euler(30, 0, 10)); },
        [](Chain& c) {
            // Uneven scale above a turned mid shears the leaf's frame, so kept matrices and kept
            // rotations are both put to the test.
            c.root->SetLocalScale({2, 0.5f, 1});
        },
        [](Chain& c) {
            c.mid->SetLocalEulerAngles({0, -90, 20});
        },
        [](Chain& c) { c.mid->Rotate(Vec3(0, 1, 0), 15.0f); },
        [](Chain& c) { c.mid->SetParent(c.other, true); },
        [](Chain& c) { c.mid->SetParent(c.root, false); },
        [](Chain& c) {
            // mid went back under root in the change before, so moving other must no longer reach
            // the leaf.
            c.other->SetPosition({0, 7, 0});
        },
        [](Chain& c) { c.mid->SetParent(nullptr, true); },
        [](Chain& c) {
            // Sets a world value on the leaf itself: the new local position has to come from mid's
            // current placement, not from a kept older one.
            c.leaf->SetPosition({1, 1, 1});
        },
    };
    const Vec3 p{0.5f, -3, 2};
    Chain a = build();
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        // Fill every kept value, both ways, then change.
        (void)a.leaf->position(), (void)a.leaf->rotation(), (void)a.leaf->lossyScale();
        (void)a.leaf->TransformPoint(p), (void)a.leaf->InverseTransformPoint(p);
        // Chain a already carries changes 0 to i - 1 from earlier passes, so it takes one more.
        changes[i](a);
        // The twin starts afresh and replays changes 0 to i: at i = 2 it gets the root's move,
        // turn and scale in one go.
        Chain b = build();
        for (size_t k = 0; k <= i; ++k) changes[k](b);
        EXPECT_EQ(a.leaf->position(), b.leaf->position());
        EXPECT_EQ(a.leaf->rotation(), b.leaf->rotation());
        EXPECT_EQ(a.leaf->lossyScale(), b.leaf->lossyScale());
        EXPECT_EQ(a.leaf->forward(), b.leaf->forward());
        EXPECT_EQ(a.leaf->TransformPoint(p), b.leaf->TransformPoint(p));
        EXPECT_EQ(a.leaf->InverseTransformPoint(p), b.leaf->InverseTransformPoint(p));
        EXPECT_EQ(a.leaf->worldToLocalMatrix(), b.leaf->worldToLocalMatrix());
        // Ties the kept matrix to the kept position: both chains could agree with each other and
        // still have these two disagree.
        ExpectVec(a.leaf->position(), Vec3(a.leaf->localToWorldMatrix()[3]));
    }
}

}  // namespace
