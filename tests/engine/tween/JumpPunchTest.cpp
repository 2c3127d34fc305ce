/*
 * Tests jumps, which carry a transform to an end point over one or more arcs, and punches, which
 * knock a value away and let it swing back to its start. Most tests make a tween and pass a list
 * of times and positions to a helper that steps the engine to those times and compares. The end of
 * a tween is compared exactly where positions or scales must land without rounding error, while
 * points on the way get a tolerance. Punch times such as 1/30 s are not multiples of the usual
 * quarter-second frame, which is why a separate clock drives them.
 */
#include <algorithm>
#include <vector>

#include "TweenFixture.h"
#include "engine/data/AnimationCurve.h"

namespace {

using engine::Ease;
using engine::Vec3;
namespace tween = engine::tween;
using tweentest::TweenFixture;

using JumpPunchTest = TweenFixture;

// Steps the engine so that the tween clock lands on each of times in turn.
class Timeline {
public:
    // The clock counts from 0 when the Timeline is made, not from the engine's own time, and the
    // engine must outlive it.
    explicit Timeline(engine::Engine& e) : e_(e) {}
    // In steps short enough that game time is not clipped to the longest frame.
    void To(double t) {
        // The slack keeps a rounding remainder in now_ from causing one more tiny frame. A time
        // already passed does nothing, so times must be given in rising order.
        while (t - now_ > 1e-9) {
            double dt = std::min(t - now_, 0.25);
            e_.Step(dt);
            now_ += dt;
        }
    }

private:
    engine::Engine& e_;
    double now_ = 0;
};

struct PathPoint {
    double time;
    Vec3 expected;
};

// The tween must be made just before the call, with no frame between, because the point times
// count from here. On return the engine stands at the last point, and callers step on from there.
void ExpectPath(engine::Engine& e, engine::Transform& tr, const std::vector<PathPoint>& points,
                bool local = false, float tolerance = 1e-5f) {
    Timeline line(e);
    for (const PathPoint& p : points) {
        line.To(p.time);
        Vec3 v = local ? tr.localPosition() : tr.position();
        EXPECT_NEAR(v.x, p.expected.x, tolerance) << "at " << p.time;
        EXPECT_NEAR(v.y, p.expected.y, tolerance) << "at " << p.time;
        EXPECT_NEAR(v.z, p.expected.z, tolerance) << "at " << p.time;
    }
}

// At 0.25 s, s = 1 - 0.75 * 0.75 = 0.4375, so x = 4 * 0.4375 = 1.75 and y = 4 * 0.4375 * 0.5625 +
// 2 * (1 - 0.5625 * 0.5625) = 0.984375 + 1.3671875 = 2.3515625.
TEST_F(JumpPunchTest, ASingleJumpIsOneArcEasedOutQuadAsAWhole) {
    tween::Jump(tr, {4, 2, 8}, 1.0f, 1, 1.0f);
    // s = OutQuad(t); y = P * 4s(1 - s) + 2 * OutQuad(s).
    ExpectPath(engine, tr,
               {{0.25, {1.75f, 2.3515625f, 3.5f}},
                {0.5, {3.0f, 2.625f, 6.0f}},
                {0.75, {3.75f, 2.2265625f, 7.5f}}});
    Frames(1);
    EXPECT_EQ(tr.position(), Vec3(4, 2, 8));
}

// Height is the arc plus a drop from 1 to 0 that is eased OutQuad over the whole second. At 0.25 s
// that is 2 + (1 - 0.4375) = 2.5625; at 0.5 s the arc is 0 and 0.25 of the drop is left.
TEST_F(JumpPunchTest, SeveralLinearJumpsRiseAndLandInTurn) {
    tr.SetPosition({0, 1, 0});
    tween::Jump(tr, {2, 0, 0}, 2.0f, 2, 1.0f).SetEase(Ease::Linear);
    ExpectPath(engine, tr,
               {{0.25, {0.5f, 2.5625f, 0}},  // top of the first arc
                {0.5, {1.0f, 0.25f, 0}},     // down between the arcs
                {0.75, {1.5f, 2.0625f, 0}},
                {1.0, {2.0f, 0.0f, 0}}});
}

TEST_F(JumpPunchTest, JumpsEndExactlyWhateverTheEase) {
    for (Ease ease : {Ease::OutQuad, Ease::OutBack, Ease::InOutBounce, Ease::OutElastic}) {
        tr.SetPosition({0.3f, -1.7f, 0.9f});
        int completed = 0;
        tween::Jump(tr, {0.1f, 0.7f, 0.3f}, 1.3f, 3, 0.75f).SetEase(ease).OnComplete([&] {
            ++completed;
        });
        // Three quarter-second frames add up to 0.75 s exactly, so the last one is the end of the
        // tween.
        Frames(3);
        EXPECT_EQ(tr.position(), Vec3(0.1f, 0.7f, 0.3f)) << engine::EaseName(ease);
        EXPECT_EQ(completed, 1);
    }
    tr.SetPosition({0.3f, 0.3f, 0.7f});
    tween::Jump(tr, {0.1f, 0.1f, 0.1f}, 1.0f, 2, 0.5f)
        .SetEase(engine::AnimationCurve::Linear(0, 0, 1, 1));
    Frames(2);
    EXPECT_EQ(tr.position(), Vec3(0.1f, 0.1f, 0.1f)) << "an authored curve ending at 1";
}

TEST_F(JumpPunchTest, LocalJumpWorksOnTheLocalPosition) {
    engine::SceneObject& parent = engine.CreateObject("Parent");
    parent.transform().SetPosition({0, 10, 0});
    // With false the object keeps its local position, so it stands at the parent's origin, ten
    // units up in the world, and the two spaces give different results.
    tr.SetParent(&parent.transform(), false);
    tween::LocalJump(tr, {0, 0, 4}, 1.0f, 1, 1.0f).SetEase(Ease::Linear);
    Frames(2);
    EXPECT_EQ(tr.localPosition(), Vec3(0, 1, 2));
    EXPECT_EQ(tr.position(), Vec3(0, 11, 2));
    Frames(2);
    EXPECT_EQ(tr.localPosition(), Vec3(0, 0, 4));
}

// The segments end at 1/30, 0.1, 0.2, 1/3 and 0.5 s, with x at 3, 1.6, 2.6, 1.8 and 2. At 0.15 s
// the third segment is half over, which OutQuad turns into 0.75 of the way from 1.6 to 2.6.
TEST_F(JumpPunchTest, PunchVisitsEachTargetAtTheEndOfItsSegmentAndReturnsExactly) {
    // D = 0.5, vibrato 10: five segments of D * {1, 2, 3, 4, 5} / 15 with offsets
    // {+1, -0.8e, +0.6, -0.4e, 0} * punch; elasticity e = 0.5.
    tr.SetLocalPosition({2, 0, 0});
    int completed = 0;
    tween::PunchPosition(tr, {1, 0, 0}, 0.5f, 10, 0.5f).OnComplete([&] { ++completed; });
    ExpectPath(engine, tr,
               {{1.0 / 60, {2.75f, 0, 0}},  // half of the first segment, eased out
                {1.0 / 30, {3.0f, 0, 0}},
                {0.1, {1.6f, 0, 0}},
                {0.15, {1.6f + 0.75f, 0, 0}},
                {0.2, {2.6f, 0, 0}},
                {1.0 / 3, {1.8f, 0, 0}}},
               true, 1e-4f);
    EXPECT_EQ(completed, 0);
    // The frame of 0.25 s is longer than the 1/6 s that remains, so it also covers running past
    // the end.
    Frames(1);
    EXPECT_EQ(tr.localPosition(), Vec3(2, 0, 0));
    EXPECT_EQ(completed, 1);
}

TEST_F(JumpPunchTest, PunchShapeEdgeCases) {
    struct Case {
        const char* name;
        float duration;
        float elasticity;
        double at;       // end of the second segment
        float expected;  // x there
    };
    // In the last case the two segments take 1/3 and 2/3 of the 0.1 s, so the sample at 0.1 / 3 is
    // the top of the swing out. An elasticity below 0 counts as 0, which makes the swing back stop
    // at the start.
    const Case cases[] = {
        // Elasticity is clamped to 1: the first swing back goes to -0.8.
        {"elasticity above 1", 0.5f, 2.0f, 0.1, -0.8f},
        {"elasticity below 0", 0.5f, -1.0f, 0.1, 0.0f},
        // vibrato * D = 1 still gives two segments: out, then back to the start.
        {"minimum of two segments", 0.1f, 1.0f, 0.1 / 3, 1.0f},
    };
    for (const Case& c : cases) {
        tr.SetLocalPosition({0, 0, 0});
        tween::PunchPosition(tr, {1, 0, 0}, c.duration, 10, c.elasticity);
        ExpectPath(engine, tr, {{c.at, {c.expected, 0, 0}}}, true, 1e-4f);
        // The punch is still running here; left alive, it would go on writing the position during
        // the next case.
        tween::Kill(tr);
    }
    // A duration of zero or less gives back an inactive handle, and nothing is left running on the
    // transform.
    EXPECT_FALSE(tween::PunchPosition(tr, {1, 0, 0}, 0.0f).IsActive());
    EXPECT_FALSE(tween::PunchScale(tr, {1, 0, 0}, -1.0f).IsActive());
    EXPECT_FALSE(tween::IsTweening(tr));
}

TEST_F(JumpPunchTest, ScaleAndRotationPunchesReturnToTheirStart) {
    engine::SceneObject& spinner = engine.CreateObject("Spinner");
    engine::Transform& sp = spinner.transform();
    const engine::Quat r0 = engine::math::Euler(0, 45, 0);
    sp.SetLocalRotation(r0);
    tween::PunchScale(tr, {0.1f, 0.1f, 0.1f}, 0.5f);
    tween::PunchRotation(sp, {0, 30, 0}, 0.5f);
    Timeline line(engine);
    // The first segment ends here, so the whole punch shows: 1 + 0.1 in scale, and 45 + 30 = 75
    // degrees about y.
    line.To(1.0 / 30);
    EXPECT_TRUE(engine::math::VecEqual(tr.localScale(), Vec3(1.1f)));
    EXPECT_LT(engine::math::Angle(sp.localRotation(), engine::math::Euler(0, 75, 0)), 1e-2f);
    line.To(0.5);
    EXPECT_EQ(tr.localScale(), Vec3(1, 1, 1));
    EXPECT_LT(engine::math::Angle(sp.localRotation(), r0), 1e-2f);
}

}  // namespace
