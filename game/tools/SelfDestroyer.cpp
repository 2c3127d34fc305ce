/*
 * Exposes a method to reflection that destroys the whole object this component sits on.
 */
#include "game/tools/SelfDestroyer.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

void SelfDestroyer::DestroySelf() {
    engine().Destroy(sceneObject());
}

void SelfDestroyer::Reflect(engine::Reflector<SelfDestroyer>& r) {
    r.Method("DestroySelf", &SelfDestroyer::DestroySelf);
}

ENGINE_REFLECT(SelfDestroyer)
