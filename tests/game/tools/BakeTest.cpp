// Baking the edit-time tools of a level: what a bake writes, that a second bake changes nothing,
// that the baked file builds the objects in the game, and what cannot be baked.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Bake.h"
#include "engine/data/Instantiate.h"
#include "engine/data/JsonFormat.h"
#include "engine/data/Reflect.h"
#include "game/tools/HollowSquare.h"

namespace {

using engine::Json;
using engine::Vec3;

// A tool that leaves its object outside the level.
class StrayTool : public engine::Component, public engine::Bakeable {
public:
    // The tool has no fields to read from a file, but the reflection it is registered with still
    // asks for this function.
    static void Reflect(engine::Reflector<StrayTool>&) {}
    void OnBake() override { engine().CreateObject("Stray"); }
};

}  // namespace

// Makes the class known under the type name that the JSON of a level uses; without it a bake would
// report an unknown component type before the tool could run.
ENGINE_REFLECT(StrayTool)

namespace {

// Three tools beside a plain object, with one child placed by hand under the row. The tests reach
// nodes by index, Track 0, Disc Tool 1, Row 2 and Pool 3, so a new child belongs at the end.
constexpr const char* kLevel = R"({
  "name": "Level",
  "children": [
    {"name": "Track", "transform": {"position": [0, -0.1, 10.0]}},
    {"name": "Disc Tool", "transform": {"position": [0, 1, 5]},
     "components": [{"type": "ObjectSpawnerEditorTool", "builderPattern": "Disc", "numberOfCircles": 2,
                     "numberOfBallsOfOuterCircle": 4, "radiusDisc": 2, "space": "Self",
                     "ballTemplate": "templates/ball.json"}]},
    {"id": "row", "name": "Row", "components": [{"type": "ObjectSpawnerLine",
     "objectTemplate": "templates/ball.json", "numberOfObjectsToCreate": 3}],
     "children": [{"name": "Hand placed"}]},
    {"name": "Pool", "components": [{"type": "HollowSquare", "Width": 4, "Depth": 6}]}
  ]
})";

// The log sink and the asset database are references into the engine, which therefore has to be
// declared before them.
struct BakeTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    engine::AssetDatabase& db = engine.GetService<engine::AssetDatabase>();

    BakeTest() {
        db.AddFile("templates/ball.json",
                   R"({"name": "Ball", "components": [{"type": "SphereCollider"}]})");
    }
    // Stores the text under one fixed path and bakes that file. A further call puts its text in
    // place of the earlier one, so a test can feed the output of one bake into the next.
    engine::BakeResult Bake(const std::string& text) {
        db.AddFile("templates/levels/level.json", text);
        return engine::BakeFile(engine, db, "templates/levels/level.json");
    }
    // Counts the nodes marked as baked in a node and everything below it. A node without the mark
    // counts as not baked, which is how authored objects look.
    static int Baked(const Json& node) {
        int n = node.value("baked", false) ? 1 : 0;
        if (node.contains("children"))
            for (const Json& c : node["children"]) n += Baked(c);
        return n;
    }
};

TEST_F(BakeTest, WritesTheToolsObjectsAndASecondBakeChangesNothing) {
    const engine::BakeResult first = Bake(kLevel);
    for (const auto& e : first.errors) ADD_FAILURE() << e.ToString();
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.tools, 3);
    // Disc: its parent, 2 rings, 4 + 2 points; row: 3 copies; pool: 4 walls.
    EXPECT_EQ(first.objects, 1 + 2 + 6 + 3 + 4);
    const Json& out = first.output;
    // That is 8 marks for 16 objects: the disc's parent, the 3 copies and the 4 walls. The rings
    // and points below the disc's parent carry none, as they go when their marked parent is
    // replaced.
    EXPECT_EQ(Baked(out), 1 + 3 + 4) << "each tool's top objects carry the mark";
    const Json& row = out["children"][2];
    ASSERT_EQ(row["children"].size(), 4u);
    EXPECT_EQ(row["children"][0]["name"], "Hand placed") << "authored children stay first";
    // Index 3 is the third copy, since the child placed by hand takes index 0. A copy is written
    // as a reference to its template and not as a full listing of the ball.
    EXPECT_EQ(row["children"][3]["template"], "templates/ball.json");
    EXPECT_EQ(row["children"][3]["transform"]["position"], Json::parse("[0.0, 0.0, 4.0]"));
    const Json& pool = out["children"][3];
    ASSERT_EQ(pool["components"][0]["Walls"].size(), 4u);
    // A component can point at a baked object in the file only through an id, so the wall is given
    // one and the tool's field refers to it.
    EXPECT_EQ(pool["components"][0]["Walls"][0], Json::parse(R"({"ref": "baked-1"})"));
    EXPECT_EQ(pool["children"][0]["id"], "baked-1");

    // The second bake starts from the formatted output of the first, and the texts are compared as
    // a whole. Ids and order must therefore come out the same each time, or a level would change
    // with every bake.
    const std::string text = engine::FormatJson(out);
    const engine::BakeResult second = Bake(text);
    ASSERT_TRUE(second.ok);
    EXPECT_FALSE(second.changed);
    EXPECT_EQ(engine::FormatJson(second.output), text);
    // The objects are still counted when nothing is written: the tools do run again, and it is
    // their result that equals the file.
    EXPECT_EQ(second.objects, first.objects);

    // A changed tool field makes the baked objects stale; the next bake replaces them.
    Json edited = out;
    // The row shrinks from 3 copies to 1, so 2 children are left, the one placed by hand and one
    // copy. Old copies that were merely added to would give 5.
    edited["children"][2]["components"][0]["numberOfObjectsToCreate"] = 1;
    const engine::BakeResult third = Bake(engine::FormatJson(edited));
    ASSERT_TRUE(third.ok);
    EXPECT_TRUE(third.changed);
    EXPECT_EQ(third.output["children"][2]["children"].size(), 2u);
    EXPECT_TRUE(engine.AllObjects().empty()) << "a bake leaves no object behind";
}

