// The track pieces as data: bad pieces are named by fanus validate and again when they start in
// the game, and the edit-time pieces (the jump-pad area, the pool's layout) are made by fanus bake
// into a level that builds and plays.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Bake.h"
#include "engine/data/Instantiate.h"
#include "engine/data/JsonFormat.h"
#include "engine/data/Validate.h"
#include "engine/physics/BoxCollider.h"
#include "game/track/DownPadScript.h"
#include "game/track/JumpPadAreaCreator.h"
#include "game/track/JumpPadScript.h"
#include "game/track/PoolController.h"

namespace {

using engine::Json;

// Holds the checks on the track pieces as data, in two halves. In the first half a folder of
// faulty pieces goes through the validator and then through a running engine, and both must report
// one shared list of messages in the same order. In the second half level text is put into the
// asset database, baked, and checked either as output JSON or as the objects made from it. Each
// test that needs an engine builds its own, so files added to one database do not reach another
// test.
const char* const kBadPieces = FANUS_SOURCE_DIR "/tests/game/fixtures/badpieces";

// The problems of the bad pieces, as the pieces word them (validate adds the place in the file).
const std::vector<std::string> kProblems{
    "SpinningHandGrabber on 'Hand': no object is tagged \"ThrowArea\", so a grabbed table would "
    "never be let go; the hand grabs nothing",
    "BarricadeCollisionManager on 'Divider': 'rightBlock' is not set: the divider has no such "
    "lane",
    "BarricadeCollisionManager on 'Divider': 'leftBlock' is not set: the divider has no such lane",
    "BarricadeCollisionManager on 'Half divider': the lane 'Lane' (rightBlock) has no "
    "RoadCollider, so nothing entering it is held in it",
    "BarricadeCollisionManager on 'Half divider': the lane 'Lane' (rightBlock) has no trigger "
    "collider",
    "BarricadeCollisionManager on 'Half divider': the lane 'Lane' (leftBlock) has no RoadCollider, "
    "so nothing entering it is held in it",
    "BarricadeCollisionManager on 'Half divider': the lane 'Lane' (leftBlock) has no trigger "
    "collider",
    "BarricadeCollisionManager on 'Half divider': 'rightBlock' and 'leftBlock' are the same lane",
    "SpringObstacle on 'Spring': '_springModel' is not set, so the spring shows no bounce",
    "SpringObstacle on 'Spring': 'blendId' 9 is not a blend shape (0 to 7)",
    "JumpPadScript on 'Pad': the pad has no box collider, so nothing can touch it and its width "
    "is unknown",
    "MidSeperateEndCollider on 'End': the divider's end has no trigger box collider, so nothing "
    "passes it",
    "LevelEndCOllider on 'Holder': 'carriedModel' is not set: there is nothing to hand over",
    "LevelEndCOllider on 'Holder': it has no collider, so the player never touches it",
};

// The whole list is compared, so an extra, lost or reordered problem fails the test as much as a
// changed wording does.
TEST(TrackPiecesDataTest, ValidateNamesEveryBadPieceWhereItIs) {
    const engine::ValidationReport r = engine::ValidateDataFolder(kBadPieces);
    std::vector<std::string> lines;
    for (const auto& e : r.errors) lines.push_back(e.ToString());
    std::vector<std::string> want{
        "templates/levels/negative_pool.json:3:54: 'Width' must not be negative, got -2"};
    // Each at the piece's component in the level file.
    const char* const at[] = {"9:9",  "12:40", "12:40", "16:9",  "16:9",  "16:9",  "16:9",
                              "16:9", "20:83", "20:83", "21:54", "22:36", "23:39", "23:39"};
    // Place and message are paired by index, so at and kProblems must stay equally long and in the
    // same order: i = 3 joins "16:9" to the missing RoadCollider of the right lane. A problem
    // added to kProblems needs its place added here too, or the loop reads past the end of at.
    for (size_t i = 0; i < kProblems.size(); ++i)
        want.push_back(std::string("templates/levels/pieces.json:") + at[i] + ": " + kProblems[i]);
    EXPECT_EQ(lines, want);
}

// Here the messages carry no file position for the pieces, because they come from the log of the
// running game; kProblems is therefore used as it stands.
TEST(TrackPiecesDataTest, TheGameSaysTheSameWhenThePiecesStart) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    auto& log = e.log.AddSink<engine::RecordingSink>();
    e.GetService<engine::AssetDatabase>().SetRoot(kBadPieces);
    engine::SceneObject* level =
        engine::Instantiate(engine::Template::Load("templates/levels/pieces.json"));
    ASSERT_NE(level, nullptr);
    // Refusing the pool logs its error at once, before the step below. That is why its line leads
    // the expected list although pieces.json was instantiated first.
    EXPECT_EQ(engine::Instantiate(engine::Template::Load("templates/levels/negative_pool.json")),
              nullptr)
        << "a pool of negative size is refused whole";
    // The pieces report their problems when they start, which takes a step; without it only the
    // pool's error would be in the log.
    e.Step(1.0 / 60);
    std::vector<std::string> errors;
    // Lines of other levels are passed over, so a new warning or info line does not break the
    // comparison.
    for (const auto& l : log.entries())
        if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
    std::vector<std::string> want = {
        "templates/levels/negative_pool.json:3:54: 'Width' must not be negative, got -2"};
    want.insert(want.end(), kProblems.begin(), kProblems.end());
    EXPECT_EQ(errors, want);
}

