#pragma once
// A bill lying in the idle area: the character (tag "Player") walking over its trigger picks it
// up onto its money stack and adds one to the level money. A pooled bill lies ready again on
// every spawn.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace engine {
class Collider;
}

namespace ActionIdleMovement {

class CollectableMoney : public engine::Component {
public:
    static void Reflect(engine::Reflector<CollectableMoney>& r);

    bool _isCollected = false;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnSpawn() override;
};

}  // namespace ActionIdleMovement
