/*
 * Checks that a level copied with Instantiate points at its own children, and that its coin scale
 * comes from the tuning record once there is one.
 */
#include <gtest/gtest.h>

#include "engine/data/Instantiate.h"
#include "engine/text/Text3D.h"
#include "template/controllers/LevelController.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Controllers::LevelController;

// Levels are built as copies of their template, so every designer field must survive a copy and
// point into the copy.
TEST(LevelControllerTest, CopiedLevelKeepsItsAnchorsAndLabel) {
    FlowWorld w;
    auto& root = w.Object("Level");
    auto& level = root.AddComponent<LevelController>();
    auto& point = w.Object("FanusPoint", &root);
    auto& label = w.Object("Percentage", &root).AddComponent<engine::Text3D>();
    level.levelEndFanusPoint = &point.transform();
    level.percentageField = &label;
    level.progressStart = 0.25f;

    LevelController* copy = engine::Instantiate(level);
    ASSERT_NE(copy, nullptr);
    // Were the copy placed on the template's own object, the parent checks below would pass
    // without proving anything.
    ASSERT_NE(&copy->sceneObject(), &root);
    ASSERT_TRUE(copy->percentageField);
    EXPECT_EQ(copy->percentageField->transform().parent(), &copy->transform());
    EXPECT_EQ(copy->levelEndFanusPoint->parent(), &copy->transform());
    EXPECT_FLOAT_EQ(copy->progressStart, 0.25f);
    // Never set above, so this is the default value arriving in the copy.
    EXPECT_FLOAT_EQ(copy->LevelEndDelay, 3.0f);
}

TEST(LevelControllerTest, CoinScaleFactorFollowsTheTuningRecord) {
    FlowWorld w;
    auto& level = w.Object("Level").AddComponent<LevelController>();
    EXPECT_FLOAT_EQ(level.coinScaleFactor(), 2.0f);  // no record
    auto& params = w.Params();
    w.Frames(1);
    // Changed after the frame and read back without another, so the factor has to be looked up at
    // the call rather than stored earlier.
    params.levelEndCoinScaleFactor = 3.5f;
    EXPECT_FLOAT_EQ(level.coinScaleFactor(), 3.5f);
}

}  // namespace