// Neither component names any parts, so the bake has to make them. The mask 16384 is 1 << 14,
// which is where the wall layer 14 checked below comes from.
constexpr const char* kRaisedLevel = R"({
  "name": "Level",
  "children": [
    {"name": "Area", "layer": 11, "transform": {"position": [0, 0, 20]},
     "components": [{"type": "JumpPadAreaCreator", "areaLength": 8, "zOffset": 1, "jumpHeight": 1.5,
                     "jumpDuration": 0.4, "rightLeftOffset": 0.3, "areaWidth": 3}]},
    {"name": "Pool", "layer": 11, "transform": {"position": [4, 0, 10]},
     "components": [{"type": "Rigidbody", "isKinematic": true},
                    {"type": "PoolController", "MaskToChange": 16384, "Tag": "WorkTable",
                     "Width": 2, "Depth": 3}]}
  ]
})";

TEST(TrackPiecesDataTest, BakeMakesTheRaisedAreaAndLaysThePoolOut) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    auto& log = e.log.AddSink<engine::RecordingSink>();
    auto& db = e.GetService<engine::AssetDatabase>();
    db.AddFile("templates/levels/raised.json", kRaisedLevel);
    const engine::BakeResult first = engine::BakeFile(e, db, "templates/levels/raised.json");
    // The errors are reported before the assertion on ok stops the test, so a failed bake shows
    // its reasons.
    for (const auto& x : first.errors) ADD_FAILURE() << x.ToString();
    ASSERT_TRUE(first.ok);
    // One for the JumpPadAreaCreator and one for the PoolController; the Rigidbody is not counted.
    EXPECT_EQ(first.tools, 2);
    const std::string text = engine::FormatJson(first.output);
    // The baked text replaces the source under the same path, so the second bake and the later
    // Template::Load both read the result of the first.
    db.AddFile("templates/levels/raised.json", text);
    const engine::BakeResult second = engine::BakeFile(e, db, "templates/levels/raised.json");
    ASSERT_TRUE(second.ok);
    EXPECT_FALSE(second.changed) << "a second bake changes nothing";

    engine::SceneObject* level =
        engine::Instantiate(engine::Template::Load("templates/levels/raised.json"));
    ASSERT_NE(level, nullptr);
    auto* area = level->transform().Find("Area")->sceneObject().GetComponent<JumpPadAreaCreator>();
    // These references were written to JSON by the bake and resolved again on loading, so this
    // also covers the round trip. They must hold before the dereferences below.
    ASSERT_TRUE(area->jumpPadStart && area->downPad && area->groundObj);
    JumpPadScript& up = *area->jumpPadStart;
    EXPECT_EQ(up.sceneObject().tag(), "JumpPad");
    EXPECT_EQ(up.sceneObject().layer(), 11);
    EXPECT_FLOAT_EQ(up.jumpHeight, 1.5f);
    EXPECT_FLOAT_EQ(up.jumpDuration, 0.4f);
    EXPECT_FLOAT_EQ(up.rightLeftOffset, 0.3f);
    ASSERT_NE(up.box(), nullptr);
    EXPECT_FLOAT_EQ(up.box()->size.x, 3.0f);
    DownPadScript& down = *area->downPad;
    EXPECT_EQ(down.sceneObject().tag(), "DownPad");
    EXPECT_FLOAT_EQ(down.jumpHeight, 1.5f);
    // The z of 29 is the area's own 20, plus zOffset 1, plus areaLength 8; the y is jumpHeight.
    EXPECT_TRUE(engine::math::VecEqual(down.transform().position(), {0, 1.5f, 29}))
        << "at the far end, up on the raised ground";
    EXPECT_TRUE(engine::math::VecEqual(area->groundObj->transform().localScale(), {3, 1.5f, 8}))
        << "a solid block up to the raised road";
    auto* pool = level->transform().Find("Pool")->sceneObject().GetComponent<PoolController>();
    ASSERT_EQ(pool->Walls.size(), 4u);
    // With Width 2 and the default wall thickness of 0.2 this is (2 + 0.2) / 2 = 1.1.
    EXPECT_FLOAT_EQ(pool->Walls[0]->localPosition().x, 1.1f) << "(W + T) / 2";
    EXPECT_EQ(pool->Walls[0]->sceneObject().layer(), 14) << "the walls hold what fell in";
    // One step lets the baked pieces start, so any complaint they have about their own data is in
    // the log before the count.
    e.Step(1.0 / 60);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Parts the designer placed are laid out where they stand and written back; nothing is made.
