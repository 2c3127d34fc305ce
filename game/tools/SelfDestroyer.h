#pragma once
// A target for designer-bound callbacks: removes its own object.
#include "engine/data/Reflect.h"

class SelfDestroyer : public engine::Component {
public:
    static void Reflect(engine::Reflector<SelfDestroyer>& r);
    void DestroySelf();
};
