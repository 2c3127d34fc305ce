// The placement tools: the six patterns with their worked figures, the row of copies and the
// random pool's non-overlapping scatter.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ToolkitWorld.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Template.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Gizmos.h"
#include "template/helper/ObjectSpawnerEditorTool.h"
#include "template/helper/ObjectSpawnerLine.h"
#include "template/helper/RandomPool.h"
#include "template/helper/VolumeFiller.h"

namespace toolkittest {
namespace {

using TamselTemplate::Helper::ObjectSpawnerEditorTool;
using TamselTemplate::Helper::ObjectSpawnerLine;
using TamselTemplate::Helper::RandomPool;
using Pattern = ObjectSpawnerEditorTool::Pattern;
namespace math = engine::math;

// GoogleTest builds this fixture anew for each test, so a tool, a count or a play-mode change in
// one test does not reach the next.
struct PlacementTest : ToolkitWorld {
    engine::Template ball;
    PlacementTest() {
        auto& db = engine.GetService<engine::AssetDatabase>();
        // Both files must be in the database before Load below asks for one by its path. The
        // ball's collider names no size, and the scatter test counts on it being a box of 1 unit a
        // side.
        db.AddFile("templates/ball.json",
                   R"({"name": "Ball", "components": [{"type": "BoxCollider"}]})");
        // 3 units wide, so that it cannot fit in the 2-unit pool of the last test.
        db.AddFile(
            "templates/big.json",
            R"({"name": "Big", "components": [{"type": "BoxCollider", "size": [3, 1, 1]}]})");
        ball = engine::Template::Load("templates/ball.json");
        // Tests of what happens in a running game, the random pool's among them, set this back to
        // true first.
        engine.application.isPlaying = false;  // the tools run at authoring time
    }
    // Sets only the pattern and the template. The other fields keep their defaults, and several
    // tests rest on those, so a changed default shows up here as a failure.
    ObjectSpawnerEditorTool& Tool(Pattern p, Vec3 at = Vec3(0.0f)) {
        auto& t = Object("Tool", at).AddComponent<ObjectSpawnerEditorTool>();
        t.builderPattern = p;
        t.ballTemplate = ball;
        return t;
    }
    // Returns a copy of the child list in child order, so a later pattern does not alter a list
    // already taken.
    static std::vector<engine::Transform*> Points(const engine::Transform& parent) {
        return parent.children();
    }
    // A new pattern becomes the tool's last child, so this must be called again after each
    // CreatePattern. The tool needs at least one pattern, since back() of an empty list is
    // undefined.
    static engine::Transform& LastPattern(const ObjectSpawnerEditorTool& t) {
        return *t.transform().children().back();
    }
};

// Polar angle of a local point, measured from +y towards the turn of the engine's rotations.
float AngleFromUp(const Vec3& p) {
    // Turning up by 90 degrees with the engine's own rotation gives the direction in which angles
    // grow, so the test does not assume a turning sense of its own.
    const Vec3 quarter = math::Rotate(math::AngleAxis(90, math::kForward), math::kUp);
    float a = std::atan2(math::Dot(p, quarter), p.y) * math::kRad2Deg;
    // atan2 gives -180 to 180, so -120 becomes 240. A tiny negative from rounding stays near 0
    // instead of jumping to almost 360.
    return a < -1e-3f ? a + 360.0f : a;
}

TEST_F(PlacementTest, CircleOfFourOverAFullTurnHasThreeDistinctPlaces) {
    auto& tool = Tool(Pattern::Circle, {1, 2, 3});
    // Both ends of the arc get a point, so four points leave three gaps of 360 / 3 = 120 degrees
    // and the last one lands on the first.
    engine::Transform* parent = tool.CreateCirclePattern(4, 2.0f, 360.0f);
    EXPECT_EQ(parent->sceneObject().name, "Circle Pattern");
    EXPECT_EQ(parent->position(), Vec3(0, 0, 0)) << "world space: the centre is patternCenter";
    const auto points = Points(*parent);
    ASSERT_EQ(points.size(), 4u);
    const float want[] = {0, 120, 240, 360};
    for (size_t i = 0; i < 4; ++i) {
        const Vec3 p = points[i]->localPosition();
        EXPECT_NEAR(math::Magnitude(p), 2.0f, 1e-4f);
        EXPECT_NEAR(p.z, 0.0f, 1e-6f);
        const float a = AngleFromUp(p);
        // The last point measures about 0, as it lies on the first, so a full turn is added before
        // it is compared with 360.
        EXPECT_NEAR(i == 3 ? a + 360.0f : a, want[i], 1e-3f) << "point " << i;
    }
    EXPECT_NEAR(math::Distance(points[0]->localPosition(), points[3]->localPosition()), 0, 1e-5f);
}

// Radius 10, 4 rings, 10 outer points: ring gap 2.5 and a step of 2 (2.5 to the even 2), rings
// of 10, 8, 6 and 4 points at radii 10, 7.5, 5 and 2.5, outermost first, under "Disc Pattern".
TEST_F(PlacementTest, DiscRingsShrinkByTheRoundedStep) {
    auto& tool = Tool(Pattern::Disc);
    tool.numberOfCircles = 4;
    tool.CreatePattern();
    engine::Transform& disc = LastPattern(tool);
    EXPECT_EQ(disc.sceneObject().name, "Disc Pattern");
    ASSERT_EQ(disc.childCount(), 4);
    const int counts[] = {10, 8, 6, 4};
    const float radii[] = {10, 7.5f, 5, 2.5f};
    for (int i = 0; i < 4; ++i) {
        engine::Transform& ring = *disc.GetChild(i);
        EXPECT_EQ(ring.sceneObject().name, "Circle Pattern");
        ASSERT_EQ(ring.childCount(), counts[i]) << "ring " << i;
        for (engine::Transform* p : ring.children())
            EXPECT_NEAR(math::Magnitude(p->localPosition()), radii[i], 1e-4f) << "ring " << i;
    }
    EXPECT_EQ(tool.transform().childCount(), 1) << "the rings moved under the disc";
}

TEST_F(PlacementTest, DiscWithNoRingsIsAnEmptyParent) {
    auto& tool = Tool(Pattern::Disc);
    // numberOfCircles keeps its default here. The parent is made even with no ring to hold, so
    // LastPattern has something to return.
    tool.CreatePattern();
    EXPECT_EQ(LastPattern(tool).sceneObject().name, "Disc Pattern");
    EXPECT_EQ(LastPattern(tool).childCount(), 0);
}

TEST_F(PlacementTest, SpiralPoints) {
    auto& tool = Tool(Pattern::Spiral);
    // Defaults: 10 points, radii 0.5 to 1.4, angles 0 to 1.8 radians, from +y towards +x.
    const auto points = tool.GetSpiralPositions();
    ASSERT_EQ(points.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
        // Nine gaps between ten points: (1.4 - 0.5) / 9 = 0.1 in radius and 1.8 / 9 = 0.2 radians
        // in angle.
        const float r = 0.5f + 0.1f * static_cast<float>(k);
        const float theta = 0.2f * static_cast<float>(k);
        // Sine goes to x and cosine to y because the angle is measured from +y; at k = 0 the point
        // is (0, 0.5).
        EXPECT_NEAR(points[k].x, r * std::sin(theta), 1e-5f);
        EXPECT_NEAR(points[k].y, r * std::cos(theta), 1e-5f);
    }
    EXPECT_NEAR(math::Magnitude(points[9]), 1.4f, 1e-5f);
    // A float count of 2.5 makes 3 points.
    tool.numberOfBallsSpiral = 2.5f;
    EXPECT_EQ(tool.GetSpiralPositions().size(), 3u);
    // Constant distance: the first point is already turned, consecutive ones delta apart at
    // the radius of the earlier one.
    tool.constantDistanceBetweenNodes = true;
    // Without growth both points lie on the same circle of radius 0.5, so the distance between
    // them is exactly the chord delta. With growth it would only be close to it.
    tool.growFactor = 0.0f;
    const auto even = tool.GetSpiralPositions();
    // A chord c on radius r spans 2 asin(c / 2r), here 2 asin(0.2), about 0.403 radians.
    EXPECT_NEAR(std::atan2(even[0].x, even[0].y), 2 * std::asin(0.2f / (2 * 0.5f)), 1e-5f);
    EXPECT_NEAR(math::Distance(even[0], even[1]), 0.2f, 1e-5f);
    // A step wider than the circle turns half a turn instead of giving NaN.
    tool.delta = 5.0f;
    // 5 / (2 * 0.5) = 5 lies outside the range of asin, which would return NaN unless the ratio is
    // limited to 1.
    for (const Vec3& p : tool.GetSpiralPositions()) EXPECT_FALSE(std::isnan(p.x));
    tool.CreatePattern();
    EXPECT_EQ(LastPattern(tool).sceneObject().name, "Spiral Pattern");
    // The count of 2.5 set above still applies, hence three children.
    EXPECT_EQ(LastPattern(tool).childCount(), 3);
}

// Line: from the centre along the direction, the last point at lineDistance. Square and cube:
// centred grids whose outer points lie on the edges.
TEST_F(PlacementTest, LineSquareAndCubeLayouts) {
    auto& line = Tool(Pattern::Line);
    line.numberOfBallsLine = 5;
    // Length 2 on purpose: the direction must be normalised. Five points over 8 units are 8 / 4 =
    // 2 apart, while an unnormalised direction would put the last one at 16.
    line.lineDirection = {0, 0, 2};
    line.lineDistance = 8;
    line.CreatePattern();
    const auto pts = Points(LastPattern(line));
    ASSERT_EQ(pts.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pts[i]->localPosition(), Vec3(0, 0, 2.0f * i));
    EXPECT_EQ(LastPattern(line).sceneObject().name, "Line Pattern");

    auto& square = Tool(Pattern::Square);
    square.numberOfWidthBallSquare = 3;
    square.numberOfHeightBallSquare = 2;
    square.widthSquare = 4;
    square.heightSquare = 2;
    square.CreatePattern();
    // Sets ignore the order of creation and merge duplicates, so six names and six places must
    // really differ to match.
    std::set<std::string> names;
    std::set<std::pair<float, float>> places;
    for (auto* p : Points(LastPattern(square))) {
        names.insert(p->sceneObject().name);
        places.insert({p->localPosition().x, p->localPosition().y});
        EXPECT_EQ(p->localPosition().z, 0.0f);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Point_0_0", "Point_0_1", "Point_1_0", "Point_1_1",
                                            "Point_2_0", "Point_2_1"}));
    // Three columns over a width of 4 stand at -2, 0 and 2; two rows over a height of 2 stand at
    // -1 and 1.
    EXPECT_EQ(places, (std::set<std::pair<float, float>>{
                          {-2, -1}, {-2, 1}, {0, -1}, {0, 1}, {2, -1}, {2, 1}}));