TEST(TrackPiecesDataTest, BakeLaysOutThePartsADesignerPlaced) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    auto& db = e.GetService<engine::AssetDatabase>();
    db.AddFile("templates/levels/pool.json", R"({
      "name": "Pool", "components": [{"type": "PoolController", "Width": 2, "Depth": 3,
        "Trigger": {"ref": "t"}, "HoleMesh": {"ref": "h"},
        "Walls": [{"ref": "w0"}, {"ref": "w1"}, {"ref": "w2"}, {"ref": "w3"}],
        "Bottom": {"ref": "b"}, "BackSupport": {"ref": "s0"}, "RightSupport": {"ref": "s1"},
        "LeftSupport": {"ref": "s2"}}],
      "children": [{"id": "t", "name": "T"}, {"id": "h", "name": "H"}, {"id": "w0", "name": "W0"},
        {"id": "w1", "name": "W1"}, {"id": "w2", "name": "W2"}, {"id": "w3", "name": "W3"},
        {"id": "b", "name": "B"}, {"id": "s0", "name": "S0"}, {"id": "s1", "name": "S1"},
        {"id": "s2", "name": "S2"}]})");
    // All ten parts are given by reference to child ids, and none has a transform yet, so the
    // positions read below must come from the bake.
    const engine::BakeResult r = engine::BakeFile(e, db, "templates/levels/pool.json");
    for (const auto& x : r.errors) ADD_FAILURE() << x.ToString();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.objects, 0) << "every part was there";
    const Json& children = r.output["children"];
    // Children are read by their order in the source: 2 is W0, 6 is B and 8 is S1. The wall lies
    // at (2 + 0.2) / 2 = 1.1, half of the default height 1 below the rim.
    EXPECT_EQ(children[2]["transform"]["position"], Json::parse("[1.1, -0.5, 0.0]"));
    // A side support stands a whole wall outside the basin: 2 / 2 + 0.2 = 1.2.
    EXPECT_EQ(children[8]["transform"]["position"], Json::parse("[1.2, 0.5, 0.0]"));
    EXPECT_EQ(children[6]["transform"]["scale"], Json::parse("[2.0, 0.2, 3.0]"));
}

}  // namespace
