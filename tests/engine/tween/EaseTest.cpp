/*
 * Checks the easing functions against tabulated values, then the parameters that bend their shape,
 * then the conversion between eases and their names. One table holds a row per ease and one column
 * per sample time, so a single loop covers the whole range including both ends. The parameter test
 * calls the same evaluator with explicit settings and picks points where the formula gives a
 * recognisable number. Nothing here needs a running engine or shared state.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;

// The ends are included because an ease must give 0 and 1 there, and 0.5 because the InOut eases
// change halves at that point.
constexpr std::array<float, 7> kT = {0.0f, 0.1f, 0.25f, 0.5f, 0.7f, 0.9f, 1.0f};

struct EaseRow {
    Ease ease;
    std::array<double, 7> expected;  // at kT, default overshoot and period, duration 1
};

// Values come from the closed formulas, not from the code under test. At t = 0.7 InQuad is 0.7 *
// 0.7 = 0.49, OutQuad is 1 - 0.3 * 0.3 = 0.91 and InOutQuad is 1 - 2 * 0.3 * 0.3 = 0.82.
const EaseRow kRows[] = {
    {Ease::Linear, {0, 0.1, 0.25, 0.5, 0.7, 0.9, 1}},
    {Ease::InSine, {0, 0.0123116594, 0.0761204675, 0.292893219, 0.5460095, 0.843565535, 1}},
    {Ease::OutSine, {0, 0.156434465, 0.382683432, 0.707106781, 0.891006524, 0.987688341, 1}},
    {Ease::InOutSine, {0, 0.0244717419, 0.146446609, 0.5, 0.793892626, 0.975528258, 1}},
    {Ease::InQuad, {0, 0.01, 0.0625, 0.25, 0.49, 0.81, 1}},
    {Ease::OutQuad, {0, 0.19, 0.4375, 0.75, 0.91, 0.99, 1}},
    {Ease::InOutQuad, {0, 0.02, 0.125, 0.5, 0.82, 0.98, 1}},
    {Ease::InCubic, {0, 0.001, 0.015625, 0.125, 0.343, 0.729, 1}},
    {Ease::OutCubic, {0, 0.271, 0.578125, 0.875, 0.973, 0.999, 1}},
    {Ease::InOutCubic, {0, 0.004, 0.0625, 0.5, 0.892, 0.996, 1}},
    {Ease::InQuart, {0, 0.0001, 0.00390625, 0.0625, 0.2401, 0.6561, 1}},
    {Ease::OutQuart, {0, 0.3439, 0.68359375, 0.9375, 0.9919, 0.9999, 1}},
    {Ease::InOutQuart, {0, 0.0008, 0.03125, 0.5, 0.9352, 0.9992, 1}},
    {Ease::InQuint, {0, 1e-05, 0.0009765625, 0.03125, 0.16807, 0.59049, 1}},
    {Ease::OutQuint, {0, 0.40951, 0.762695312, 0.96875, 0.99757, 0.99999, 1}},
    {Ease::InOutQuint, {0, 0.00016, 0.015625, 0.5, 0.96112, 0.99984, 1}},
    {Ease::InExpo, {0, 0.001953125, 0.00552427173, 0.03125, 0.125, 0.5, 1}},
    {Ease::OutExpo, {0, 0.5, 0.823223305, 0.96875, 0.9921875, 0.998046875, 1}},
    {Ease::InOutExpo, {0, 0.001953125, 0.015625, 0.5, 0.96875, 0.998046875, 1}},
    {Ease::InCirc, {0, 0.00501256289, 0.0317541634, 0.133974596, 0.285857157, 0.564110106, 1}},
    {Ease::OutCirc, {0, 0.435889894, 0.661437828, 0.866025404, 0.953939201, 0.994987437, 1}},
    {Ease::InOutCirc, {0, 0.0101020514, 0.0669872981, 0.5, 0.9, 0.989897949, 1}},
    {Ease::InElastic, {0, 0.001953125, -0.00552427173, -0.0528837405, 0.125, 0.346139848, 1}},
    {Ease::OutElastic, {0, 1.84613985, 0.700844388, 0.97836626, 1.01322094, 0.998046875, 1}},
    {Ease::InOutElastic, {0, -0.00230891068, 0.0257966697, 0.5, 0.948406661, 0.997012776, 1}},
    {Ease::InBack, {0, -0.01431422, -0.0641365625, -0.0876975, 0.09286774, 0.59117202, 1}},
    {Ease::OutBack, {0, 0.40882798, 0.817409688, 1.0876975, 1.08019954, 1.01431422, 1}},
    {Ease::InOutBack, {0, -0.037518552, -0.0996818437, 0.5, 1.07883348, 1.03751855, 1}},
    {Ease::InBounce, {0, 0.011875, 0.02734375, 0.234375, 0.319375, 0.924375, 1}},
    {Ease::OutBounce, {0, 0.075625, 0.47265625, 0.765625, 0.930625, 0.988125, 1}},
    {Ease::InOutBounce, {0, 0.03, 0.1171875, 0.5, 0.955, 0.97, 1}},
};

TEST(EaseTest, EveryEaseMatchesItsFormulaAcrossTheRange) {
    // Ties the table to the enum: an ease added without a row here stops the test instead of going
    // unchecked.
    ASSERT_EQ(std::size(kRows), static_cast<size_t>(engine::kEaseCount));
    for (const EaseRow& row : kRows) {
        for (size_t i = 0; i < kT.size(); ++i) {
            // The times are floats, so 0.1f is not quite 0.1; the tolerance absorbs that
            // difference.
            EXPECT_NEAR(engine::Evaluate(row.ease, kT[i]), row.expected[i], 1e-6)
                << engine::EaseName(row.ease) << " at t = " << kT[i];
        }
    }
}

TEST(EaseTest, OvershootAmplitudeAndPeriodChangeTheShape) {
    struct Case {
        Ease ease;
        float t;
        // In order: duration, overshoot (the amplitude for the elastic eases) and period, where a
        // period of 0 selects the default.
        engine::EaseParams params;
        double expected;
    };
    // InBack with overshoot 3 at 0.5 is 0.25 * (4 * 0.5 - 3) = -0.25. For the case expecting 1.25,
    // 0.1 s is a third of the 0.3 s period, or 120 degrees; less the quarter period that leaves
    // 30, so the result is 1 + 2^-1 * sin 30 = 1.25.
    const Case cases[] = {
        {Ease::InBack, 0.5f, {1.0f, 3.0f, 0.0f}, -0.25},
        // An explicit period is in seconds, so the duration matters.
        {Ease::OutElastic, 0.25f, {2.0f, 1.70158f, 0.3f}, 0.877621083},
        // An amplitude below 1 is raised to 1 with a quarter-period phase.
        {Ease::OutElastic, 0.25f, {1.0f, 0.5f, 0.3f}, 0.911611652},
        {Ease::OutElastic, 0.1f, {1.0f, 0.5f, 0.3f}, 1.25},
        // With the default period the shape does not depend on the duration.
        {Ease::OutElastic, 0.25f, {2.0f, 1.70158f, 0.0f}, 0.700844388},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(engine::Evaluate(c.ease, c.t, c.params), c.expected, 1e-6)
            << engine::EaseName(c.ease) << " at t = " << c.t;
    }
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesAreRejected) {
    // Walks the enum by number, so its values must run from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < engine::kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        std::string_view name = engine::EaseName(e);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(engine::ParseEase(name), e) << name;
    }
    EXPECT_EQ(engine::EaseName(Ease::OutQuad), "OutQuad");
    EXPECT_FALSE(engine::ParseEase("outquad").has_value());
    EXPECT_FALSE(engine::ParseEase("").has_value());
    EXPECT_FALSE(engine::ParseEase("Flash").has_value());
}

}  // namespace
