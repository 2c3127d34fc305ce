#pragma once
// Lays out copies of a template in one of six patterns around a pattern centre while a level is
// authored (fanus bake runs CreatePattern); in a running game SpawnBall makes nothing. Each
// pattern sits under a parent "<Name> Pattern", a child of the tool at the centre with the tool's
// rotation; the points lie in that parent's local space:
// - line: numberOfBallsLine points from the centre along lineDirection, evenly spaced over
//   lineDistance (the first at the centre, the last at lineDistance);
// - square: a grid in the local x-y plane centred on the centre, widthSquare along x and
//   heightSquare along y, the outer points on the edges;
// - cube: the same in three dimensions, widthCube along x, heightCube along y, depthCube along z;
// - circle, disc, spiral: in the local x-y plane, starting on +y.
// A point is the template at spawnScale times its own scale.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/Bakeable.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/SpaceEnum.h"
#include "engine/data/Template.h"

namespace TamselTemplate::Helper {

class ObjectSpawnerEditorTool : public engine::Component, public engine::Bakeable {
public:
    enum class Pattern { Line = 0, Square = 1, Circle = 2, Disc = 3, Spiral = 4, Cube = 5 };

    static void Reflect(engine::Reflector<ObjectSpawnerEditorTool>& r);

    engine::Space space = engine::Space::World;
    Pattern builderPattern = Pattern::Line;
    engine::Vec3 patternCenter{0.0f};
    float spawnScale = 1.0f;
    engine::Template ballTemplate;
    bool showGizmos = false;

    // "Shape Parameters"
    int numberOfBallsLine = 10;
    engine::Vec3 lineDirection{1, 0, 0};
    float lineDistance = 10.0f;
    int numberOfBallsCircle = 10;
    float radiusCircle = 10.0f;
    float arcAngleCircle = 360.0f;
    int numberOfBallsOfOuterCircle = 10;
    float radiusDisc = 10.0f;
    float arcAngleDisc = 360.0f;
    int numberOfCircles = 0;
    float widthSquare = 10.0f;
    float heightSquare = 10.0f;
    int numberOfWidthBallSquare = 10;
    int numberOfHeightBallSquare = 10;
    // A float count: the spiral has ceil(numberOfBallsSpiral) points.
    float numberOfBallsSpiral = 10.0f;
    float startRadius = 0.5f;
    float growFactor = 0.1f;
    float delta = 0.2f;
    bool constantDistanceBetweenNodes = false;
    float widthCube = 10.0f;
    float heightCube = 10.0f;
    float depthCube = 10.0f;
    int numberOfWidthBallCube = 10;
    int numberOfHeightBallCube = 10;
    int numberOfDepthBallCube = 10;

    // The pattern builderPattern names.
    void CreatePattern();
    void CreateLinePattern();
    void CreateBoxPatter();
    engine::Transform* CreateCirclePattern(int ballCount, float r, float arc);
    void CreateDiscPattern();
    void CreateSpiralPattern();
    void CreateCubePattern();
    std::vector<engine::Vec3> GetSpiralPositions() const;
    // A new pattern parent "<name> Pattern" (see above).
    engine::Transform& SpawnParent(const std::string& name);
    // One point under parent at localPos; null in a running game or without a template.
    engine::SceneObject* SpawnBall(const engine::Vec3& localPos, engine::Transform& parent);
    // Authoring only: removes the newest pattern parent of the tool.
    void RemoveLastPattern();

    void OnBake() override { CreatePattern(); }
    // Mirrors builderPattern into the flags the authoring view reads.
    void OnValidate() override;

private:
    bool _isCircle = false;
    bool _isCube = false;
    bool _isDisc = false;
    bool _isLine = true;
    bool _isSpiral = false;
    bool _isSquare = false;
};

ENGINE_ENUM(ObjectSpawnerEditorTool::Pattern, Line, Square, Circle, Disc, Spiral, Cube)

}  // namespace TamselTemplate::Helper
