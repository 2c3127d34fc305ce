#pragma once
// Marks a knock-off obstacle: a stacked table that touches a collider tagged "Obstacle" below this
// component is dissolved by the stack (the constant table passes untouched); the obstacle stays.
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
}

class Obstacle : public engine::Component {
public:
    static void Reflect(engine::Reflector<Obstacle>& r);

    // A table hit it: a heavy knock.
    void GetDestroyed();
};
