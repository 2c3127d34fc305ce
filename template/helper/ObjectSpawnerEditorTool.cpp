/*
 * Builds ball patterns for level authoring. CreatePattern picks a builder by builderPattern; each
 * builder asks SpawnParent for a holder, works out local points and hands them to SpawnBall, which
 * makes the copies. The disc is put together from circles, and the spiral takes its points from
 * GetSpiralPositions. RemoveLastPattern undoes one build, and finds it by the name suffix that
 * SpawnParent gives. Nothing is cleared before a build, so repeated calls add further patterns
 * beside the earlier ones.
 */
#include "template/helper/ObjectSpawnerEditorTool.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

using engine::Vec3;
namespace math = engine::math;

namespace {

// Place i of n evenly over [-size / 2, size / 2]; a single point sits in the middle.
float Spread(int i, int n, float size) {
    // The n points leave n - 1 gaps, so both ends are filled: n = 5 and size = 10 give -5, -2.5,
    // 0, 2.5 and 5. The test on n also keeps the division away from zero.
    return n > 1 ? -size * 0.5f + size * static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
}

}  // namespace

void ObjectSpawnerEditorTool::CreatePattern() {
    switch (builderPattern) {
        case Pattern::Line:
            CreateLinePattern();
            break;
        case Pattern::Square:
            CreateBoxPatter();
            break;
        case Pattern::Circle:
            CreateCirclePattern(numberOfBallsCircle, radiusCircle, arcAngleCircle);
            break;
        case Pattern::Disc:
            CreateDiscPattern();
            break;
        case Pattern::Spiral:
            CreateSpiralPattern();
            break;
        case Pattern::Cube:
            CreateCubePattern();
            break;
    }
}

// Makes the holder before any ball exists, so a build that spawns nothing still leaves an empty
// holder behind. In World space patternCenter is used as it stands; otherwise it is taken relative
// to the tool and goes through its transform. The suffix " Pattern" must stay in step with the
// text RemoveLastPattern searches for.
engine::Transform& ObjectSpawnerEditorTool::SpawnParent(const std::string& name) {
    const Vec3 centre =
        space == engine::Space::World ? patternCenter : transform().TransformPoint(patternCenter);
    engine::SceneObject& p = engine().CreateObject(name + " Pattern", &transform());
    p.transform().SetPositionAndRotation(centre, transform().rotation());
    return p.transform();
}

// Instantiates the template directly under the holder, then places it in the holder's local space,
// so the holder's position and rotation carry over to each ball. The play check comes before the
// template check, so a running game gets null without an error in the log. Callers must test the
// result before naming the ball.
engine::SceneObject* ObjectSpawnerEditorTool::SpawnBall(const Vec3& localPos,
                                                        engine::Transform& parent) {
    if (engine::Application::isPlaying()) return nullptr;
    if (!ballTemplate) {
        engine::Log::Error("There is no ball template on " + name() + " to spawn");
        return nullptr;
    }
    engine::SceneObject* ball = engine::Instantiate(ballTemplate, &parent);
    if (ball == nullptr) return nullptr;
    ball->transform().SetLocalPosition(localPos);
    // Multiplies the scale the copy came with instead of replacing it: a template scaled 2 with
    // spawnScale 0.5 ends at 1.
    ball->transform().SetLocalScale(ball->transform().localScale() * spawnScale);
    return ball;
}

void ObjectSpawnerEditorTool::CreateLinePattern() {
    engine::Transform& parent = SpawnParent("Line");
    // Normalized so that lineDistance alone sets the length; a direction of (5, 0, 0) gives the
    // same line as (1, 0, 0).
    const Vec3 dir = math::Normalize(lineDirection);
    for (int i = 0; i < numberOfBallsLine; ++i) {
        // With 4 points over a distance of 9 the balls stand at 0, 3, 6 and 9. A single ball stays
        // at the centre, which also avoids dividing by zero.
        const float along = numberOfBallsLine > 1 ? lineDistance * static_cast<float>(i) /
                                                        static_cast<float>(numberOfBallsLine - 1)
                                                  : 0.0f;
        if (auto* ball = SpawnBall(dir * along, parent)) ball->name = "Point_" + std::to_string(i);
    }
}

