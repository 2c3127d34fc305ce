/*
 * Checks when coroutine routines resume and what ends them. Runner's coroutines write words into
 * steps around their waits, so the content and order of that vector show which waits have ended.
 * RoutineTest supplies an engine with a Runner on an object, and the tests move time on with
 * Frames. The scheduler's count and the recorded log then show that stopped, refused or failed
 * routines leave nothing running.
 */
#include <gtest/gtest.h>

#include "engine/core/RoutineScheduler.h"
#include "tests/engine/core/Probe.h"

using namespace enginetest;

namespace {

class Runner : public engine::Component {
public:
    std::vector<std::string> steps;
    engine::Routine Scaled() {
        steps.push_back("begin");
        co_await engine::Seconds(0.5f);
        steps.push_back("scaled");
    }
    engine::Routine Real() {
        co_await engine::RealSeconds(0.5f);
        steps.push_back("real");
    }
    engine::Routine Frames() {
        co_await engine::NextFrame();
        steps.push_back("frame" + std::to_string(engine::Time::frameCount()));
        co_await engine::EndOfFrame();
        steps.push_back("eof" + std::to_string(engine::Time::frameCount()));
    }
    engine::Routine Inner() {
        co_await engine::NextFrame();
        steps.push_back("inner");
    }
    engine::Routine Outer() {
        // Outer goes on in the same frame in which Inner finishes, so one Frames(1) records both
        // "inner" and "outer", ahead of "eof1".
        co_await Inner();
        steps.push_back("outer");
    }
    engine::Routine Forever() {
        for (;;) {
            co_await engine::NextFrame();
            steps.push_back("tick");
        }
    }
    engine::Routine Fails() {
        co_await engine::NextFrame();
        throw std::runtime_error("routine broke");
    }
};

struct RoutineTest : ::testing::Test {
    // Must stay above r, whose initializer already creates an object in t.engine.
    TestEngine t;
    Runner& r = t.engine.CreateObject("runner").AddComponent<Runner>();
};

TEST_F(RoutineTest, ScaledSecondsStopWithTimeScaleRealSecondsDoNot) {
    engine::Time::SetTimeScale(0.0f);
    r.StartRoutine(r.Scaled());
    r.StartRoutine(r.Real());
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin"}));  // runs to its first wait at once
    // 40 frames of 1/60 s make about 0.67 s of real time, past the 0.5 s wait, while scaled time
    // at factor 0 gains nothing.
    t.Frames(40, 1.0 / 60.0);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin", "real"}));
    engine::Time::SetTimeScale(1.0f);
    // 29 frames give 0.483 s and two more 0.517 s. The checks avoid frame 30, where rounding would
    // decide whether 0.5 s is reached.
    t.Frames(29, 1.0 / 60.0);
    EXPECT_EQ(r.steps.size(), 2u);
    t.Frames(2, 1.0 / 60.0);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin", "real", "scaled"}));
}

TEST_F(RoutineTest, NextFrameEndOfFrameAndNestedRoutines) {
    r.StartRoutine(r.Frames());
    r.StartRoutine(r.Outer());
    t.Frames(1);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"frame1", "inner", "outer", "eof1"}));
}

TEST_F(RoutineTest, StopsWithOwnerDestroyedOrDeactivatedOrStopped) {
    auto id = r.StartRoutine(r.Forever());
    t.Frames(2);
    EXPECT_EQ(r.steps.size(), 2u);
    r.StopRoutine(id);
    t.Frames(2);
    EXPECT_EQ(r.steps.size(), 2u);

    r.StartRoutine(r.Forever());
    // Deactivating ends the routine for good: reactivating must not resume it, so steps stays at
    // 2.
    r.sceneObject().SetActive(false);
    r.sceneObject().SetActive(true);
    t.Frames(2);
    EXPECT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(t.engine.routines().count(), 0u);

    r.StartRoutine(r.Forever());
    t.Frames(1);
    EXPECT_EQ(r.steps.size(), 3u);
    t.engine.Destroy(r.sceneObject());
    t.Frames(3);
    EXPECT_EQ(t.engine.routines().count(), 0u);
}

TEST_F(RoutineTest, InactiveOwnerRefusesAndFailuresAreLogged) {
    r.sceneObject().SetActive(false);
    r.StartRoutine(r.Forever());
    EXPECT_TRUE(t.log.Contains(
        engine::LogLevel::Warning,
        "Routine couldn't be started because the game object 'runner' is inactive!"));
    r.sceneObject().SetActive(true);
    r.StartRoutine(r.Fails());
    // Fails throws on its first resume, inside the frame loop, which must log the error and drop
    // the routine instead of passing the exception on.
    t.Frames(2);
    EXPECT_TRUE(
        t.log.Contains(engine::LogLevel::Error, "Runner.routine on 'runner': routine broke"));
    EXPECT_EQ(t.engine.routines().count(), 0u);
}

}  // namespace