    auto& cube = Tool(Pattern::Cube);
    // With two points a side there are no inner ones, so each of the 2 * 2 * 2 = 8 lies 5 from the
    // centre on every axis.
    cube.numberOfWidthBallCube = cube.numberOfHeightBallCube = cube.numberOfDepthBallCube = 2;
    cube.CreatePattern();
    const auto corners = Points(LastPattern(cube));
    ASSERT_EQ(corners.size(), 8u);
    for (auto* p : corners) {
        const Vec3 v = p->localPosition();
        EXPECT_EQ(std::fabs(v.x), 5.0f);
        EXPECT_EQ(std::fabs(v.y), 5.0f);
        EXPECT_EQ(std::fabs(v.z), 5.0f);
    }

    auto& none = Tool(Pattern::Square);
    // A zero on one side alone empties the whole grid, whatever the other side's count.
    none.numberOfWidthBallSquare = 0;
    none.CreatePattern();
    EXPECT_EQ(LastPattern(none).childCount(), 0);
}

TEST_F(PlacementTest, SelfSpaceCentresOnTheToolAndScaleAppliesToPoints) {
    auto& tool = Tool(Pattern::Circle, {0, 0, 0});
    tool.space = engine::Space::Self;
    // In Self space this is a point local to the tool, so the second pattern below must follow
    // both the tool's move and its turn.
    tool.patternCenter = {0, 1, 0};
    tool.spawnScale = 0.5f;
    tool.numberOfBallsCircle = 2;
    tool.CreatePattern();
    EXPECT_EQ(LastPattern(tool).position(), Vec3(0, 1, 0));
    EXPECT_EQ(LastPattern(tool).GetChild(0)->localScale(), Vec3(0.5f));
    tool.transform().SetPositionAndRotation({5, 0, 0}, math::Euler(0, 0, 90));
    tool.CreatePattern();
    EXPECT_NEAR(
        math::Distance(LastPattern(tool).position(), tool.transform().TransformPoint({0, 1, 0})), 0,
        1e-5f);
    EXPECT_NEAR(math::Angle(LastPattern(tool).rotation(), tool.transform().rotation()), 0, 1e-3f);
    // Two patterns exist by now. At authoring time the newer one is gone as soon as the call
    // returns.
    tool.RemoveLastPattern();
    EXPECT_EQ(tool.transform().childCount(), 1);
}

