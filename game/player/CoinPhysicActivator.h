#pragma once
// A zone that blows flying coins off the track, along its forward direction.
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
}

class CoinPhysicActivator : public engine::Component {
public:
    static void Reflect(engine::Reflector<CoinPhysicActivator>& r);

    float forceAmount = 100.0f;

    void OnTriggerEnter(engine::Collider& other) override;
};
