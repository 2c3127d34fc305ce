#pragma once
// Copies of templates and of live objects in the current engine. New components are constructed
// (run-time state starts from construction defaults) and their reflected fields set from the
// template or copied from the original; references inside the copied hierarchy point to the
// copies, references outside it stay. OnCreate and OnEnable run once the whole copy is built and
// wired, Start on its first frame. A copy that cannot be built is logged as errors and leaves no
// object behind (null is returned).
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Context.h"
#include "engine/data/Template.h"

namespace engine {

// Under parent (local placement from the template), or at a world position and rotation.
SceneObject* Instantiate(const Template& t, Transform* parent = nullptr);
SceneObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
// The original's current field values, active flags and local placement are copied.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);

// The copy's counterpart of the component original (the whole object is copied).
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& original,
                                                        Transform* parent = nullptr) {
    SceneObject* copy = Instantiate(original.sceneObject(), parent);
    return copy == nullptr ? nullptr : copy->GetComponent<T>();
}
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& original, const Vec3& position,
                                                        const Quat& rotation,
                                                        Transform* parent = nullptr) {
    SceneObject* copy = Instantiate(original.sceneObject(), position, rotation, parent);
    return copy == nullptr ? nullptr : copy->GetComponent<T>();
}

// As Instantiate(template), reporting the problems in errors instead of the log.
SceneObject* TryInstantiate(const Template& t, Transform* parent, std::vector<DataError>& errors);

}  // namespace engine
