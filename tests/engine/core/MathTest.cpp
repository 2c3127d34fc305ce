/*
 * Checks the math helpers and the random source against hand-picked values, with no engine
 * running. Rounding, tolerance and stepping are compared number by number. Rotations are judged
 * mainly by where they turn a vector or by the angle between two of them, as their components
 * carry rounding errors. The random case runs two generators from one seed side by side and checks
 * ranges on the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace m = engine::math;
using engine::Vec3;

namespace {

TEST(Math, RoundHalfToEven) {
    struct Case {
        float in;
        // An exact half goes to the even neighbour: 1.5 and 2.5 both give 2. Just off the half the
        // nearest integer wins, so 2.5001 gives 3.
        int out;
    } cases[] = {{0.5f, 0},
                 {1.5f, 2},
                 {2.5f, 2},
                 {-1.5f, -2},
                 {-0.5f, 0},
                 {-2.5f, -2},
                 {2.4999f, 2},
                 {2.5001f, 3},
                 {-3.7f, -4},
                 // Beyond the int range the result saturates; NaN gives 0.
                 {3e9f, 2147483647},
                 {2147483648.0f, 2147483647},
                 {-2147483648.0f, -2147483647 - 1},
                 {-1e10f, -2147483647 - 1},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(m::RoundToInt(c.in), c.out) << c.in;
}

TEST(Math, ApproximatelyUsesRelativeAndAbsoluteBounds) {
    EXPECT_TRUE(m::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(m::Approximately(1.0f, 1.00001f));
    // The gap of 0.5 passes because it is measured against the size of the values: 0.5 / 1e6 is
    // 5e-7, the same ratio as in the first check.
    EXPECT_TRUE(m::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(m::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(m::Approximately(0.0f, 1e-30f));
}

TEST(Math, MoveTowards) {
    EXPECT_FLOAT_EQ(m::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(m::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    // Only 1 is left to go, less than the step of 3, so the result stops at the target instead of
    // reaching 12.
    EXPECT_FLOAT_EQ(m::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    Vec3 v = m::MoveTowards(Vec3(0), Vec3(0, 0, 10), 4.0f);
    EXPECT_FLOAT_EQ(v.z, 4.0f);
    // Compared exactly: within reach of the step the target itself must come back, without
    // rounding.
    EXPECT_EQ(m::MoveTowards(Vec3(1), Vec3(1, 1, 1.5f), 4.0f), Vec3(1, 1, 1.5f));
}

TEST(Math, EulerOrderIsZThenXThenY) {
    // Yaw of 90 turns forward to +x; pitch of 90 turns forward down; roll turns up towards -x.
    auto rot = [](float x, float y, float z, Vec3 v) { return m::Euler(x, y, z) * v; };
    // Compares squared lengths, so 1e-8 allows a distance of 1e-4.
    auto near = [](Vec3 a, Vec3 b) { return m::SqrMagnitude(a - b) < 1e-8f; };
    EXPECT_TRUE(near(rot(0, 90, 0, m::kForward), m::kRight));
    EXPECT_TRUE(near(rot(90, 0, 0, m::kForward), m::kDown));
    EXPECT_TRUE(near(rot(0, 0, 90, m::kUp), m::kLeft));
    // Combined: the z turn happens first, the y turn last.
    Vec3 combined = rot(0, 90, 90, m::kUp);
    // In a quaternion product the right-hand factor acts first, so this spells out the z turn
    // followed by the y turn.
    EXPECT_TRUE(near(combined, m::Euler(0, 90, 0) * (m::Euler(0, 0, 90) * m::kUp)));

    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        {{45, 0, 0}, {45, 0, 0}},
    };
    for (const auto& c : cases) {
        // Angles come back within one positive turn, so -10 returns as 350 and 370 as 10.
        Vec3 e = m::ToEuler(m::Euler(c.in));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], c.out[i], 1e-3f) << c.in[i];
    }
}

TEST(Math, LookRotationAndAngles) {
    EXPECT_EQ(m::LookRotation(Vec3(0)), m::Identity());
    auto q = m::LookRotation({1, 0, 0});
    EXPECT_LT(m::Angle(q, m::Euler(0, 90, 0)), 1e-3f);
    // Forward parallel to up: the rotation from +z to forward.
    Vec3 f = m::LookRotation({0, 1, 0}) * m::kForward;
    EXPECT_NEAR(f.y, 1.0f, 1e-5f);
    EXPECT_NEAR(m::Angle(m::Euler(0, 0, 0), m::Euler(0, 90, 0)), 90.0f, 1e-3f);
    // A tiny angle is reported as exactly zero.
    EXPECT_EQ(m::Angle(m::Euler(0, 0, 0), m::Euler(0, 0.00001f, 0)), 0.0f);
    EXPECT_NEAR(m::SignedAngle(m::kForward, m::kRight, m::kUp), 90.0f, 1e-4f);
    EXPECT_NEAR(m::SignedAngle(m::kForward, m::kLeft, m::kUp), -90.0f, 1e-4f);
    auto half = m::RotateTowards(m::Identity(), m::Euler(0, 90, 0), 45.0f);
    EXPECT_NEAR(m::Angle(half, m::Euler(0, 45, 0)), 0.0f, 1e-2f);
    // Too short to have a usable direction, so the result is the zero vector and not a unit one.
    EXPECT_EQ(m::Normalize(Vec3(1e-6f, 0, 0)), Vec3(0));
    EXPECT_EQ(m::Angle(Vec3(0), Vec3(1, 0, 0)), 0.0f);
}

TEST(Random, RangesAndRepeatability) {
    engine::Random a(42), b(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        int v = a.Range(0, 3);
        EXPECT_EQ(v, b.Range(0, 3));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLow |= v == 0;
        sawHigh |= v == 2;
        float f = a.Range(1.0f, 2.0f);
        // b has to make the same draws in the same order as a, otherwise the two sequences drift
        // apart and the comparison at the top of the next round fails.
        b.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        auto p = a.InsideUnitCircle();
        b.InsideUnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.0001f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives back its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
    // Reversed bounds are put in order, so the result lies in 3 to 6.
    int swapped = a.Range(7, 3);
    EXPECT_GE(swapped, 3);
    EXPECT_LT(swapped, 7);
    auto q = a.Rotation();
    EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-5f);
}

}  // namespace
