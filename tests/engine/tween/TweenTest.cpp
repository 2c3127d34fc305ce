/*
 * Tests single tweens from creation to their end: the properties they write, delays, relative and
 * from modes, loops, eases, callbacks, kills and destroyed targets. A test usually makes a tween
 * on the fixture's object, steps the engine in quarter-second frames and compares values that can
 * be worked out by hand. In a frame a tween writes its value first, then calls OnUpdate, then
 * OnComplete if it has ended, and many expectations rest on that order. Some tests count heap
 * allocations, so they run a first round to let the manager make room before they measure.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "bench/CountingNew.h"
#include "engine/data/AnimationCurve.h"
#include "engine/data/FieldTraits.h"

namespace {

using engine::Ease;
using engine::LogLevel;
using engine::Vec3;
namespace tween = engine::tween;
using tweentest::TweenFixture;

using TweenTest = TweenFixture;

// OutQuad is 1 - (1 - t)^2, so after a quarter of the time x is 10 * (1 - 0.5625) = 4.375.
TEST_F(TweenTest, MovesWithTheDefaultOutQuadAndEndsExactly) {
    tween::Move(tr, {10, 0, -2}, 1.0f);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        xs.push_back(tr.position().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{4.375f, 7.5f, 9.375f, 10.0f}));
    EXPECT_EQ(tr.position(), Vec3(10, 0, -2));
    EXPECT_FALSE(tween::IsTweening(tr));
}

// The parent stands at x = 100 so that world and local results differ: a world move to 104 is at
// 102 half way, while a local move to 4 is at 2. The kinds for one axis must leave the other two
// as they were.
TEST_F(TweenTest, EveryTransformKindWritesItsOwnProperty) {
    engine::SceneObject& parent = engine.CreateObject("Parent");
    parent.transform().SetPosition({100, 0, 0});
    tr.SetParent(&parent.transform(), false);
    struct Case {
        const char* name;
        // Plain function pointers, so the lambdas in the table cannot capture anything.
        tween::Tween (*start)(engine::Transform&);
        Vec3 (*read)(const engine::Transform&);
        Vec3 expected;  // after half of a linear second
    };
    const Case cases[] = {
        {"Move",
         [](engine::Transform& t) {
             return tween::Move(t, {104, 2, 0}, 1);
         },
         [](const engine::Transform& t) { return t.position(); },
         {102, 1, 0}},
        {"LocalMove",
         [](engine::Transform& t) {
             return tween::LocalMove(t, {4, 2, 0}, 1);
         },
         [](const engine::Transform& t) { return t.localPosition(); },
         {2, 1, 0}},
        {"MoveY",
         [](engine::Transform& t) { return tween::MoveY(t, 4, 1); },
         [](const engine::Transform& t) { return t.position(); },
         {100, 2, 0}},
        {"LocalMoveX",
         [](engine::Transform& t) { return tween::LocalMoveX(t, -4, 1); },
         [](const engine::Transform& t) { return t.localPosition(); },
         {-2, 0, 0}},
        {"MoveZ",
         [](engine::Transform& t) { return tween::MoveZ(t, 6, 1); },
         [](const engine::Transform& t) { return t.position(); },
         {100, 0, 3}},
        {"Scale",
         [](engine::Transform& t) { return tween::Scale(t, 3.0f, 1); },
         [](const engine::Transform& t) { return t.localScale(); },
         {2, 2, 2}},
    };
    for (const Case& c : cases) {
        tr.SetLocalPosition({0, 0, 0});
        tr.SetLocalScale({1, 1, 1});
        c.start(tr).SetEase(Ease::Linear);
        Frames(2);
        EXPECT_TRUE(engine::math::VecEqual(c.read(tr), c.expected)) << c.name;
        // The tween is only half done; left running, it would write into the next case after the
        // reset.
        tween::Kill(tr);
    }
}

TEST_F(TweenTest, DelayRunsFirstAndItsSurplusCountsInTheFrameThatEndsIt) {
    tr.SetPosition({0, 0, 0});
    // The delay ends between two frames on purpose, so the second frame has to be split: 0.125 s
    // for the rest of the delay and 0.125 s for the tween.
    tween::MoveX(tr, 10, 1.0f).SetEase(Ease::Linear).SetDelay(0.375f);
    Frames(1);
    EXPECT_EQ(tr.position().x, 0.0f);
    // The start is read when the delay ends, not when the tween was made.
    tr.SetPosition({2, 0, 0});
    Frames(1);  // 0.5 s: delay over, 0.125 s of the tween
    EXPECT_FLOAT_EQ(tr.position().x, 2.0f + 8.0f * 0.125f);
}

// For a from tween the given value is where it starts and the current one is where it ends. With
// relative as well, the start is 3 + 10 = 13 and the end stays 3.
TEST_F(TweenTest, RelativeAndFromTweens) {
    struct Case {
        const char* name;
        bool relative, from;
        float given;
        float atOnce;  // x right after the call
        float startX;  // x once the delay ends
        float endX;
    };
    const Case cases[] = {
        {"to", false, false, 10, 3, 3, 10},
        {"relative", true, false, 10, 3, 3, 13},
        {"from", false, true, 10, 10, 10, 3},
        {"relative from", true, true, 10, 13, 13, 3},
    };
    for (const Case& c : cases) {
        tr.SetPosition({3, 0, 0});
        tween::Tween t = tween::MoveX(tr, c.given, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
        // Comes before From, which writes the start value at once, even though a delay is set, and
        // must know by then whether that value is relative.
        if (c.relative) t.SetRelative();
        if (c.from) t.From();
        EXPECT_EQ(tr.position().x, c.atOnce) << c.name;
        Frames(2);
        EXPECT_EQ(tr.position().x, c.startX) << c.name;
        Frames(4);
        EXPECT_EQ(tr.position().x, c.endX) << c.name;
    }
}

// Half of the 0.5 s gives 0.75 with OutQuad. The callbacks read the position after it has been
// written, and the two frames after the end add no further calls.
TEST_F(TweenTest, UpdateRunsEachFrameThenCompletionOnceAndTheTweenIsGone) {
    std::vector<std::string> calls;
    tween::Tween t =
        tween::Move(tr, {1, 0, 0}, 0.5f)
            .OnUpdate([&] { calls.push_back("update " + std::to_string(tr.position().x)); })
            .OnComplete([&] { calls.push_back("complete " + std::to_string(tr.position().x)); });
    EXPECT_TRUE(t.IsActive());
    Frames(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"update 0.750000", "update 1.000000",
                                               "complete 1.000000"}));
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tween::TweenManager::Current().ActiveCount(), 0);
}

// The jump happens in an update, not inside the call to Move, and the completion comes with it.
TEST_F(TweenTest, ZeroDurationJumpsToTheEndOnTheFirstRealFrame) {
    int completed = 0;
    tween::Move(tr, {5, 5, 5}, 0.0f).OnComplete([&] { ++completed; });
    engine.Step(0.0);  // a frame without time moves nothing
    EXPECT_EQ(tr.position(), Vec3(0, 0, 0));
    Frames(1);
    EXPECT_EQ(tr.position(), Vec3(5, 5, 5));
    EXPECT_EQ(completed, 1);
}

// The second tween is made in the middle of an update. It must not be advanced in that one, so y
// stays 0 in the first frame and is 4 * 0.25 = 1 after the next.
TEST_F(TweenTest, TweensMadeInCallbacksStartWithTheNextUpdate) {
    tween::MoveX(tr, 1, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
        tween::MoveY(tr, 4, 1.0f).SetEase(Ease::Linear);
    });
    Frames(1);
    EXPECT_EQ(tr.position(), Vec3(1, 0, 0));
    Frames(1);
    EXPECT_EQ(tr.position(), Vec3(1, 1, 0));
}

TEST_F(TweenTest, IntegerTweensRoundHalfToEven) {
    struct Case {
        int from, to;
        std::vector<int> expected;  // at 1/4, 2/4, 3/4 and 4/4 of a linear second
    };
    // Each case has values that end in exactly one half. Rounding halves away from zero would give
    // 1 at the first step of 0 -> 2, and 3 at the third step of 10 -> 0.
    const Case cases[] = {
        {0, 2, {0, 1, 2, 2}},      // 0.5 -> 0, 1.5 -> 2
        {0, -2, {0, -1, -2, -2}},  // -0.5 -> 0, -1.5 -> -2
        {10, 0, {8, 5, 2, 0}},     // 7.5 -> 8, 2.5 -> 2
    };
    for (const Case& c : cases) {
        // The getter and setter hold this local by reference. The tween ends within the four
        // frames below, before the variable goes out of scope.
        int value = c.from;
        std::vector<int> seen;
        tween::ToInt(
            obj, [&] { return value; }, [&](int v) { value = v; }, c.to, 1.0f)
            .SetEase(Ease::Linear)
            .OnUpdate([&] { seen.push_back(value); });
        Frames(4);
        EXPECT_EQ(seen, c.expected) << c.from << " -> " << c.to;
    }
}

TEST_F(TweenTest, IntegerTweensLandOnWholeNumbersBeyondFloatPrecision) {
    // Above 2^24 a float cannot hold every int: the ends must not pass through one.
    struct Case {
        const char* name;
        int from, given;
        bool relative, isFrom;
        int loops;
        engine::LoopType type;
        int atOnce, last;
    };
    // 16777217 is 2^24 + 1, which a float would turn into 16777216. In the last case 2147483000 +
    // 5000 does not fit an int, so the end is held at the largest one, 2147483647.
    const Case cases[] = {
        {"to", 0, 123456789, false, false, 1, engine::LoopType::Restart, 0, 123456789},
        {"relative", 100000001, 3, true, false, 1, engine::LoopType::Restart, 100000001, 100000004},
        {"from", 7, 987654321, false, true, 1, engine::LoopType::Restart, 987654321, 7},
        {"yoyo back to the start", 16777217, 0, false, false, 2, engine::LoopType::Yoyo, 16777217,
         16777217},
        {"incremental", 0, 50000001, false, false, 2, engine::LoopType::Incremental, 0, 100000002},
        {"relative beyond the int range", 2147483000, 5000, true, false, 1,
         engine::LoopType::Restart, 2147483000, 2147483647},
    };
    for (const Case& c : cases) {
        int value = c.from;
        tween::Tween t = tween::ToInt(
            obj, [&] { return value; }, [&](int v) { value = v; }, c.given, 1.0f);
        t.SetLoops(c.loops, c.type);
        if (c.relative) t.SetRelative();
        // From comes last because it writes the start at once, using the settings made before it.
        if (c.isFrom) t.From();
        EXPECT_EQ(value, c.atOnce) << c.name;
        // Four frames make one loop of a second, so the tween ends with the last of them.
        Frames(4 * c.loops);
        EXPECT_EQ(value, c.last) << c.name;
    }
    // Completing early lands on the exact end too.
    int value = 0;
    // 33554433 is 2^25 + 1, again a value no float can hold, this time with an authored curve and
    // a kill after a quarter of the time.
    tween::ToInt(
        obj, [&] { return value; }, [&](int v) { value = v; }, 33554433, 1.0f)
        .SetEase(engine::AnimationCurve::Linear(0, 0, 1, 1));
    Frames(1);
    tween::Kill(obj, true);
    EXPECT_EQ(value, 33554433);
}

// One test for three value types, all half way: 1 -> 3 gives 2, the vector moves both parts, and
// the colour blends its four channels, alpha included.
TEST_F(TweenTest, ValueTweensGoThroughTheGetterAndSetter) {
    float f = 1.0f;
    engine::Vec2 v2{0, 0};
    engine::Color color{1, 0, 0, 1};
    tween::ToFloat(
        obj, [&] { return f; }, [&](float v) { f = v; }, 3.0f, 1.0f)
        .SetEase(Ease::Linear);
    tween::ToVec2(
        obj, [&] { return v2; }, [&](engine::Vec2 v) { v2 = v; }, {4, -4}, 1.0f)
        .SetEase(Ease::Linear);
    tween::ToColor(
        obj, [&] { return color; }, [&](engine::Color c) { color = c; }, engine::Color(0, 1, 0, 0),
        1.0f)
        .SetEase(Ease::Linear);
    Frames(2);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(v2, engine::Vec2(2, -2));
    EXPECT_EQ(color, engine::Color(0.5f, 0.5f, 0, 0.5f));
}

// A level built in one go grows the engine's object table; the first tween of one of its objects,
// frames later, finds the manager ready for it.
TEST_F(TweenTest, ObjectsOfALevelJustBuiltTweenWithoutAllocating) {
    // The first tween makes the manager allocate its storage, which must not count in the
    // measurement.
    tween::MoveY(tr, 1.0f, 0.25f);  // the manager has made its room
    Frames(1);
    std::vector<engine::Transform*> level;
    level.reserve(5000);
    for (int i = 0; i < 5000; ++i) level.push_back(&engine.CreateObject("piece").transform());
    // Frames in which the manager can catch up with the grown object table before counting starts.
    Frames(2);
    const size_t before = bench::gAllocations;
    // The last piece made is the one the storage set up for the first tween is least likely to
    // cover.
    tween::MoveY(*level.back(), 3.0f, 1.0f);
    Frames(1);
    EXPECT_EQ(bench::gAllocations - before, 0u);
    EXPECT_TRUE(tween::IsTweening(*level.back()));
}

// Value tweens whose getter and setter hold a pointer are made, run and ended without taking
// anything from the heap, once the manager has room for them.
TEST_F(TweenTest, ValueTweensTakeNothingFromTheHeap) {
    struct Values {
        float f = 0;
        int i = 0;
        Vec3 v{0.0f};
        engine::Color c{0, 0, 0, 0};
    } values;
    Values* p = &values;
    // Makes one tween of each of four kinds. The callbacks capture only the pointer p, and values
    // outlives the tweens because each round runs them to their end.
    auto makeAll = [&] {
        tween::ToFloat(
            obj, [p] { return p->f; }, [p](float x) { p->f = x; }, 1.0f, 0.5f);
        tween::ToInt(
            obj, [p] { return p->i; }, [p](int x) { p->i = x; }, 10, 0.5f);
        tween::ToVec3(
            obj, [p] { return p->v; }, [p](Vec3 x) { p->v = x; }, Vec3(1), 0.5f);
        tween::ToAlpha(
            obj, [p] { return p->c; }, [p](engine::Color x) { p->c = x; }, 1.0f, 0.5f);
    };
    // A first round outside the count, so that the manager already has its room for four tweens.
    makeAll();
    Frames(3);
    const size_t before = bench::gAllocations;
    for (int round = 0; round < 3; ++round) {
        makeAll();
        // Three frames are 0.75 s, more than the 0.5 s of the tweens, so a round is over before
        // the next one needs the same room.
        Frames(3);
    }
    EXPECT_EQ(bench::gAllocations - before, 0u);
    EXPECT_EQ(values.i, 10);
    EXPECT_EQ(values.c.a, 1.0f);
}

// The getter is called again at each step and only the alpha of what it returns is replaced. If
// the colour were kept from the start, the red set in between would fall back to 0.2.
TEST_F(TweenTest, AlphaTweenChangesOnlyTheAlphaOfTheColourReadEachStep) {
    engine::Color color{0.2f, 0.4f, 0.6f, 0.0f};
    tween::ToAlpha(
        obj, [&] { return color; }, [&](engine::Color c) { color = c; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear);
    Frames(1);
    color.r = 0.9f;  // someone else recolours the graphic meanwhile
    Frames(1);
    EXPECT_EQ(color, engine::Color(0.9f, 0.4f, 0.6f, 0.5f));
    Frames(2);
    EXPECT_EQ(color.a, 1.0f);
}

// The change on an axis is brought within half a turn before it is played. From 20 to 300 is 280
// degrees, which becomes -80, so half way is 20 - 40 = -20; 450 counts as 90, with 45 half way.
TEST_F(TweenTest, RotationTweensTakeTheShortWayOnEachAxis) {
    struct Case {
        Vec3 start, end, half;  // half: Euler angles after half of a linear second
    };
    const Case cases[] = {
        {{0, 350, 0}, {0, 10, 0}, {0, 0, 0}},  {{0, 10, 0}, {0, 350, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, -90, 0}, {0, -45, 0}}, {{0, 0, 0}, {0, 450, 0}, {0, 45, 0}},
        {{0, 0, 0}, {0, 270, 0}, {0, -45, 0}}, {{0, 0, 20}, {0, 0, 300}, {0, 0, -20}},
        {{10, 0, 0}, {30, 0, 0}, {20, 0, 0}},
    };
    for (const Case& c : cases) {
        tr.SetLocalRotation(engine::math::Euler(c.start));
        tween::LocalRotate(tr, c.end, 1.0f).SetEase(Ease::Linear);
        Frames(2);
        // Compared by the angle between the rotations, as the same orientation can be written with
        // different Euler angles.
        EXPECT_LT(engine::math::Angle(tr.localRotation(), engine::math::Euler(c.half)), 1e-2f)
            << c.start.y << "," << c.start.z << " -> " << c.end.y << "," << c.end.z;
        Frames(2);
        EXPECT_LT(engine::math::Angle(tr.localRotation(), engine::math::Euler(c.end)), 1e-2f);
    }
}

// The end is a half turn about the world's x axis, and the parent is turned by 90 degrees, so
// writing the world rotation as a local one would miss it.
TEST_F(TweenTest, WorldRotationToAQuaternionEnd) {
    engine::SceneObject& parent = engine.CreateObject("Parent");
    parent.transform().SetRotation(engine::math::Euler(0, 90, 0));
    tr.SetParent(&parent.transform(), false);
    engine::Quat end = engine::math::AngleAxis(180, {1, 0, 0}) * tr.rotation();
    tween::Rotate(tr, end, 0.5f);
    Frames(2);
    EXPECT_LT(engine::math::Angle(tr.rotation(), end), 1e-2f);
}

// The turn is added on the right of the start rotation, which makes it a turn about the object's
// own axes.
TEST_F(TweenTest, LocalAxisAddTurnsFromTheStartRotation) {
    const engine::Quat r0 = engine::math::Euler(0, 90, 0);
    tr.SetLocalRotation(r0);
    tween::LocalAxisAdd(tr, {-180, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Frames(2);
    // The middle shows the direction: -180 and 180 end at the same orientation, but half way one
    // is at -90 and the other at 90.
    EXPECT_LT(engine::math::Angle(tr.localRotation(), r0 * engine::math::Euler(-90, 0, 0)), 1e-2f);
    Frames(2);
    EXPECT_LT(engine::math::Angle(tr.localRotation(), r0 * engine::math::Euler(-180, 0, 0)), 1e-2f);
}

// One frame takes x to 2. Completing writes the end value and calls OnUpdate once more before
// OnComplete; a plain kill changes nothing and calls nothing.
TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    for (bool complete : {false, true}) {
        tr.SetPosition({0, 0, 0});
        std::vector<std::string> calls;
        tween::MoveX(tr, 8, 1.0f)
            .SetEase(Ease::Linear)
            .OnUpdate([&] { calls.push_back("update"); })
            .OnComplete([&] { calls.push_back("complete"); });
        engine::SceneObject& other = engine.CreateObject("Other");
        tween::MoveX(other.transform(), 8, 1.0f).SetEase(Ease::Linear);
        Frames(1);
        EXPECT_EQ(tween::Kill(tr, complete), 1);
        EXPECT_FALSE(tween::IsTweening(tr));
        if (complete) {
            EXPECT_EQ(tr.position().x, 8.0f);
            EXPECT_EQ(calls, (std::vector<std::string>{"update", "update", "complete"}));
        } else {
            EXPECT_EQ(tr.position().x, 2.0f);
            EXPECT_EQ(calls, (std::vector<std::string>{"update"}));
        }
        // Together with the frame before the kill this passes the full second, so the other
        // object's tween must reach its end.
        Frames(4);
        EXPECT_EQ(tr.position().x, complete ? 8.0f : 2.0f) << "a killed tween stays stopped";
        EXPECT_EQ(other.transform().position().x, 8.0f) << "other targets keep running";
        EXPECT_EQ(calls.size(), complete ? 3u : 1u);
        engine.DestroyImmediate(other);
    }
}

// Completing callbacks run in the order the tweens were made, whatever property they move, and
// tweens of other targets in between are skipped.
TEST_F(TweenTest, KillFindsATargetsOwnTweensInTheOrderTheyWereMade) {
    engine::SceneObject& b = engine.CreateObject("B");
    std::vector<std::string> done;
    float value = 0;
    tween::MoveX(tr, 1, 1).OnComplete([&] { done.push_back("move"); });
    tween::MoveX(b.transform(), 1, 1).OnComplete([&] { done.push_back("other"); });
    tween::Scale(tr, 2, 1).OnComplete([&] { done.push_back("scale"); });
    tween::ToFloat(
        tr, [&] { return value; }, [&](float v) { value = v; }, 5, 1)
        .OnComplete([&] {
            done.push_back("value");
            tween::MoveY(tr, 1, 1);  // made meanwhile: left running
        });
    Frames(1);
    // Three, not four: the move along y, made by a callback during this very kill, is neither
    // counted nor stopped.
    EXPECT_EQ(tween::Kill(tr, true), 3);
    EXPECT_EQ(done, (std::vector<std::string>{"move", "scale", "value"}));
    EXPECT_EQ(value, 5.0f);
    EXPECT_TRUE(tween::IsTweening(tr));
    EXPECT_TRUE(tween::IsTweening(b.transform()));

    // A new object in the slot of a destroyed one has none of its tweens.
    const uint32_t slot = b.transform().handle().index;
    engine.DestroyImmediate(b);
    engine::SceneObject& c = engine.CreateObject("C");
    // The rest only means something if the new object really took over the old slot, so the test
    // ends here if it did not.
    ASSERT_EQ(c.transform().handle().index, slot);
    EXPECT_FALSE(tween::IsTweening(c.transform()));
    tween::MoveX(c.transform(), 1, 1);
    // One, the tween just made; the one of the destroyed object must not be found through the
    // shared slot.
    EXPECT_EQ(tween::Kill(c.transform()), 1);
    EXPECT_EQ(tween::Kill(tr), 1);
    Frames(1);
    EXPECT_EQ(tween::TweenManager::Current().ActiveCount(), 0);
    // Still three, as the tween of the destroyed object never completed.
    EXPECT_EQ(done.size(), 3u);
}

// The start has not been read when the kill comes, so it is read then: 1 plus the relative 3 makes
// 4.
TEST_F(TweenTest, KillingBeforeTheDelayEndsCompletesFromTheCurrentValue) {
    tr.SetPosition({1, 0, 0});
    int completed = 0;
    tween::MoveX(tr, 3, 1.0f).SetRelative().SetDelay(5).OnComplete([&] { ++completed; });
    Frames(1);
    tween::Kill(tr, true);
    EXPECT_EQ(tr.position().x, 4.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillFromACallbackStopsTheOtherTweenForTheRestOfTheUpdate) {
    engine::SceneObject& b = engine.CreateObject("B");
    int bUpdates = 0, bCompletes = 0;
    // This tween is made first and so runs first. It kills the other before that one has had its
    // turn in the same update, which is why not even one update is counted.
    tween::MoveX(tr, 10, 1.0f).OnUpdate([&] { tween::Kill(b.transform(), false); });
    tween::MoveX(b.transform(), 10, 1.0f).OnUpdate([&] { ++bUpdates; }).OnComplete([&] {
        ++bCompletes;
    });
    Frames(1);
    EXPECT_EQ(bUpdates, 0);
    EXPECT_EQ(b.transform().position().x, 0.0f);
    Frames(4);
    EXPECT_EQ(bCompletes, 0);
}

// The second tween writes a local variable, yet it stops too: its life hangs on the target object,
// not on where its value goes.
TEST_F(TweenTest, ADestroyedTargetStopsWithoutFurtherCallbacks) {
    int calls = 0;
    engine::SceneObject& doomed = engine.CreateObject("Doomed");
    tween::Move(doomed.transform(), {1, 1, 1}, 1.0f).OnUpdate([&] { ++calls; }).OnComplete([&] {
        ++calls;
    });
    float value = 0;
    tween::ToFloat(
        doomed, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
        .OnUpdate([&] { ++calls; })
        .OnComplete([&] { ++calls; });
    Frames(1);
    // One OnUpdate from each of the two tweens; without that, a later count of 2 would prove
    // nothing.
    ASSERT_EQ(calls, 2);
    float seen = value;
    engine.DestroyImmediate(doomed);
    Frames(8);
    EXPECT_EQ(calls, 2);
    // The setter must not run again either, so the value stays where the last frame left it.
    EXPECT_EQ(value, seen);
    EXPECT_EQ(tween::TweenManager::Current().ActiveCount(), 0);
}

// The tween lasts exactly one frame, so its update and its completion are due together. The target
// has to be checked again between the two callbacks.
TEST_F(TweenTest, ATargetDestroyedByItsOwnUpdateGetsNoCompletion) {
    engine::SceneObject& doomed = engine.CreateObject("Doomed");
    bool completed = false;
    tween::Move(doomed.transform(), {1, 1, 1}, 0.25f)
        .OnUpdate([&] { engine.DestroyImmediate(doomed); })
        .OnComplete([&] { completed = true; });
    Frames(2);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, UnscaledTweensAndDelayedCallsRunWhileTimeIsStopped) {
    // A scale of 0 stops game time while Step still carries real time forward.
    engine::Time::SetTimeScale(0);
    engine::SceneObject& real = engine.CreateObject("Real");
    tween::MoveX(tr, 1, 1.0f).SetEase(Ease::Linear);
    tween::MoveX(real.transform(), 1, 1.0f).SetEase(Ease::Linear).SetUnscaled();
    std::vector<std::string> calls;
    // A delayed call runs on real time by default; the false in the next one puts it on game time,
    // where it never comes due in this test.
    tween::DelayedCall(obj, 0.5f, [&] { calls.push_back("real"); });
    tween::DelayedCall(
        obj, 0.5f, [&] { calls.push_back("game"); }, false);
    Frames(1);
    EXPECT_TRUE(calls.empty());
    Frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"real"});
    EXPECT_EQ(tr.position().x, 0.0f);
    EXPECT_EQ(real.transform().position().x, 0.5f);

    // A capture frame rate fixes game time per frame, not real time.
    engine::Time::SetTimeScale(1);
    engine::Time::SetCaptureFramerate(8);
    // The captured frame is 1/8 s of game time, so the scaled tween gets to 0.125, while the real
    // one advances by the full 0.25 from 0.5 to 0.75.
    Frames(1);
    EXPECT_EQ(tr.position().x, 0.125f);
    EXPECT_EQ(real.transform().position().x, 0.75f);
}

TEST_F(TweenTest, GoingBeyondTheCapacityGrowsWithOneWarning) {
    auto& manager = tween::TweenManager::Current();
    manager.SetCapacity(8, 2);
    // Read back instead of assumed to be 8, as the manager decides what it really holds.
    const int before = manager.capacity();
    std::vector<engine::SceneObject*> movers;
    for (int i = 0; i < before + 5; ++i) {
        movers.push_back(&engine.CreateObject("M"));
        tween::MoveX(movers.back()->transform(), 1, 0.5f);
    }
    // Five tweens too many must cause a single growth, so the new room has to cover more than the
    // one that did not fit.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(
        LogLevel::Warning, "Tween capacity of " + std::to_string(before) + " reached: growing to " +
                               std::to_string(manager.capacity()) + ". Raise it with SetCapacity"));
    Frames(2);
    // Tweens made before the growth must come through it and still reach their ends.
    for (engine::SceneObject* m : movers) EXPECT_EQ(m->transform().position().x, 1.0f);
}

// An exception from a callback is logged with the kind of callback and the name of the target. It
// does not leave Step, nor does it stop the tweens that follow.
TEST_F(TweenTest, ThrowingCallbacksAreLoggedAndOthersCarryOn) {
    bool otherCompleted = false;
    engine::SceneObject& other = engine.CreateObject("Other");
    tween::Move(tr, {1, 0, 0}, 0.25f).OnComplete([] { throw std::runtime_error("boom"); });
    // An empty reference: using it throws, which gives an error raised by the engine rather than
    // by the test.
    engine::Ref<engine::Transform> empty;
    tween::Move(other.transform(), {1, 0, 0}, 0.25f).OnUpdate([&] { empty->SetPosition({}); });
    tween::DelayedCall(other, 0.25f, [&] { otherCompleted = true; });
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tween OnComplete callback of 'Mover': boom"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "Tween OnUpdate callback of 'Other': MissingReference: the Transform is "
                     "missing or has been destroyed, but it is still being accessed"));
    EXPECT_TRUE(otherCompleted);
    // The value is written before OnUpdate is called, so the failing callback does not keep the
    // object from its end.
    EXPECT_EQ(other.transform().position().x, 1.0f);
}

// Unlike a callback, a setter that throws ends its tween. Three frames with a single error show
// that it is not tried again.
TEST_F(TweenTest, ASetterThatThrowsDropsItsTweenOnce) {
    for (bool standard : {true, false}) {
        log.Clear();
        tween::ToFloat(
            obj, [] { return 0.0f; },
            [standard](float) {
                if (standard) throw std::runtime_error("bad value");
                // Not a std::exception, so there is no message to read and the log has to name it
                // as unknown.
                throw 42;
            },
            1.0f, 1.0f);
        Frames(3);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, std::string("Tween value callback of 'Mover': ") +
                                              (standard ? "bad value" : "unknown exception")));
        EXPECT_EQ(tween::TweenManager::Current().ActiveCount(), 0);
    }
}

TEST_F(TweenTest, ACustomEaseIsUsedUnclampedAndNotSnappedToTheEnd) {
    // A there-and-back curve: the tween ends where it started.
    tween::MoveX(tr, 10, 1.0f).SetEase([](float t) { return 4.0f * t * (1.0f - t); });
    Frames(2);
    EXPECT_EQ(tr.position().x, 10.0f);
    Frames(2);
    EXPECT_EQ(tr.position().x, 0.0f);

    // A curve that reaches 1 lands on the end itself, not on start + change (0.3 + -0.2 != 0.1).
    tr.SetPosition({0.3f, 0, 0});
    tween::MoveX(tr, 0.1f, 1.0f).SetEase(engine::AnimationCurve::Linear(0, 0, 1, 1));
    Frames(4);
    EXPECT_EQ(tr.position().x, 0.1f);
}

}  // namespace

namespace {

using engine::Keyframe;

TEST_F(TweenTest, AuthoredCurvesEaseOverTheTimeOfTheirLastKey) {
    struct Case {
        const char* name;
        std::vector<Keyframe> keys;
        std::vector<float> expected;  // x at 1/4, 2/4, 3/4 and 4/4 of a 0 -> 10 tween
    };
    // Smoothstep at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625, hence 1.5625. An out tangent of 2
    // adds 2 * 0.140625 to that, which makes 0.4375. In the third case 0.75 lies half way between
    // the two keys, at (0.2 + 1.5) / 2 = 0.85.
    const Case cases[] = {
        // Keys up to t = 2: progress p is read at 2p; zero tangents give smoothstep.
        {"stretched", {{0, 0, 0, 0}, {2, 1, 0, 0}}, {1.5625f, 5.0f, 8.4375f, 10.0f}},
        // Slopes count per unit of key time: h10 * dt * out.
        {"out tangent", {{0, 0, 0, 2}, {1, 1, 0, 0}}, {4.375f, 7.5f, 9.375f, 10.0f}},
        // Before the first key the first value holds; values beyond 1 are kept.
        {"held and overshooting", {{0.5f, 0.2f, 0, 0}, {1, 1.5f, 0, 0}}, {2.0f, 2.0f, 8.5f, 15.0f}},
        {"single key", {{0.3f, 0.3f, 0, 0}}, {3.0f, 3.0f, 3.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        tr.SetPosition({0, 0, 0});
        std::vector<float> seen;
        tween::MoveX(tr, 10, 1.0f).SetEase(engine::AnimationCurve(c.keys)).OnUpdate([&] {
            seen.push_back(tr.position().x);
        });
        Frames(4);
        // Fatal, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(seen.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], c.expected[i], 1e-5f) << c.name << " step " << i;
    }
}

// The same context serves both reads, so the first must leave no error behind for the count of one
// to hold.
TEST(EaseDataTest, EasesAreReadAndWrittenByName) {
    engine::ReadContext c;
    engine::Ease e = Ease::Linear;
    engine::FieldTraits<Ease>::Read(e, engine::Json("InOutBack"), c);
    EXPECT_TRUE(c.ok());
    EXPECT_EQ(e, Ease::InOutBack);
    EXPECT_EQ(engine::FieldTraits<Ease>::Write(Ease::OutQuad, engine::WriteContext{}),
              engine::Json("OutQuad"));

    engine::FieldTraits<Ease>::Read(e, engine::Json("Bouncy"), c);
    EXPECT_EQ(e, Ease::InOutBack) << "an unknown name leaves the value";
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_NE(c.errors[0].message.find("unknown"), std::string::npos) << c.errors[0].message;
}

}  // namespace

namespace {

using engine::LoopType;

TEST_F(TweenTest, LoopsRestartGoBackAndForthOrAddUp) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        Ease ease;
        std::vector<float> expected;  // x at each quarter second of a 0 -> 8 tween of 1 s
    };
    // At 1 s a restarting tween already shows the start of its next loop, so 8 appears only at the
    // very end. An even number of yoyo loops ends at the start, an odd number at the far end.
    const Case cases[] = {
        {"restart", 2, LoopType::Restart, Ease::Linear, {2, 4, 6, 0, 2, 4, 6, 8}},
        // The way back plays the ease backwards.
        {"yoyo", 2, LoopType::Yoyo, Ease::OutQuad, {3.5f, 6, 7.5f, 8, 7.5f, 6, 3.5f, 0}},
        {"yoyo of three", 3, LoopType::Yoyo, Ease::Linear, {2, 4, 6, 8, 6, 4, 2, 0, 2, 4, 6, 8}},
        {"incremental", 2, LoopType::Incremental, Ease::Linear, {2, 4, 6, 8, 10, 12, 14, 16}},
        {"0 loops play once", 0, LoopType::Yoyo, Ease::Linear, {2, 4, 6, 8}},
    };
    for (const Case& c : cases) {
        tr.SetPosition({0, 0, 0});
        std::vector<float> seen;
        int completed = 0;
        tween::MoveX(tr, 8, 1.0f)
            .SetEase(c.ease)
            .SetLoops(c.loops, c.type)
            .OnUpdate([&] { seen.push_back(tr.position().x); })
            .OnComplete([&] { ++completed; });
        // Two frames more than expected: an update after the end would make the list too long.
        Frames(static_cast<int>(c.expected.size()) + 2);
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_EQ(completed, 1) << c.name;
        EXPECT_FALSE(tween::IsTweening(tr)) << c.name;
    }
}

// Nine frames are 2.25 s, or four and a half loops of 0.5 s. Completing finishes the fifth loop:
// for Yoyo that one runs forwards and ends at 8, and for Incremental it ends at 5 * 8 = 40.
TEST_F(TweenTest, EndlessLoopsRunUntilKilledAndCompleteWhereTheirLoopEnds) {
    struct Case {
        LoopType type;
        float completedAt;  // x after a kill with completing, four and a half loops in
    };
    for (const Case& c :
         {Case{LoopType::Restart, 8}, Case{LoopType::Yoyo, 8}, Case{LoopType::Incremental, 40}}) {
        tr.SetPosition({0, 0, 0});
        int completed = 0;
        tween::Tween t =
            tween::MoveX(tr, 8, 0.5f).SetEase(Ease::Linear).SetLoops(-1, c.type).OnComplete([&] {
                ++completed;
            });
        Frames(9);
        EXPECT_TRUE(t.IsActive());
        EXPECT_EQ(t.completedLoops(), 4);
        // Passing from one loop to the next is not a completion.
        EXPECT_EQ(completed, 0);
        t.Complete();
        EXPECT_EQ(tr.position().x, c.completedAt);
        EXPECT_EQ(completed, 1);
    }

    // A finite incremental tween completed early lands where its last loop would.
    tr.SetPosition({0, 0, 0});
    // Killed in its first loop, it still lands where the third would end: 3 * 8 = 24.
    tween::MoveX(tr, 8, 1.0f).SetLoops(3, LoopType::Incremental);
    Frames(1);
    tween::Kill(tr, true);
    EXPECT_EQ(tr.position().x, 24.0f);
}

// After a loop and a half the turn is 90 + 45 = 135 degrees, and after three loops 270. The turns
// add up and are not shortened to the nearer way round.
TEST_F(TweenTest, IncrementalTurnsAddUpAboutTheLocalAxes) {
    tr.SetLocalRotation(engine::math::Identity());
    tween::LocalAxisAdd(tr, {90, 0, 0}, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Incremental);
    Frames(3);  // one loop and a half
    EXPECT_LT(engine::math::Angle(tr.localRotation(), engine::math::Euler(135, 0, 0)), 1e-2f);
    Frames(3);
    EXPECT_LT(engine::math::Angle(tr.localRotation(), engine::math::Euler(270, 0, 0)), 1e-2f);
    EXPECT_FALSE(tween::IsTweening(tr));
}

// Data files hold the name of a loop type, not its number, so reading and writing must use the
// same spelling.
TEST(LoopTypeDataTest, LoopTypesAreNamedInData) {
    engine::ReadContext c;
    LoopType t = LoopType::Restart;
    engine::FieldTraits<LoopType>::Read(t, engine::Json("Yoyo"), c);
    EXPECT_TRUE(c.ok());
    EXPECT_EQ(t, LoopType::Yoyo);
    EXPECT_EQ(engine::FieldTraits<LoopType>::Write(LoopType::Incremental, engine::WriteContext{}),
              engine::Json("Incremental"));
}

}  // namespace
