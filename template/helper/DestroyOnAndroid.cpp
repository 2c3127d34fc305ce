/*
 * Checks the platform name once, in Start, and asks the engine to destroy the object on a match;
 * it has no settings to reflect.
 */
#include "template/helper/DestroyOnAndroid.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

void DestroyOnAndroid::Start() {
    if (engine::Application::platform() == "Android") engine().Destroy(sceneObject());
}

void DestroyOnAndroid::Reflect(engine::Reflector<DestroyOnAndroid>& r) {
    (void)r;
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::DestroyOnAndroid)
