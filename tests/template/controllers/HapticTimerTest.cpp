/*
 * Drives the haptic limiter and checks which presets reach w.haptics.played. A request plays only
 * when the spacing in the tuning record has passed since the last one that played, and that time
 * is read from the engine's clock, not from scaled game time. The parameterised cases step the
 * manual clock by hand, while the single tests cover time scale and a spacing changed between
 * requests.
 */
#include <gtest/gtest.h>

#include "template/controllers/HapticTimerController.h"
#include "tests/template/FlowWorld.h"

namespace {

using engine::HapticPreset;
using flowtest::FlowWorld;
using TamselTemplate::Controllers::HapticTimerController;

struct SpacingCase {
    const char* name;
    float spacing;
    // Offsets from the clock's reading at the start, in rising order. The first one has to play,
    // because played.back() is read after every request.
    std::vector<double> requestsAt;  // wall-clock seconds
    std::vector<double> playedAt;
};

class HapticSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(HapticSpacing, PlaysAtMostOncePerIntervalOfWallClockTime) {
    const SpacingCase& c = GetParam();
    FlowWorld w;
    w.Params().timeBetweenHaptics = c.spacing;
    auto& limiter = w.Object("Haptics").AddComponent<HapticTimerController>();
    auto& clock = static_cast<engine::ManualClock&>(w.engine.clock());
    const double origin = clock.Now();
    std::vector<double> played;
    for (double at : c.requestsAt) {
        // Advance takes a step, not a target, so the offset becomes a difference: requests at 0.0,
        // 0.3 and 0.4 give steps of 0, 0.3 and 0.1.
        clock.Advance(origin + at - clock.Now());
        const size_t before = w.haptics.played.size();
        limiter.PlayPreset(HapticPreset::SoftImpact);
        if (w.haptics.played.size() > before) played.push_back(at);
        // A dropped request leaves the time of the last one played.
        EXPECT_DOUBLE_EQ(limiter.eventTime - origin, played.back());
    }
    EXPECT_EQ(played, c.playedAt);
}

INSTANTIATE_TEST_SUITE_P(
    HapticTimer, HapticSpacing,
    ::testing::Values(
        SpacingCase{"CloseRequestsPlayOnce", 0.25f, {0.0, 0.1}, {0.0}},
        SpacingCase{"DroppedRequestsDoNotMoveTheMark", 0.25f, {0.0, 0.3, 0.4}, {0.0, 0.3}},
        SpacingCase{"ExactlyTheIntervalPlays", 0.5f, {0.0, 0.5, 0.75, 1.0}, {0.0, 0.5, 1.0}},
        SpacingCase{"NoSpacing", 0.0f, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(HapticTimer, GameTimeAndPausesDoNotCount) {
    FlowWorld w;
    w.Params();
    auto& limiter = w.Object("Haptics").AddComponent<HapticTimerController>();
    limiter.PlayPreset(HapticPreset::Success);
    // A frozen game still passes wall-clock time; a fast game clock does not make time pass.
    w.engine.time.timeScale = 0.0f;
    w.Seconds(0.3);
    limiter.PlayPreset(HapticPreset::Failure);
    w.engine.time.timeScale = 10.0f;
    // At time scale 10 this frame is worth 0.1 s of game time but only 0.01 s on the wall clock,
    // so Selection is dropped.
    w.Frames(1, 0.01);
    limiter.PlayPreset(HapticPreset::Selection);
    EXPECT_EQ(w.haptics.played,
              (std::vector<HapticPreset>{HapticPreset::Success, HapticPreset::Failure}));
}

TEST(HapticTimer, SpacingChangeAppliesAtTheNextRequest) {
    FlowWorld w;
    auto& params = w.Params();
    auto& limiter = w.Object("Haptics").AddComponent<HapticTimerController>();
    limiter.PlayPreset(HapticPreset::LightImpact);
    static_cast<engine::ManualClock&>(w.engine.clock()).Advance(0.1);
    limiter.PlayPreset(HapticPreset::LightImpact);
    params.timeBetweenHaptics = 0.05f;
    // The clock has not moved since the dropped request, but the 0.1 s since the first one now
    // exceeds the new spacing of 0.05.
    limiter.PlayPreset(HapticPreset::HeavyImpact);
    EXPECT_EQ(w.haptics.played,
              (std::vector<HapticPreset>{HapticPreset::LightImpact, HapticPreset::HeavyImpact}));
}

}  // namespace
