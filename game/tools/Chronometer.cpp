#include "game/tools/Chronometer.h"

void Chronometer::Reflect(engine::Reflector<Chronometer>& r) {
    (void)r;
}

ENGINE_REFLECT(Chronometer)
