// How the autoplay bot reads the track pieces ahead: the bands of road they cover, the way out of
// them (nearest first), boosters taken and the lane of a divider.
#include <gtest/gtest.h>

#include "app/PieceSteering.h"
#include "game/track/BarricadeCollisionManager.h"
#include "tests/game/RoadWorld.h"

namespace {

using fanus::app::Band;
using fanus::app::PieceSteering;
using roadtest::RoadWorld;

// Avoid keeps a target that is clear of the bands and otherwise steps 0.01 past a band edge,
// staying within 1.45 of the centre: a band ending at 0.2 gives 0.21 once its other edge at -2 is
// off the road. When the bands together cover the road, the one nearer ahead decides, so 1.0 stays
// although the second band holds it.
TEST(PieceSteering, TheNearestFreeXOutsideTheBandsNearestFirst) {
    struct Case {
        const char* label;
        float target;
        std::vector<Band> bands;
        float want;
    };
    const std::vector<Case> cases{
        {"free already", 0.5f, {{-2, 0, 10, 12}}, 0.5f},
        {"out to the nearer edge", -0.4f, {{-1, 0.2f, 10, 12}}, -1.01f},
        {"out past the far edge when the near one is off the road",
         -1.2f,
         {{-2, 0.2f, 10, 12}},
         0.21f},
        {"two bands: between them", -1.0f, {{-2, -0.5f, 10, 12}, {0.5f, 2, 14, 16}}, -0.49f},
        {"no room for both: the nearer one wins",
         1.0f,
         {{-2, 0.5f, 10, 12}, {0.3f, 2, 14, 16}},
         1.0f},
        {"nothing free: the target", 0, {{-2, 2, 10, 12}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PieceSteering::Avoid(c.target, c.bands, 1.45f), c.want, 1e-4f) << c.label;
}

struct SteerTest : ::testing::Test {
    RoadWorld w;
    // Must stay below w, since members are built in declaration order and this one takes w's
    // engine.
    PieceSteering steering{w.engine};
    SteerTest() { w.StartLevel(); }
};

TEST_F(SteerTest, ObstaclesAndHandsAheadPushTheTargetAside) {
    w.Place("templates/pieces/obstacle.json", {0.9f, 0, 6});
    w.Frames(1);
    // This comes to -0.16; the same clearance on the right would be 1.96, beyond the 1.45 limit.
    EXPECT_NEAR(steering.Steer(1.0f, 1.45f), 0.9f - 0.3f - 0.75f - 0.01f, 1e-3f)
        << "left of the saw, with half a table to spare";
    ASSERT_EQ(steering.hazards().size(), 1u);
    w.Place("templates/pieces/hand.json", {3.0f, 0, 8});
    w.Frames(1);
    // The answer for the saw alone, -0.16, lies inside the hand's band, so the target has to go
    // further left.
    EXPECT_LT(steering.Steer(1.0f, 1.45f), -0.8f);
    ASSERT_EQ(steering.hazards().size(), 2u) << "the hand's whole sweep";
    EXPECT_LT(steering.hazards()[1].x0, -1.1f)
        << "at 90 degrees it reaches 0, with the hand and a table";
}

TEST_F(SteerTest, BoostersAreTakenAndADividerKeepsItsLane) {
    w.Place("templates/pieces/booster.json", {-1.0f, 0, 6});
    w.Frames(1);
    EXPECT_FLOAT_EQ(steering.Steer(1.0f, 1.45f), -1.0f) << "through the booster";

    RoadWorld w2;
    w2.StartLevel();
    PieceSteering lanes{w2.engine};
    auto& divider = w2.Place<BarricadeCollisionManager>("templates/pieces/divider.json", {0, 0, 6});
    w2.Frames(1);
    EXPECT_FLOAT_EQ(lanes.Steer(-0.2f, 1.45f), -0.95f) << "both open: the target's side";
    // No frame runs between the two calls, so Steer has to read the block's state when it is
    // called.
    divider.leftBlock->SetActive(false);
    EXPECT_FLOAT_EQ(lanes.Steer(-0.2f, 1.45f), 0.95f) << "the right lane was taken";
}

}  // namespace
