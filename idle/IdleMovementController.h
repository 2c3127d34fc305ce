#pragma once
// Walks and turns the idle area's character from the joystick while the game runs: screen x maps
// to world x and screen y to world z, at movementSpeed world units a second per pixel of the
// knob's offset, turning towards the walking direction at rotationSpeed degrees a second.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Controllers {
class GameController;
}

namespace ActionIdleMovement {

class JoystickController;

class IdleMovementController : public engine::Component {
public:
    static void Reflect(engine::Reflector<IdleMovementController>& r);

    engine::Ref<TamselTemplate::Controllers::GameController> _gameController;
    engine::Ref<JoystickController> _joystickController;
    // Speed of the player turning with the input. Default value is 1000.
    float rotationSpeed = 1000.0f;
    // Movement speed of the player. Default value is 2.
    float movementSpeed = 2.0f;

    // Listens to the joystick; however often the game starts, one subscription stays.
    void GameStarted();
    void Move(engine::Vec2 movement);

    void Start() override;
};

}  // namespace ActionIdleMovement
