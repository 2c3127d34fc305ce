#pragma once
// An empty marker component kept for scenes that carry it.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

class Chronometer : public engine::Component {
public:
    static void Reflect(engine::Reflector<Chronometer>& r);
};
