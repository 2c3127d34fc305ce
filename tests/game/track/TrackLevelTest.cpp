// Stretches of road with one track piece each: the runner picks tables up and runs the stack into
// the piece through the physics world, and the outcome is checked on the stack and the player.
#include <gtest/gtest.h>

#include <memory>

#include "game/track/DownPadScript.h"
#include "game/track/JumpPadScript.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

// A started level with free tables on the centre line at the given distances.
struct Track {
    std::unique_ptr<RoadWorld> w = std::make_unique<RoadWorld>();
    std::vector<WorkTableObject*> tables;

    explicit Track(std::initializer_list<float> tableZ) {
        w->StartLevel();
        for (float z : tableZ)
            tables.push_back(&w->Place<WorkTableObject>("templates/table.json", {0, 0, z}));
    }
    float PlayerY() const { return w->playerObject->transform().position().y; }
    float PlayerZ() const { return w->playerObject->transform().position().z; }
    // Runs until the player has passed z (at most 10 s).
    void RunPast(float z) {
        for (int i = 0; i < 600 && PlayerZ() < z; ++i) w->Frames(1);
    }
};

// Up a pad to a raised stretch and down again: every table and the player rise once, exactly by
// the pad's height, and the player's range is the pad's width less its margins until the drop.
TEST(TrackLevelTest, PadsRaiseAndLowerThePlayerAndEveryTable) {
    Track t({4, 6});
    RoadWorld& w = *t.w;
    auto& up = w.Place<JumpPadScript>("templates/pieces/jump_pad.json", {0, 0, 14});
    w.Place<DownPadScript>("templates/pieces/down_pad.json", {0, 1, 34});
    t.RunPast(16.0f);
    w.Seconds(0.6);
    ASSERT_EQ(w.stack->frontStack.size(), 3u);
    EXPECT_FALSE(up.isFirst);
    for (const auto& table : w.stack->frontStack)
        EXPECT_FLOAT_EQ(table->transform().position().y, 1.0f) << "raised once, exactly";
    EXPECT_FLOAT_EQ(t.PlayerY(), 1.0f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.0f) << "pad half-width 1.5 less the 0.5 margin";
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 1.0f);
    t.RunPast(36.0f);
    w.Seconds(0.6);
    for (const auto& table : w.stack->frontStack)
        EXPECT_FLOAT_EQ(table->transform().position().y, 0.0f) << "lowered by the drop";
    EXPECT_FLOAT_EQ(t.PlayerY(), 0.0f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.5f) << "the drop gives the full range back";
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 1.5f);
    EXPECT_GE(w.Played(engine::HapticPreset::RigidImpact), 1);
}

}  // namespace
