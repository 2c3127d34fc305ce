#pragma once
// The toolkit's small static helpers, and a scene object to hang miscellaneous work on.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/ReflectFwd.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class Material;
}

namespace TamselTemplate::Helper {

class Utils : public engine::Component {
public:
    static void Reflect(engine::Reflector<Utils>& r);

    // The one Utils of the current engine, made on a new object "tamsel_miscellaneous" when none.
    static Utils& Request();
    // Depth first below parent (not parent itself): the first object tagged tag, or null.
    static engine::SceneObject* FindObjectInChildWithTag(const engine::Transform& parent,
                                                         std::string_view tag);
    // Plain overwrite blending with depth writes and the shader's own queue.
    static void ChangeMaterialToOpaque(engine::Material& mat);
    // A cube "TestObject" at position, to see a point in the scene.
    static engine::SceneObject& TestPosition(const engine::Vec3& position);
    // x, y and z each uniform between the bounds' minimum and maximum, drawn in that order.
    static engine::Vec3 RandomPointInBounds(const engine::Bounds& bounds);
    static engine::Color RandomColor();
    // Wrapped once by a turn either way from beyond ±360, then clamped.
    static float ClampAngle(float angle, float min, float max);
    static float Remap(float value, float from1, float to1, float from2, float to2);
    // A point of the segment from min to max (one fraction for all axes).
    static engine::Vec3 GetRandomVector3Between(const engine::Vec3& min, const engine::Vec3& max);
    // The same on the segment cut short by minPadding at min's end and maxPadding at max's.
    static engine::Vec3 GetRandomVector3Between(const engine::Vec3& min, const engine::Vec3& max,
                                                float minPadding, float maxPadding);
};

}  // namespace TamselTemplate::Helper
