/*
 * Registers a component type that has no fields to reflect.
 */
#include "game/tools/Chronometer.h"

#include "engine/data/Reflect.h"

void Chronometer::Reflect(engine::Reflector<Chronometer>& r) {
    (void)r;
}

ENGINE_REFLECT(Chronometer)
