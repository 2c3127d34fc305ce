/*
 * Gathers stateless helpers for searching children, materials, random values and ranges, which
 * need no instance. The random ones draw from the current engine's generator, so each call
 * advances that shared sequence. Request alone deals with an instance, found through a singleton
 * slot of the engine.
 */
#include "template/helper/Utils.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace TamselTemplate::Helper {

Utils& Utils::Request() {
    // The slot number is drawn once per process, but the component is looked up in the current
    // engine, so each engine gets its own.
    static const size_t slot = engine::Engine::NewSingletonSlot();
    engine::Engine& e = engine::Engine::Current();
    if (auto* held = static_cast<Utils*>(e.SingletonAt(slot))) return *held;
    Utils& u = e.CreateObject("tamsel_miscellaneous").AddComponent<Utils>();
    e.SetSingleton(slot, &u);
    return u;
}

engine::SceneObject* Utils::FindObjectInChildWithTag(const engine::Transform& parent,
                                                     std::string_view tag) {
    for (engine::Transform* child : parent.children()) {
        // The child itself is tested before its descendants, and its whole subtree before the next
        // sibling.
        if (child->sceneObject().CompareTag(tag)) return &child->sceneObject();
        if (child->childCount() > 0) {
            if (engine::SceneObject* found = FindObjectInChildWithTag(*child, tag)) return found;
        }
    }
    return nullptr;
}

void Utils::ChangeMaterialToOpaque(engine::Material& mat) {
    mat.SetInt("_SrcBlend", 1);
    mat.SetInt("_DstBlend", 0);
    mat.SetInt("_ZWrite", 1);
    // All three alpha keywords go off, so the outcome does not depend on which of them the
    // material had on.
    mat.DisableKeyword("_ALPHATEST_ON");
    mat.DisableKeyword("_ALPHABLEND_ON");
    mat.DisableKeyword("_ALPHAPREMULTIPLY_ON");
    mat.renderQueue = -1;
}

engine::SceneObject& Utils::TestPosition(const engine::Vec3& position) {
    engine::Engine& e = engine::Engine::Current();
    engine::SceneObject& cube = e.CreateObject("TestObject");
    cube.transform().SetPosition(position);
    cube.AddComponent<engine::MeshRenderer>().mesh = engine::PrimitiveType::Cube;
    cube.AddComponent<engine::BoxCollider>();
    return cube;
}

engine::Vec3 Utils::RandomPointInBounds(const engine::Bounds& bounds) {
    engine::Random& r = engine::Engine::Current().random;
    const engine::Vec3 lo = bounds.min(), hi = bounds.max();
    // One draw per axis, so the point can land anywhere in the box, not just on its diagonal.
    const float x = r.Range(lo.x, hi.x);
    const float y = r.Range(lo.y, hi.y);
    const float z = r.Range(lo.z, hi.z);
    return {x, y, z};
}

engine::Color Utils::RandomColor() {
    engine::Random& r = engine::Engine::Current().random;
    const float red = r.Value();
    const float green = r.Value();
    const float blue = r.Value();
    return {red, green, blue, 1.0f};
}

float Utils::ClampAngle(float angle, float min, float max) {
    // One turn at most is taken off: 400 becomes 40, but 800 becomes 440 and then ends at max if
    // that is lower.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return engine::math::Clamp(angle, min, max);
}

float Utils::Remap(float value, float from1, float to1, float from2, float to2) {
    // Not clamped: from 0..10 to 100..200, 5 gives 150 and 15 gives 250. from1 and to1 must
    // differ, as their difference is the divisor.
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

engine::Vec3 Utils::GetRandomVector3Between(const engine::Vec3& min, const engine::Vec3& max) {
    const float t = engine::Engine::Current().random.Value();
    return min + (max - min) * t;
}

engine::Vec3 Utils::GetRandomVector3Between(const engine::Vec3& min, const engine::Vec3& max,
                                            float minPadding, float maxPadding) {
    // Paddings are fractions of the full segment, not distances: from 0 to 10 with 0.1 and 0.2,
    // the point is drawn between 1 and 8.
    const engine::Vec3 from = min + (max - min) * minPadding;
    const engine::Vec3 to = max + (min - max) * maxPadding;
    return GetRandomVector3Between(from, to);
}

void Utils::Reflect(engine::Reflector<Utils>& r) {
    (void)r;
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::Utils)
