// Money doors and their building blocks: the abbreviated label and the bar while a door is paid in
// parts, what is still owed kept across restarts, the wings opening, and the price-marker layout.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "engine/core/Math.h"
#include "engine/data/AssetDatabase.h"
#include "engine/text/Text3D.h"
#include "template/helper/SoundController.h"
#include "tests/game/levelend/LevelEndWorld.h"

namespace {

using levelendtest::Door;
using levelendtest::LevelEndWorld;
using levelendtest::SaveFile;
using roadtest::RoadWorld;

// A number less than 1000 in size is printed as it is. A larger one is divided by 1000, a million
// or a billion and its fraction is cut off towards zero, so 1999 reads 1K, and -1500 reads -1K
// where rounding down would give -2K.
TEST(AbbreviateNumber, DividesByTheLargestFittingKeyTowardsZero) {
    const struct {
        // Held in 64 bits because the size of the lowest int, 2147483648, does not fit an int;
        // divided by a billion it gives -2.
        int64_t number;
        const char* text;
    } cases[] = {{0, "0"},        {999, "999"},       {1000, "1K"},
                 {1999, "1K"},    {2500, "2K"},       {-1500, "-1K"},
                 {-999, "-999"},  {999999, "999K"},   {1999999, "1M"},
                 {2000000, "2M"}, {1500000000, "1B"}, {std::numeric_limits<int>::min(), "-2B"}};
    for (const auto& c : cases)
        EXPECT_EQ(HeavenDoorScript::AbbreviateNumber(c.number), c.text) << c.number;
}

TEST(MoneyDoorBar, FillFollowsThePaidFraction) {
    LevelEndWorld w(false);
    Door d = w.Block(0, {400}, 2500, "bar");
    w.Frames(1);
    const struct {
        int moneyHealth, currentHealth;
        float x;
        const char* label;
    } cases[] = {
        {2500, 2500, -5.45f, "$0/ $2K"},
        {2500, 1500, -3.27f, "$1K/ $2K"},
        {2500, 0, 0.0f, "$2K/ $2K"},
        {2500, -300, 0.0f, "$2K/ $2K"},      // overpaid: still full
        {2500, 3000, -5.45f, "$-500/ $2K"},  // owes more than the price: empty
        {0, 0, 0.0f, "$0/ $0"},              // no price: paid, not a division by zero
    };
    for (const auto& c : cases) {
        d.door->moneyHealth = c.moneyHealth;
        d.door->currentHealth = c.currentHealth;
        // The fields are set directly, with no payment and no frame run, so the label and the bar
        // have to be redrawn by hand.
        d.door->UpdateText();
        EXPECT_NEAR(d.FillX(), c.x, 1e-5f) << c.moneyHealth << " " << c.currentHealth;
        EXPECT_EQ(d.Label(), c.label);
    }
}

// One door of 2500 paid 1000, then the rest in a later launch of the game, then passed again.
TEST(MoneyDoor, APartPaymentIsKeptAcrossARestartAndTheRestOpensIt) {
    // The save file outlives the three worlds below. Each world is closed by its own scope before
    // the next one opens, so what the next door knows can only come from the file, found again
    // under the same id, door_a.
    SaveFile save("money-door");
    {
        LevelEndWorld w(false, &save);
        Door d = w.Block(0, {100, 400}, 2500, "door_a");
        w.Frames(1);
        EXPECT_EQ(d.Label(), "$0/ $2K");
        EXPECT_FLOAT_EQ(d.FillX(), -5.45f);
        EXPECT_FALSE(d.markers.back()->activeSelf()) << "the door's marker waits for the opening";
        EXPECT_EQ(d.door->ReturnCurrentHealth(), 2500);

        d.door->DecreaseHealth(1000);
        w.Seconds(1.0);
        EXPECT_GT(d.door->currentHealth, 1500) << "counting down over 2 s";
        EXPECT_LT(d.door->currentHealth, 2500);
        EXPECT_FALSE(w.engine.store().HasKey("door_a")) << "saved when the count-down ends";
        // 2.05 s in total, just past the 2 s count-down. The value, the label and the save are
        // exact only from then on.
        w.Seconds(1.05);
        EXPECT_EQ(d.door->currentHealth, 1500);
        EXPECT_EQ(d.Label(), "$1K/ $2K");
        EXPECT_NEAR(d.FillX(), -3.27f, 1e-5f);
        // The default of -1 tells a missing key from a stored 0, which stands for a door that is
        // fully paid.
        EXPECT_EQ(w.engine.store().GetInt("door_a", -1), 1500);
        EXPECT_TRUE(w.DesignEvents().empty());
        EXPECT_TRUE(d.model->activeSelf());
    }
    {
        LevelEndWorld w(false, &save);
        Door d = w.Block(0, {100, 400}, 2500, "door_a");
        w.Frames(1);
        EXPECT_EQ(d.door->currentHealth, 1500) << "what is still owed survives the restart";
        EXPECT_EQ(d.Label(), "$1K/ $2K");
        // Exactly what is owed, so this count-down ends at 0 and triggers the opening.
        d.door->DecreaseHealth(1500);
        w.Seconds(2.05);
        EXPECT_EQ(w.DesignEvents(), (std::vector<std::string>{"door_unlocked=0.0"}));
        EXPECT_EQ(w.engine.store().GetInt("door_a", -1), 0);
        EXPECT_EQ(d.Label(), "$2K/ $2K");
        EXPECT_TRUE(d.markers.back()->activeSelf()) << "the door's marker shows once it opens";
        // The opening starts at about 2 s. This wait reaches 2.6 s, past the model's 0.5 s shrink;
        // the next reaches 3.6 s, with the wings at rest; the last reaches 4.15 s, when the door
        // has shrunk as well.
        w.Seconds(0.55);
        EXPECT_FALSE(d.model->activeSelf()) << "the model shrinks away in 0.5 s";
        w.Seconds(1.0);
        // The left wing turns the negative way, and -110 degrees can be read back as 250.
        // DeltaAngle brings both forms to -110; the right wing's 110 needs no such step.
        EXPECT_NEAR(engine::math::DeltaAngle(0.0f, d.left->transform().eulerAngles().y), -110.0f,
                    0.01f);
        EXPECT_NEAR(d.right->transform().eulerAngles().y, 110.0f, 0.01f);
        w.Seconds(0.55);
        EXPECT_NEAR(d.door->transform().localScale().x, 0.0f, 1e-6f)
            << "the door itself goes once the right wing is open";
    }
    {
        LevelEndWorld w(false, &save);
        Door d = w.Block(0, {100, 400}, 2500, "door_a");
        w.Frames(1);
        EXPECT_EQ(d.door->currentHealth, 0);
        EXPECT_TRUE(d.markers.back()->activeSelf()) << "a door paid earlier starts open";
        // Out-elastic wings overshoot the open angle on their way; out-sine ones never do.
        float widest = 0.0f;
        // The overshoot lasts only a moment, so the angle is sampled on each frame and the largest
        // kept. The wings rest at 110, so a reading above 110.5 can only come from the swing
        // beyond it.
        for (int i = 0; i < 60; ++i) {
            w.Frames(1);
            widest = std::max(widest, d.right->transform().eulerAngles().y);
        }
        EXPECT_GT(widest, 110.5f);
        EXPECT_TRUE(w.DesignEvents().empty()) << "no second unlock event";
    }
}

// The game's own money door: its board above the wings shows what is paid and owed, and the lock
// in the middle keeps its sign.
TEST(MoneyDoor, TheGamesDoorCountsOnItsBoardNotOnItsLock) {
    LevelEndWorld w(false);
    // The root has to point at the game's data before the door is placed, so that the template
    // comes from there.
    w.engine.GetService<engine::AssetDatabase>().SetRoot(FANUS_SOURCE_DIR "/data");
    auto& door = w.Place<HeavenDoorScript>("templates/levelend/money_door.json", {0, 0, 10});
    // Given before the first frame, because a door that starts without an id logs an error.
    door.saveID = "board";
    w.Frames(1);
    std::map<std::string, std::string> texts;
    for (const engine::Text3D* t : door.GetComponentsInChildren<engine::Text3D>(true))
        texts[t->sceneObject().name] = t->text;
    // The whole map is compared, so a text under any further object name fails the test too. The
    // sign staying a bare $ shows that the count is written to the board alone.
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"Label", "$0/ $500"}, {"Sign", "$"}}));
}