void ObjectSpawnerEditorTool::CreateBoxPatter() {
    engine::Transform& parent = SpawnParent("Square");
    if (numberOfWidthBallSquare <= 0 || numberOfHeightBallSquare <= 0) return;
    for (int w = 0; w < numberOfWidthBallSquare; ++w) {
        for (int h = 0; h < numberOfHeightBallSquare; ++h) {
            // Width runs along x and height along y, each centred by Spread. A 3 by 2 grid of size
            // 10 by 4 has x at -5, 0 and 5, and y at -2 and 2.
            const Vec3 p{Spread(w, numberOfWidthBallSquare, widthSquare),
                         Spread(h, numberOfHeightBallSquare, heightSquare), 0.0f};
            if (auto* ball = SpawnBall(p, parent))
                ball->name = "Point_" + std::to_string(w) + "_" + std::to_string(h);
        }
    }
}

void ObjectSpawnerEditorTool::CreateCubePattern() {
    engine::Transform& parent = SpawnParent("Cube");
    if (numberOfWidthBallCube <= 0 || numberOfHeightBallCube <= 0 || numberOfDepthBallCube <= 0)
        return;
    for (int w = 0; w < numberOfWidthBallCube; ++w) {
        for (int h = 0; h < numberOfHeightBallCube; ++h) {
            for (int d = 0; d < numberOfDepthBallCube; ++d) {
                // The same spacing as in the square, with depth along z; each axis has its own
                // count and size, so the cells need not be cubes.
                const Vec3 p{Spread(w, numberOfWidthBallCube, widthCube),
                             Spread(h, numberOfHeightBallCube, heightCube),
                             Spread(d, numberOfDepthBallCube, depthCube)};
                if (auto* ball = SpawnBall(p, parent))
                    ball->name = "Point_" + std::to_string(w) + "_" + std::to_string(h);
            }
        }
    }
}

// Turns the up vector about the forward axis in equal steps and scales it by r. The arc is split
// into ballCount - 1 gaps, so its two ends both get a ball: 4 balls over 90 degrees stand at 0,
// 30, 60 and 90. A count of zero or less gives an empty holder. The holder is returned so that
// CreateDiscPattern can move it.
engine::Transform* ObjectSpawnerEditorTool::CreateCirclePattern(int ballCount, float r, float arc) {
    engine::Transform& parent = SpawnParent("Circle");
    // One point has no step between points: it stands at the start, rather than at an angle of
    // 0 / 0.
    const float step = ballCount > 1 ? arc / static_cast<float>(ballCount - 1) : 0.0f;
    for (int i = 0; i < ballCount; ++i) {
        const Vec3 dir =
            math::Rotate(math::AngleAxis(step * static_cast<float>(i), math::kForward), math::kUp);
        if (auto* ball = SpawnBall(dir * r, parent)) ball->name = "Point_" + std::to_string(i);
    }
    return &parent;
}

// Builds the rings from the outside in, each one gap smaller and step balls poorer than the last.
// With radiusDisc 10, 10 outer balls and 5 circles, gap is 2 and step is 2, so the radii 10, 8, 6,
// 4, 2 get 10, 8, 6, 4, 2 balls. The step is rounded to a whole ball: 3 circles give a step of 3
// and rings of 10, 7 and 4.
void ObjectSpawnerEditorTool::CreateDiscPattern() {
    std::vector<engine::Transform*> rings;
    if (numberOfCircles > 0) {
        const float gap = radiusDisc / static_cast<float>(numberOfCircles);
        const int step =
            math::RoundToInt(gap / radiusDisc * static_cast<float>(numberOfBallsOfOuterCircle));
        for (int i = 0; i < numberOfCircles; ++i) {
            rings.push_back(CreateCirclePattern(numberOfBallsOfOuterCircle - i * step,
                                                radiusDisc - gap * static_cast<float>(i),
                                                arcAngleDisc));
        }
    }
    engine::Transform& disc = SpawnParent("Disc");
    // Each ring starts as a direct child of the tool. Moving the rings under one disc holder lets
    // RemoveLastPattern, which looks only at direct children, take the whole disc away in one
    // call.
    for (engine::Transform* ring : rings) ring->SetParent(&disc, true);
}

// Walks outwards from startRadius, adding growFactor after each point, so point k has the radius
// startRadius + k * growFactor. Angles are in radians and measured from +y, hence sine for x and
// cosine for y. With the default values point 2 has radius 0.7 and angle 0.4, which is about
// (0.27, 0.64).
std::vector<Vec3> ObjectSpawnerEditorTool::GetSpiralPositions() const {
    std::vector<Vec3> points;
    float r = startRadius;
    float theta = 0.0f;
    for (float k = 0.0f; k < numberOfBallsSpiral; k += 1.0f) {
        // Here delta is a distance: a chord of length delta on a circle of radius r spans 2 *
        // asin(delta / 2r), so the angle steps shrink as the radius grows. With r = 0.5 and delta
        // = 0.2 the step is about 0.40 radians. It is added before the point is placed, so the
        // first point already stands one step away from +y.
        if (constantDistanceBetweenNodes) {
            // Beyond a chord of the whole diameter the step is half a turn, not NaN.
            theta += 2.0f * std::asin(math::Clamp(delta / (2.0f * r), -1.0f, 1.0f));
        } else {
            // In this mode delta is the angle between neighbours, so the gaps widen as the radius
            // grows.
            theta = k * delta;
        }
        points.emplace_back(r * std::sin(theta), r * std::cos(theta), 0.0f);
        r += growFactor;
    }
    return points;
}

