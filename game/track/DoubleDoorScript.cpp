/*
 * Registers a marker component that has no fields to reflect.
 */
#include "game/track/DoubleDoorScript.h"

#include "engine/data/Reflect.h"

void DoubleDoorScript::Reflect(engine::Reflector<DoubleDoorScript>& r) {
    (void)r;
}

ENGINE_REFLECT(DoubleDoorScript)
