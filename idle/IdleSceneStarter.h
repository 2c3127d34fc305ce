#pragma once
// The idle scene has no level manager: this announces the scene as the level once every
// component has had its first frame, so that the game controller (with autoStart) starts the
// game and the money stack starts empty, as a level load would.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace ActionIdleMovement {

class IdleSceneStarter : public engine::Component {
public:
    static void Reflect(engine::Reflector<IdleSceneStarter>& r);
    void Start() override;

private:
    engine::Routine Announce();
};

}  // namespace ActionIdleMovement
