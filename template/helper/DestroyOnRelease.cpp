/*
 * Checks the build kind in OnCreate and destroys the object outside debug builds; there are no
 * settings to reflect.
 */
#include "template/helper/DestroyOnRelease.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

void DestroyOnRelease::OnCreate() {
    if (!engine::Application::isDebugBuild()) engine().Destroy(sceneObject());
}

void DestroyOnRelease::Reflect(engine::Reflector<DestroyOnRelease>& r) {
    (void)r;
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::DestroyOnRelease)
