/*
 * Places doors in a started level and checks how they label themselves, which table they hand to
 * the stack, what is heard and what is removed. A door's values are set before its first frame,
 * and that frame is run before the labels, material and table are checked. The tests then call
 * OnTriggerEnter themselves instead of waiting for physics, and let 0.4 s pass before they check
 * which objects are gone. The started level already has its constant table in the stack, so a
 * table that joins from a door is the second entry.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/text/Text3D.h"
#include "game/track/DoorScript.h"
#include "template/helper/SoundController.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;
using Op = WorkTableObject::mathSystem;

// Counts on the search passing over inactive children: an upgrade door has its doorText switched
// off and still gives exactly two labels.
std::vector<std::string> ActiveLabels(engine::SceneObject& root) {
    std::vector<std::string> out;
    for (auto* l : root.GetComponentsInChildren<engine::Text3D>()) out.push_back(l->text);
    return out;
}

struct DoorTest : ::testing::Test {
    RoadWorld w;
    DoorTest() { w.StartLevel(); }
    DoorScript& Door(Op op, int number, bool up = false, bool down = false) {
        // Stays open until the function returns, so the values below are written before the
        // creation of the door is completed.
        engine::Engine::CreationBatch batch(w.engine);
        auto& d = w.Place<DoorScript>("templates/door.json", {0, 0, 10});
        d._mathSystem = op;
        d.tableNumber = number;
        d.isUpgrade = up;
        d.isDowngrade = down;
        return d;
    }
};

TEST_F(DoorTest, AMultiplyDoorShowsItsNumberAndHandsItsTableToTheStack) {
    auto& door = Door(Op::Multiply, 2);
    w.Frames(1);
    // The reference called door is not to be used once the object is destroyed; a Ref can still be
    // tested then and turns false.
    engine::Ref<engine::SceneObject> doorObject = &door.sceneObject();
    // Fetched while the door exists, because the table is checked after the door has gone.
    WorkTableObject& table = *door.table;
    EXPECT_EQ(ActiveLabels(door.sceneObject()), (std::vector<std::string>{"x2", "x2"}));
    EXPECT_EQ(table.mathOperation, Op::Multiply);
    EXPECT_EQ(table.mathNumber, 2);
    w.player->OnTriggerEnter(*door.GetComponent<engine::Collider>());
    ASSERT_EQ(w.stack->frontStack.size(), 2u);
    EXPECT_EQ(w.stack->frontStack[1].Get(), &table);
    EXPECT_EQ(table.transform().parent(), &w.level->transform()) << "the table survives its door";
    w.Seconds(0.4);
    EXPECT_FALSE(doorObject);
    EXPECT_TRUE(table.GetComponent<engine::Collider>()->enabled());
}

TEST_F(DoorTest, UpgradeAndDowngradeDoorsLabelAndDressThemselves) {
    auto& up = Door(Op::Additive, 3, true);
    auto& down = Door(Op::Additive, 3, false, true);
    // A copy made before the first frame, to show later that a downgrade door keeps the material
    // it was placed with.
    const engine::Material plain = down.doorMesh->material;
    w.Frames(1);
    EXPECT_EQ(up.doorText->text, "Upgrade");
    EXPECT_EQ(up.upgradeText->text, "Upgrade");
    EXPECT_EQ(ActiveLabels(up.sceneObject()), (std::vector<std::string>{"Upgrade", "Upgrade"}));
    // Both texts were given the word, but only upgradeText stays switched on; for the downgrade
    // door it is the other way round.
    EXPECT_FALSE(up.doorText->sceneObject().activeSelf());
    EXPECT_EQ(up.doorMesh->material.name, "Upgrade");
    EXPECT_TRUE(up.table->isUpgrade);
    EXPECT_EQ(ActiveLabels(down.sceneObject()),
              (std::vector<std::string>{"Downgrade", "Downgrade"}));
    EXPECT_FALSE(down.upgradeText->sceneObject().activeSelf());
    EXPECT_EQ(down.doorMesh->material, plain);
    EXPECT_TRUE(down.table->isDownGrade);
}

TEST_F(DoorTest, TakingOneDoorOfAPairRemovesBothAndOnlyItsTableJoins) {
    auto& pair = w.Place("templates/door_pair.json", {0, 0, 12});
    w.Frames(1);
    auto doors = pair.GetComponentsInChildren<DoorScript>();
    ASSERT_EQ(doors.size(), 2u);
    engine::Ref<WorkTableObject> left = doors[0]->table;
    engine::Ref<WorkTableObject> right = doors[1]->table;
    engine::Ref<engine::SceneObject> pairObject = &pair;
    // Taken by the constant table ahead of the player.
    w.stack->frontStack[0]->OnTriggerEnter(*doors[0]->GetComponent<engine::Collider>());
    // Already off within the same call, before another frame runs, so the second door cannot be
    // taken as well.
    EXPECT_FALSE(doors[1]->GetComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(right->GetComponent<engine::Collider>()->enabled());
    w.Seconds(0.4);
    EXPECT_TRUE(left);
    EXPECT_FALSE(right) << "the other door's table goes with its door";
    ASSERT_EQ(w.stack->frontStack.size(), 2u);
    EXPECT_EQ(w.stack->frontStack[1], left);
    EXPECT_TRUE(pairObject) << "the pair's parent stays";
    EXPECT_EQ(pair.GetComponentsInChildren<DoorScript>().size(), 0u);
}

// What the door hands over is heard as it is taken: a gain, or a loss for the doors that take
// away. Through the sound controller, so a scene without one stays silent.
TEST_F(DoorTest, ATakenDoorSoundsItsGainOrItsLoss) {
    struct Case {
        Op op;
        bool up, down;
        const char* heard;
    };
    // The flags outrank the operation: an additive door marked as a downgrade is a loss, and a
    // subtracting door marked as an upgrade is a gain.
    const Case cases[] = {
        {Op::Additive, false, false, "gain"},  {Op::Multiply, false, false, "gain"},
        {Op::Substract, false, false, "loss"}, {Op::Additive, true, false, "gain"},
        {Op::Additive, false, true, "loss"},   {Op::Substract, true, false, "gain"}};
    // Taken before the sound controller is added below, so it has a clip but nothing to play it
    // through.
    DoorScript& silent = Door(Op::Additive, 1);
    silent.gainSound = RoadWorld::Clip("gain");
    w.Frames(1);
    w.player->OnTriggerEnter(*silent.GetComponent<engine::Collider>());
    EXPECT_EQ(w.Sounds("gain"), 0) << "no sound controller in the scene";

    w.Object("SoundController").AddComponent<TamselTemplate::Helper::SoundController>();
    float z = 40.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.heard) + " " + std::to_string(static_cast<int>(c.op)));
        DoorScript& door = Door(c.op, 2, c.up, c.down);
        // The six doors land at z = 50, 60 and so on up to 100, each moved there before a frame
        // runs with it at the z = 10 where Door() puts it.
        door.transform().SetPosition({0, 0, z += 10.0f});  // beyond the stack that grows
        // Each door gets both clips, so that playing the wrong one shows up in the second count.
        door.gainSound = RoadWorld::Clip("gain");
        door.lossSound = RoadWorld::Clip("loss");
        w.Frames(1);
        // Drops what earlier doors played, so the counts below belong to this door alone.
        w.audio.calls.clear();
        w.player->OnTriggerEnter(*door.GetComponent<engine::Collider>());
        EXPECT_EQ(w.Sounds(c.heard), 1);
        EXPECT_EQ(w.Sounds(std::string(c.heard) == "gain" ? "loss" : "gain"), 0);
        w.Seconds(1.1);  // the effect's source goes 1 s after its clip
    }
}

TEST_F(DoorTest, ASingleDoorRemovesOnlyItself) {
    auto& a = Door(Op::Additive, 1);
    // Stands on the same spot as the first door, so being close together is not enough to make two
    // doors a pair.
    auto& b = Door(Op::Additive, 2);
    w.Frames(1);
    engine::Ref<engine::SceneObject> other = &b.sceneObject();
    w.player->OnTriggerEnter(*a.GetComponent<engine::Collider>());
    w.Seconds(0.4);
    EXPECT_TRUE(other);
    EXPECT_TRUE(b.GetComponent<engine::Collider>()->enabled());
}

TEST_F(DoorTest, ADoorWithoutATableIsLoggedAndGoes) {
    auto& d = Door(Op::Additive, 1);
    engine::Ref<engine::SceneObject> obj = &d.sceneObject();
    // Removed before the door's first frame, so the door finds no table when it starts and logs
    // the error checked below.
    w.engine.DestroyImmediate(d.table->sceneObject());
    w.Frames(1);
    EXPECT_EQ(
        w.Lines(engine::LogLevel::Error),
        std::vector<std::string>{"DoorScript on 'Door': the door has no work table to hand over"});
    w.player->OnTriggerEnter(*d.GetComponent<engine::Collider>());
    w.Seconds(0.4);
    EXPECT_FALSE(obj);
    // Only the constant table is left in the stack: the door can still be taken and goes, but
    // nothing joins.
    EXPECT_EQ(w.stack->frontStack.size(), 1u);
}

}  // namespace
