#pragma once
// One lane piece of a road divider: a table or the player entering it tells the divider above it.
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
}

class RoadCollider : public engine::Component {
public:
    static void Reflect(engine::Reflector<RoadCollider>& r);

    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool _warned = false;
};