// The baked file is a level like any other: its objects are there in the game, and the tool's
// references point at them.
TEST_F(BakeTest, TheBakedLevelBuildsItsObjects) {
    const engine::BakeResult r = Bake(kLevel);
    ASSERT_TRUE(r.ok);
    db.AddFile("templates/levels/level.json", engine::FormatJson(r.output));
    engine::SceneObject* level =
        engine::Instantiate(engine::Template::Load("templates/levels/level.json"));
    ASSERT_NE(level, nullptr);
    // A reference that found no target or a type that failed to load would show up here as a
    // logged error.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    engine::Transform* disc = level->transform().Find("Disc Tool/Disc Pattern");
    ASSERT_NE(disc, nullptr);
    ASSERT_EQ(disc->childCount(), 2);
    EXPECT_EQ(disc->GetChild(0)->childCount(), 4);
    // The disc has radius 2 and two circles, the first of them the outer one with 4 points. The
    // second lies halfway in, so its points are 2 / 2 = 1 from the centre.
    EXPECT_NEAR(engine::math::Magnitude(disc->GetChild(1)->GetChild(0)->localPosition()), 1.0f,
                1e-5f);
    auto* square = level->transform().Find("Pool")->sceneObject().GetComponent<HollowSquare>();
    ASSERT_EQ(square->Walls.size(), 4u);
    ASSERT_TRUE(square->Walls[2]);
    EXPECT_EQ(square->Walls[2]->parent(), &square->transform());
    // The wall stands outside the floor: half the depth, 6 / 2 = 3, plus half of the wall's own
    // thickness, which makes 0.1 here.
    EXPECT_NEAR(square->Walls[2]->localPosition().z, 3.1f, 1e-5f);
}

TEST_F(BakeTest, ObjectsOutsideTheFileCannotBeBaked) {
    const engine::BakeResult r = Bake(R"({"name": "L", "components": [{"type": "StrayTool"}]})");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].message,
              "StrayTool on 'L' made 'Stray' with no parent; it cannot be written into the file");
    // The stray object has no parent that would take it along, and yet a failed bake has to remove
    // it too.
    EXPECT_TRUE(engine.AllObjects().empty());
}

TEST_F(BakeTest, AFileWithoutToolsIsUnchangedAndBadFilesAreReported) {
    const engine::BakeResult plain = Bake(R"({"name": "L", "children": [{"name": "A"}]})");
    ASSERT_TRUE(plain.ok);
    EXPECT_FALSE(plain.changed);
    EXPECT_EQ(plain.tools, 0);
    // This question is answered from the JSON alone, so a file can be checked for tools without
    // building its objects.
    EXPECT_FALSE(engine::HasEditTimeTools(Json::parse(R"({"name": "L"})")));
    EXPECT_TRUE(engine::HasEditTimeTools(Json::parse(kLevel)));

    const engine::BakeResult bad = Bake(R"({"name": "L", "components": [{"type": "Nope"}]})");
    EXPECT_FALSE(bad.ok);
    ASSERT_FALSE(bad.errors.empty());
    EXPECT_EQ(bad.errors[0].message, "unknown component type 'Nope'");
}

TEST(HollowSquare, WallsStandAroundTheFloor) {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    auto& square = e.CreateObject("Square").AddComponent<HollowSquare>();
    square.Width = 4;
    square.Depth = 6;
    square.Height = 2;
    square.WallDepth = 0.5f;
    square.OnValidate();
    ASSERT_EQ(square.Walls.size(), 4u);
    struct Want {
        Vec3 position, scale;
        float turn;
    };
    // The first two walls stand at x = 4 / 2 + 0.5 / 2 = 2.25 on either side, are 6 + 2 * 0.5 = 7
    // long and are turned by 90 degrees to run along z. The other two stand at z = 6 / 2 + 0.25 =
    // 3.25 and are 4 + 1 = 5 long. The extra length closes the corners, and y = 1 is half the
    // height, which puts the walls on the floor.
    const Want want[4] = {{{2.25f, 1, 0}, {7, 2, 0.5f}, 90},
                          {{-2.25f, 1, 0}, {7, 2, 0.5f}, 90},
                          {{0, 1, 3.25f}, {5, 2, 0.5f}, 0},
                          {{0, 1, -3.25f}, {5, 2, 0.5f}, 0}};
    for (int i = 0; i < 4; ++i) {
        engine::Transform& w = *square.Walls[i];
        EXPECT_EQ(w.parent(), &square.transform());
        EXPECT_EQ(w.localPosition(), want[i].position) << "wall " << i;
        EXPECT_EQ(w.localScale(), want[i].scale) << "wall " << i;
        EXPECT_NEAR(engine::math::Angle(w.localRotation(), engine::math::Euler(0, want[i].turn, 0)),
                    0, 1e-3f);
    }
    // Validation again keeps the walls; a lost first wall makes a new set.
    engine::Transform* first = square.Walls[0].Get();
    square.OnValidate();
    EXPECT_EQ(square.Walls[0].Get(), first);
    e.DestroyImmediate(first->sceneObject());
    square.OnValidate();
    EXPECT_TRUE(square.Walls[0]);
    EXPECT_NE(square.Walls[0].Get(), first);
}

}  // namespace