TEST_F(PlacementTest, InARunningGameSpawnBallMakesNothing) {
    engine.application.isPlaying = true;
    auto& tool = Tool(Pattern::Line);
    tool.CreatePattern();
    EXPECT_EQ(LastPattern(tool).childCount(), 0);
    // Right after the call the pattern is still a child in a running game, whereas at authoring
    // time the count drops at once.
    tool.RemoveLastPattern();
    EXPECT_EQ(tool.transform().childCount(), 1);
}

TEST_F(PlacementTest, RowOfCopiesAlongForward) {
    auto& parent = Object("Copies");
    auto& obj = Object("Row", {1, 0, 0});
    obj.transform().SetRotation(math::Euler(0, 90, 0));  // forward is world +x
    auto& row = obj.AddComponent<ObjectSpawnerLine>();
    row.objectTemplate = ball;
    row.numberOfObjectsToCreate = 3;
    row.spawnParent = &parent.transform();
    row.CrateObjects();
    ASSERT_EQ(parent.transform().childCount(), 3);
    // The first copy stands on the row object itself and the rest follow 2 units apart, at x = 1,
    // 3 and 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(
            math::Distance(parent.transform().GetChild(i)->position(), {1.0f + 2 * i, 0, 0}), 0,
            1e-5f);

    auto& gizmos = engine.GetService<engine::GizmoWorld>();
    gizmos.Collect();
    // An assertion that ends the test on failure, because index 2 is read next.
    ASSERT_EQ(gizmos.shapes().size(), 3u);
    EXPECT_EQ(gizmos.shapes()[2].color, engine::Color(1, 0, 1, 1));
    EXPECT_EQ(gizmos.shapes()[2].radius, 0.1f);

    // An empty template is reported under the object's name, and the three copies made before stay
    // as they are.
    row.objectTemplate = engine::Template();
    row.CrateObjects();
    EXPECT_EQ(parent.transform().childCount(), 3);
    EXPECT_EQ(Errors("The object template of Row is not referenced"), 1);
}

