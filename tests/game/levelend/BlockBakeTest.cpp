// fanus bake lays out a level's building blocks: the markers' places and labels, the door's place
// and the block's door cost are written into the level file, and a second bake changes nothing.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Bake.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Template.h"
#include "engine/text/Text3D.h"
#include "game/levelend/HeavenDoorScript.h"
#include "game/levelend/LevelEndBuildingBlock.h"

namespace {

using engine::Json;

// The block stands at z 100 and counts 5 cash per unit of distance, so the markers belong 100 / 5
// = 20 and 300 / 5 = 60 units along it. One marker comes from a template and the other is written
// out in the level, because the bake has to store their labels in different ways. The door already
// carries values that must survive.
constexpr const char* kLevel = R"({
  "name": "Level",
  "children": [
    {"id": "block", "name": "Block", "transform": {"position": [0, 0, 100]},
     "components": [{"type": "LevelEndBuildingBlock", "cashPerDistance": 5,
                     "_levelEndObjects": [{"cost": 100, "costObject": {"ref": "m1"}},
                                          {"cost": 300, "costObject": {"ref": "m2"}}],
                     "dedicatedDoor": {"ref": "door"}}],
     "children": [
       {"id": "m1", "template": "templates/marker.json"},
       {"id": "m2", "name": "Plain marker",
        "children": [{"name": "Label", "components": [{"type": "Text3D", "fontSize": 0.5}]}]},
       {"id": "door", "template": "templates/door.json",
        "set": {"HeavenDoorScript": {"saveID": "d1", "moneyHealth": 900}}}]}
  ]
})";

// Templates and levels are added to the asset database as text under a path, so the bake runs
// without files on disk. The engine is declared first because log and db are references into it.
struct BlockBakeTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    engine::AssetDatabase& db = engine.GetService<engine::AssetDatabase>();

    BlockBakeTest() {
        // The label lies two levels deep, which gives the override path Sign/Label/Text3D that the
        // test looks for.
        db.AddFile("templates/marker.json", R"({"name": "Marker", "children": [
            {"name": "Sign", "children": [{"name": "Label", "components": [{"type": "Text3D"}]}]}]})");
        db.AddFile("templates/door.json",
                   R"({"name": "Door", "components": [{"type": "HeavenDoorScript"}]})");
    }
    // Adds the text under the path and bakes it. Every error in the result becomes a test failure,
    // so a caller need not check the list itself.
    engine::BakeResult Bake(const std::string& path, const std::string& text) {
        db.AddFile(path, text);
        engine::BakeResult r = engine::BakeFile(engine, db, path);
        for (const auto& e : r.errors) ADD_FAILURE() << e.ToString();
        return r;
    }
};

TEST_F(BlockBakeTest, WritesTheLayoutIntoTheLevelFile) {
    const engine::BakeResult first = Bake("templates/levels/level.json", kLevel);
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.tools, 1);
    const Json& block = first.output["children"][0];
    // 300 is the cost of the last marker, which is also the dearest one.
    EXPECT_EQ(block["components"][0]["doorCost"], 300);
    const Json& m1 = block["children"][0];
    // Positions are written relative to the block, hence 20 and not 120.
    EXPECT_EQ(m1["transform"], Json::parse(R"({"position": [0, 0, 20]})"));
    EXPECT_EQ(m1["set"], Json::parse(R"({"Sign/Label/Text3D": {"text": "$ 100"}})"))
        << "a label inside a template is set on the instance";
    const Json& m2 = block["children"][1];
    EXPECT_EQ(m2["transform"], Json::parse(R"({"position": [0, 0, 60]})"));
    // The label sits in the level file itself, so its text goes straight into the component, next
    // to the font size it already had.
    EXPECT_EQ(m2["children"][0]["components"][0],
              Json::parse(R"({"type": "Text3D", "fontSize": 0.5, "text": "$ 300"})"));
    const Json& door = block["children"][2];
    // Read back as a float before comparing, since 2.04 has no exact binary form and a double
    // would differ from 2.04f.
    EXPECT_EQ(door["transform"]["position"][1].get<float>(), 2.04f);
    EXPECT_EQ(door["transform"]["position"][2], 60);
    EXPECT_EQ(door["set"]["HeavenDoorScript"]["saveID"], "d1") << "the designer's values stay";

    // Bakes the first result again under the same path: a layout that is already in place must
    // count as unchanged, or each bake would rewrite the file.
    const engine::BakeResult second = Bake("templates/levels/level.json", first.output.dump());
    ASSERT_TRUE(second.ok);
    EXPECT_FALSE(second.changed);

    // Loads the baked text the way a game would, to show that the written overrides and references
    // really work on the built objects.
    db.AddFile("templates/levels/baked.json", first.output.dump());
    engine::SceneObject* level =
        engine::Instantiate(engine::Template::Load("templates/levels/baked.json"));
    ASSERT_NE(level, nullptr);
    auto* built = level->GetComponentInChildren<LevelEndBuildingBlock>();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->doorCost, 300);
    EXPECT_EQ(built->_levelEndObjects[0].costObject->GetComponentInChildren<engine::Text3D>()->text,
              "$ 100");
    // A world position this time: the block's 100 plus the door's own 60 along z.
    EXPECT_EQ(built->dedicatedDoor->transform().position(), engine::Vec3(0, 2.04f, 160));
}

TEST_F(BlockBakeTest, ABlockThatCannotBeLaidOutIsLeftAsItIs) {
    std::string text = kLevel;
    // 20 is the length of the text being replaced, from the opening quote to the 5. If that text
    // in kLevel changes, find no longer matches and replace throws.
    text.replace(text.find("\"cashPerDistance\": 5"), 20, "\"cashPerDistance\": 0");
    const engine::BakeResult r = Bake("templates/levels/level.json", text);
    // The bake itself still succeeds. The problem is reported in the engine's log and not in the
    // result's errors, which Bake would have turned into a failure.
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "The building block 'Block' cannot lay out its price markers: "
                             "cashPerDistance must be above 0, got 0"));
}

}  // namespace
