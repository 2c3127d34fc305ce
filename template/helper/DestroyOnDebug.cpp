/*
 * Tests two independent conditions once, in Start, and destroys the object if either holds.
 */
#include "template/helper/DestroyOnDebug.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

void DestroyOnDebug::Start() {
    // Each flag guards its own condition, so with both flags false the object stays everywhere.
    if ((destroyOnDebug && engine::Application::isDebugBuild()) ||
        (destroyOnEditor && engine::Application::isEditor()))
        engine().Destroy(sceneObject());
}

void DestroyOnDebug::Reflect(engine::Reflector<DestroyOnDebug>& r) {
    r.Field("destroyOnEditor", &DestroyOnDebug::destroyOnEditor);
    r.Field("destroyOnDebug", &DestroyOnDebug::destroyOnDebug);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::DestroyOnDebug)