// Copies never overlap each other and lie wholly inside the pool's box.
TEST_F(PlacementTest, RandomPoolPlacesCopiesApartInsideItsVolume) {
    engine.application.isPlaying = true;
    auto& obj = Object("Pool", {0, 5, 0});
    obj.AddComponent<engine::BoxCollider>().size = {10, 2, 10};
    auto& pool = obj.AddComponent<RandomPool>();
    pool.objectTemplate = ball;
    pool.numberOfObjects = 20;
    pool.SpawnObjectsRuntime();
    ASSERT_EQ(obj.transform().childCount(), 20);
    // Bounds takes a centre and half sizes, so the 10 x 2 x 10 collider becomes {5, 1, 5} and
    // reaches from y = 4 to y = 6.
    const engine::Bounds volume{{0, 5, 0}, {5, 1, 5}};
    std::vector<engine::Bounds> placed;
    for (auto* c : obj.transform().children()) {
        // Half sizes of the ball's unit box. They must change together with the collider in
        // ball.json.
        const engine::Bounds b{c->position(), {0.5f, 0.5f, 0.5f}};
        EXPECT_TRUE(TamselTemplate::Helper::VolumeFiller::BoundsIsEncapsulated(volume, b));
        // Comparing with the earlier copies only still checks each pair once, 190 pairs for 20
        // copies.
        for (const auto& other : placed) EXPECT_FALSE(other.Intersects(b));
        placed.push_back(b);
    }
    // A copy that finds no place logs an error, so none here means all 20 were placed within their
    // trials.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(PlacementTest, RandomPoolCannotPlaceWhatDoesNotFit) {
    engine.application.isPlaying = true;
    auto& obj = Object("Pool", {0, 0, 0});
    obj.AddComponent<engine::BoxCollider>().size = {2, 2, 2};
    auto& pool = obj.AddComponent<RandomPool>();
    pool.objectTemplate = engine::Template::Load("templates/big.json");
    pool.numberOfObjects = 2;
    pool.NumberOfTrials = 30;
    pool.SpawnObjectsRuntime();
    ASSERT_EQ(obj.transform().childCount(), 2);
    // Copies that find no place are still made, and end up at the origin, where the pool stands
    // too.
    for (auto* c : obj.transform().children()) EXPECT_EQ(c->position(), Vec3(0.0f));
    // One error for each copy, not for each trial: 2 rather than 60.
    EXPECT_EQ(Errors("Couldnt generate position in scope of trials"), 2);

    // At authoring time the pool does nothing.
    engine.application.isPlaying = false;
    pool.SpawnObjectsRuntime();
    EXPECT_EQ(obj.transform().childCount(), 2);
}

}  // namespace
}  // namespace toolkittest
