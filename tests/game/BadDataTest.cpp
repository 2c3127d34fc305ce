// Bad level data is reported by validate with its file and reason, and the running game logs the
// same and plays on.
#include <gtest/gtest.h>

#include "engine/data/Validate.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/FanusController.h"
#include "game/track/DoorScript.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

// The whole list is compared, so the order counts: the scene's errors come before the template's.
// The same three objects appear under both files, in the scene all at 9:5 and in the template at a
// position of their own.
TEST(BadRoadData, ValidateNamesTheFileAndTheReason) {
    // FANUS_SOURCE_DIR has to be a string literal, as the path is joined to it by literal
    // concatenation.
    const engine::ValidationReport r =
        engine::ValidateDataFolder(FANUS_SOURCE_DIR "/tests/game/fixtures/bad_road");
    std::vector<std::string> lines;
    for (const auto& e : r.errors) lines.push_back(e.ToString());
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "scenes/game.json:6:9: GameManager on 'GameManager': fanus catalogue entry 0 "
                  "('Jar') has no template",
                  "scenes/game.json:9:5: WorkTableObject on 'NoPlace': the table has no work "
                  "place, so no coin can land on it",
                  "scenes/game.json:9:5: DoorScript on 'EmptyDoor': the door has no work table to "
                  "hand over",
                  "scenes/game.json:9:5: CollectibleObjectScript on 'EmptyPile': the pile has no "
                  "coins (startingStack 0)",
                  "templates/level.json:4:5: WorkTableObject on 'NoPlace': the table has no work "
                  "place, so no coin can land on it",
                  "templates/level.json:7:65: DoorScript on 'EmptyDoor': the door has no work "
                  "table to hand over",
                  "templates/level.json:8:5: CollectibleObjectScript on 'EmptyPile': the pile has "
                  "no coins (startingStack 0)"}));
}

TEST(BadRoadData, TheGameLogsItAndPlaysOn) {
    RoadWorld w;
    // The template is emptied before the level starts, so the player gets no jar and the rest of
    // the test runs without one.
    w.gameManager->FanusDatas[0].Template = {};
    w.StartLevel();
    EXPECT_FALSE(w.player->fanusController);
    // The root is switched after the start, so the world is set up from its usual data and the
    // level placed next comes from the faulty folder.
    w.engine.GetService<engine::AssetDatabase>().SetRoot(FANUS_SOURCE_DIR
                                                         "/tests/game/fixtures/bad_road");
    engine::SceneObject& level = w.Place("templates/level.json", {0, 0, 0});
    // The three objects are spread along the road, so the runner meets the table first, then the
    // pile, then the door.
    level.transform().Find("NoPlace")->SetPosition({0, 0, 6});
    level.transform().Find("EmptyPile")->SetPosition({0, 0, 10});
    level.transform().Find("EmptyDoor")->SetPosition({0, 1, 14});
    w.Seconds(3.0);
    EXPECT_TRUE(w.game->IsGameStarted) << "the level plays on";
    // The constant table and the one just picked up.
    EXPECT_EQ(w.stack->frontStack.size(), 2u) << "the table without a work place rides along";
    EXPECT_TRUE(level.transform()
                    .Find("EmptyPile")
                    ->sceneObject()
                    .GetComponent<CollectibleObjectScript>()
                    ->isPicked);
    // The order shows when each fault is noticed. The catalogue entry is reported first and again
    // when a jar is wanted from it. The table, door and pile are reported before any of them is
    // touched, and the last two lines come from the runner reaching the pile and then the door.
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              (std::vector<std::string>{
                  "GameManager on 'GameManager': fanus catalogue entry 0 ('Jar 20') has no "
                  "template",
                  "The fanus catalogue entry 0 ('Jar 20') has no fanus template",
                  "WorkTableObject on 'NoPlace': the table has no work place, so no coin can land "
                  "on it",
                  "DoorScript on 'EmptyDoor': the door has no work table to hand over",
                  "CollectibleObjectScript on 'EmptyPile': the pile has no coins (startingStack 0)",
                  "The money pile 'EmptyPile' was touched by a table without a work place",
                  "The door 'EmptyDoor' has no work table to hand over"}));
}

}  // namespace
