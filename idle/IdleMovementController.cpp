/*
 * Walks and turns the idle character from joystick input. Start listens for the game's start,
 * GameStarted then attaches Move to the joystick's updates, and Move applies each one while the
 * game is on. With no GameController at Start, or no joystick at the game's start, nothing is
 * attached.
 */
#include "idle/IdleMovementController.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "idle/JoystickController.h"
#include "template/controllers/GameController.h"

namespace ActionIdleMovement {

using TamselTemplate::Controllers::GameController;

void IdleMovementController::Start() {
    _gameController = GameController::Request();
    if (_gameController) {
        _gameController->OnGameStarted.Subscribe(this, &IdleMovementController::GameStarted);
    }
}

void IdleMovementController::GameStarted() {
    // Each start would add one more Move: the character would walk as many times as the game
    // has started. The earlier subscription goes first, from a joystick since replaced too.
    if (_joystickController) {
        _joystickController->OnJoystickUpdate.Unsubscribe(this, &IdleMovementController::Move);
    }
    _joystickController = JoystickController::Request();
    if (!_joystickController) return;
    _joystickController->OnJoystickUpdate.Unsubscribe(this, &IdleMovementController::Move);
    _joystickController->OnJoystickUpdate.Subscribe(this, &IdleMovementController::Move);
}

void IdleMovementController::Move(engine::Vec2 movement) {
    // Move stays subscribed when the game stops, so the flag is tested on each call.
    if (!_gameController || !_gameController->IsGameStarted) return;
    const float dt = engine().time.deltaTime;
    engine::Transform& t = transform();
    // The stick's y becomes world z: (0, 1) at a speed of 4 and a dt of 0.02 moves 0.08 along z.
    t.SetPosition(t.position() + engine::Vec3(movement.x * dt * movementSpeed, 0.0f,
                                              movement.y * dt * movementSpeed));
    const engine::Quat target = engine::math::LookRotation({movement.x, 0.0f, movement.y});
    // The turn is capped per call, so the character swings round while its position already
    // follows the stick.
    t.SetRotation(engine::math::RotateTowards(t.rotation(), target, rotationSpeed * dt));
}

void IdleMovementController::Reflect(engine::Reflector<IdleMovementController>& r) {
    using C = IdleMovementController;
    r.Field("rotationSpeed", &C::rotationSpeed);
    r.Field("movementSpeed", &C::movementSpeed);
}

}  // namespace ActionIdleMovement

ENGINE_REFLECT(ActionIdleMovement::IdleMovementController)