// Each payment is heard as it starts, and the opening once the last one has counted down; a door
// found open (paid in an earlier attempt) opens without a sound.
TEST(MoneyDoor, PaymentsAndTheOpeningAreHeard) {
    LevelEndWorld w(false);
    w.Object("SoundController").AddComponent<TamselTemplate::Helper::SoundController>();
    Door d = w.Block(0, {400}, 800, "heard");
    Door paid = w.Block(20, {400}, 800, "paid_before");
    // Stored before the first frame, because the door reads what it owes as it starts.
    w.engine.store().SetInt("paid_before", 0);
    // Both doors get both clips, so the silence of the one found open cannot come from a missing
    // clip.
    for (HeavenDoorScript* door : {d.door, paid.door}) {
        door->paySound = RoadWorld::Clip("pay");
        door->openSound = RoadWorld::Clip("open");
    }
    w.Frames(1);
    EXPECT_EQ(paid.door->currentHealth, 0);
    EXPECT_EQ(w.Sounds("open"), 0) << "found open";

    d.door->DecreaseHealth(300);
    EXPECT_EQ(w.Sounds("pay"), 1);
    // The count-down has ended, but 800 - 300 leaves 500 owed, so nothing opens.
    w.Seconds(2.1);
    EXPECT_EQ(w.Sounds("open"), 0);
    d.door->DecreaseHealth(0);
    EXPECT_EQ(w.Sounds("pay"), 1) << "nothing paid, nothing heard";
    d.door->DecreaseHealth(500);
    EXPECT_EQ(w.Sounds("pay"), 2);
    // 1.9 s is just short of the 2 s count-down and the next 0.2 s crosses its end, which pins the
    // opening sound to that moment.
    w.Seconds(1.9);
    EXPECT_EQ(w.Sounds("open"), 0) << "still counting down";
    w.Seconds(0.2);
    EXPECT_EQ(w.Sounds("open"), 1);
}