void ObjectSpawnerEditorTool::CreateSpiralPattern() {
    engine::Transform& parent = SpawnParent("Spiral");
    const std::vector<Vec3> points = GetSpiralPositions();
    for (size_t i = 0; i < points.size(); ++i)
        if (auto* ball = SpawnBall(points[i], parent)) ball->name = "Point_" + std::to_string(i);
}

// Searches the tool's children from the back and removes the first holder it meets, together with
// its balls. The name is the only test, so a child made by hand whose name ends in " Pattern"
// counts as well. Does nothing in a running game or when no name matches.
void ObjectSpawnerEditorTool::RemoveLastPattern() {
    if (engine::Application::isPlaying()) return;
    const auto& children = transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const std::string& n = (*it)->sceneObject().name;
        // The suffix is 8 characters long, and the strict comparison demands at least one
        // character before it. For "Line Pattern", 12 characters long, the match starts at index
        // 4.
        if (n.size() > 8 && n.compare(n.size() - 8, 8, " Pattern") == 0) {
            engine().DestroyImmediate((*it)->sceneObject());
            // Leaves at once: one call removes one pattern, and the loop must not go on over a
            // child list that has just changed.
            return;
        }
    }
}

// Recomputes all six flags from builderPattern, so one is set and the others are cleared whatever
// they held before.
void ObjectSpawnerEditorTool::OnValidate() {
    _isCircle = builderPattern == Pattern::Circle;
    _isCube = builderPattern == Pattern::Cube;
    _isDisc = builderPattern == Pattern::Disc;
    _isLine = builderPattern == Pattern::Line;
    _isSpiral = builderPattern == Pattern::Spiral;
    _isSquare = builderPattern == Pattern::Square;
}

void ObjectSpawnerEditorTool::Reflect(engine::Reflector<ObjectSpawnerEditorTool>& r) {
    using C = ObjectSpawnerEditorTool;
    r.Field("space", &C::space);
    r.Field("builderPattern", &C::builderPattern);
    r.Field("patternCenter", &C::patternCenter);
    r.Field("spawnScale", &C::spawnScale);
    r.Field("ballTemplate", &C::ballTemplate);
    r.Field("showGizmos", &C::showGizmos);
    r.Field("numberOfBallsLine", &C::numberOfBallsLine);
    r.Field("lineDirection", &C::lineDirection);
    r.Field("lineDistance", &C::lineDistance);
    r.Field("numberOfBallsCircle", &C::numberOfBallsCircle);
    r.Field("radiusCircle", &C::radiusCircle);
    r.Field("arcAngleCircle", &C::arcAngleCircle);
    r.Field("numberOfBallsOfOuterCircle", &C::numberOfBallsOfOuterCircle);
    r.Field("radiusDisc", &C::radiusDisc);
    r.Field("arcAngleDisc", &C::arcAngleDisc);
    r.Field("numberOfCircles", &C::numberOfCircles);
    r.Field("widthSquare", &C::widthSquare);
    r.Field("heightSquare", &C::heightSquare);
    r.Field("numberOfWidthBallSquare", &C::numberOfWidthBallSquare);
    r.Field("numberOfHeightBallSquare", &C::numberOfHeightBallSquare);
    r.Field("numberOfBallsSpiral", &C::numberOfBallsSpiral);
    r.Field("startRadius", &C::startRadius);
    r.Field("growFactor", &C::growFactor);
    r.Field("delta", &C::delta);
    r.Field("constantDistanceBetweenNodes", &C::constantDistanceBetweenNodes);
    r.Field("widthCube", &C::widthCube);
    r.Field("heightCube", &C::heightCube);
    r.Field("depthCube", &C::depthCube);
    r.Field("numberOfWidthBallCube", &C::numberOfWidthBallCube);
    r.Field("numberOfHeightBallCube", &C::numberOfHeightBallCube);
    r.Field("numberOfDepthBallCube", &C::numberOfDepthBallCube);
    r.Method("CreatePattern", &C::CreatePattern);
    r.Method("RemoveLastPattern", &C::RemoveLastPattern);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::ObjectSpawnerEditorTool)
