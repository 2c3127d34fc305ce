// The track pieces one contact at a time: the contacts are handed to the pieces directly, so each
// edge case of a piece is told on its own.
#include <gtest/gtest.h>

#include "engine/render/Gizmos.h"
#include "engine/tween/Tween.h"
#include "game/track/DownPadScript.h"
#include "game/track/JumpPadScript.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

struct TrackPiecesTest : ::testing::Test {
    RoadWorld w;

    WorkTableObject& Table(engine::Vec3 at = {}) {
        return w.Place<WorkTableObject>("templates/table.json", at);
    }
    // The constant table and n more, stacked.
    std::vector<WorkTableObject*> Stack(int n) {
        w.StartLevel();
        std::vector<WorkTableObject*> out{w.stack->frontStack[0].Get()};
        for (int i = 0; i < n; ++i) {
            out.push_back(&Table({0, 0, 5.0f + i}));
            w.stack->CollisionHappened(*out.back());
        }
        w.Frames(1);
        return out;
    }
    JumpPadScript& Pad(engine::Vec3 at = {0, 0, 30}) {
        return w.Place<JumpPadScript>("templates/pieces/jump_pad.json", at);
    }
    static bool Rising(const WorkTableObject& t) {
        return engine::tween::IsTweening(t.transform());
    }
};

TEST_F(TrackPiecesTest, APadsFirstTableContactLiftsTheTablesAheadOfIt) {
    auto tables = Stack(3);
    JumpPadScript& pad = Pad();
    auto& box = *pad.box();
    tables[1]->OnTriggerEnter(box);
    EXPECT_FALSE(pad.isFirst);
    EXPECT_EQ((std::vector<bool>{Rising(*tables[0]), Rising(*tables[1]), Rising(*tables[2]),
                                 Rising(*tables[3])}),
              (std::vector<bool>{false, true, true, true}))
        << "element 1 rises itself, elements 2 and 3 with it";
    w.Seconds(0.6);
    for (int i : {1, 2, 3}) EXPECT_FLOAT_EQ(tables[i]->transform().position().y, 1.0f);
    tables[2]->OnTriggerEnter(box);  // not the first contact any more: only itself
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(tables[2]->transform().position().y, 2.0f);
    EXPECT_FLOAT_EQ(tables[3]->transform().position().y, 1.0f);

    JumpPadScript& last = Pad({0, 0, 40});
    tables[3]->OnTriggerEnter(*last.box());
    EXPECT_FALSE(Rising(*tables[2])) << "the last table lifts no other";
    EXPECT_TRUE(Rising(*tables[3]));
}

TEST_F(TrackPiecesTest, ThePlayersSecondPadContactStillLiftsAndNarrowsTheRange) {
    auto tables = Stack(1);
    JumpPadScript& pad = Pad({0.5f, 0, 30});
    w.player->OnTriggerEnter(*pad.box());
    EXPECT_TRUE(Rising(*tables[0])) << "the first contact lifts the stack from element 0 on";
    EXPECT_TRUE(Rising(*tables[1]));
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(w.playerObject->transform().position().y, 1.0f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -0.5f);
    EXPECT_FLOAT_EQ(w.runner->rightLimit(), 1.5f);
    w.runner->ResetMovementConstraints();
    w.player->OnTriggerEnter(*pad.box());
    EXPECT_FALSE(Rising(*tables[0])) << "a second contact skips the stack";
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(w.playerObject->transform().position().y, 2.0f);
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -0.5f);

    pad.isFullArea = true;
    w.runner->ResetMovementConstraints();
    w.player->OnTriggerEnter(*pad.box());
    EXPECT_FLOAT_EQ(w.runner->leftLimit(), -1.5f) << "a pad across the road leaves the range";
}

// In the authoring view a pad shows where it takes things: up (or down) by its height, then on.
TEST_F(TrackPiecesTest, PadsDrawTheirHeightAndTheWayOn) {
    Pad({1, 0, 30});
    w.Place<DownPadScript>("templates/pieces/down_pad.json", {0, 2, 40});
    auto& gizmos = w.engine.GetService<engine::GizmoWorld>();
    gizmos.Collect();
    std::vector<std::pair<engine::Vec3, engine::Vec3>> lines;
    for (const auto& s : gizmos.shapes())
        if (s.kind == engine::GizmoShape::Kind::Line) lines.emplace_back(s.center, s.end);
    using V = engine::Vec3;
    EXPECT_EQ(lines, (std::vector<std::pair<V, V>>{{V(1, 0, 30), V(1, 1, 30)},
                                                   {V(1, 1, 30), V(1, 1, 31)},
                                                   {V(0, 2, 40), V(0, 1, 40)},
                                                   {V(0, 1, 40), V(0, 1, 41)}}));
}

}  // namespace