// While saves are held, a finished count-down changes the door but not the store. Dropping the
// held saves discards what would have been written and leaves the door itself at 500, so the
// second payment starts from there.
TEST(MoneyDoor, APaymentInsideAHeldStepIsSavedWithTheStepOnly) {
    LevelEndWorld w(false);
    Door d = w.Block(0, {400}, 800, "held");
    w.Frames(1);
    w.game->HoldSaves();
    d.door->DecreaseHealth(300);
    w.Seconds(2.1);
    EXPECT_EQ(d.door->currentHealth, 500);
    EXPECT_FALSE(w.engine.store().HasKey("held")) << "kept back while the step runs";
    w.game->DropHeldSaves();
    EXPECT_FALSE(w.engine.store().HasKey("held")) << "a step left unfinished saves nothing";

    w.game->HoldSaves();
    d.door->DecreaseHealth(200);
    w.Frames(1);
    // Committed after one frame of the 200 payment, long before currentHealth gets to 300. The
    // store must still receive the final 500 - 200 = 300 and not a value halfway through the
    // count.
    ASSERT_TRUE(w.game->CommitHeldSaves()) << "the step ends before the count-down";
    EXPECT_EQ(w.engine.store().GetInt("held", -1), 300);
    w.Seconds(2.1);
    EXPECT_EQ(w.engine.store().GetInt("held", -1), 300);
}

// The door still takes money: 800 of 800 counts down as usual and the label reads full. Only the
// keeping is lost, and that is reported once, as the door starts.
TEST(MoneyDoor, ADoorWithoutASaveIdSaysSoAndSavesNothing) {
    LevelEndWorld w(false);
    Door d = w.Block(0, {400}, 800, "");
    w.Frames(1);
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              (std::vector<std::string>{"The money door 'Door' has no saveID: what is paid into "
                                        "it is not kept"}));
    d.door->DecreaseHealth(800);
    w.Seconds(2.1);
    EXPECT_FALSE(w.engine.store().HasKey(""));
    EXPECT_EQ(d.Label(), "$800/ $800");
}

// Markers stand one unit along z for each 5 of cost, so 100, 250 and 400 land at 20, 50 and 80.
// The last cost also becomes doorCost and places the door.
TEST(BuildingBlock, LaysOutItsMarkersByCostAndTheDoorAtTheLast) {
    LevelEndWorld w(false);
    Door d = w.Block(50, {100, 250, 400}, 1000, "layout");
    const float z[] = {20, 50, 80};
    for (size_t i = 0; i < d.markers.size(); ++i) {
        EXPECT_EQ(d.markers[i]->transform().localPosition(), engine::Vec3(0, 0, z[i]));
    }
    EXPECT_EQ(d.markers[1]->GetComponentInChildren<engine::Text3D>()->text, "$ 250");
    EXPECT_EQ(d.block->doorCost, 400);
    EXPECT_EQ(d.door->transform().localPosition(), engine::Vec3(0, 2.04f, 80));

    // With no distance ratio the layout is refused as a whole: it returns false and moves nothing.
    // The first marker, now costing 500, would stand at 100 under the old ratio but stays at 20.
    d.block->cashPerDistance = 0;
    d.block->_levelEndObjects[0].cost = 500;
    EXPECT_FALSE(d.block->SetObjectLocations());
    EXPECT_EQ(d.block->doorCost, 400);
    EXPECT_EQ(d.markers[0]->transform().localPosition(), engine::Vec3(0, 0, 20));
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              (std::vector<std::string>{"The building block 'Block layout' cannot lay out its "
                                        "price markers: cashPerDistance must be above 0, got 0"}));
}

}  // namespace
