#include "game/tools/SelfDestroyer.h"

#include "engine/core/Engine.h"

void SelfDestroyer::DestroySelf() {
    engine().Destroy(sceneObject());
}

void SelfDestroyer::Reflect(engine::Reflector<SelfDestroyer>& r) {
    r.Method("DestroySelf", &SelfDestroyer::DestroySelf);
}

ENGINE_REFLECT(SelfDestroyer)
