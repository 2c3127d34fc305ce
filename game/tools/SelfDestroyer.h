#pragma once
// A target for designer-bound callbacks: removes its own object.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

class SelfDestroyer : public engine::Component {
public:
    static void Reflect(engine::Reflector<SelfDestroyer>& r);
    void DestroySelf();
};
