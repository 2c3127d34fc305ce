#pragma once
// Runs the player character forward at a constant speed while gameplay runs and moves it sideways
// by the horizontal drag of a finger, inside a lateral band; optionally yaws it towards its
// sideways motion. The player controller beside it forwards the finger, pauses and constrains it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/SpaceEnum.h"

namespace engine {
template <class T>
class Reflector;
class Rigidbody;
}  // namespace engine

namespace TamselTemplate::Controllers {

class GameController;
class PlayerCharacter;

enum class UpdateMethods { Transform = 0, Physic = 1 };
ENGINE_ENUM(UpdateMethods, Transform, Physic)
enum class RotationMethods { Disabled = 0, Rotate = 1 };
ENGINE_ENUM(RotationMethods, Disabled, Rotate)

class SimpleRunnerController : public engine::Component {
public:
    static void Reflect(engine::Reflector<SimpleRunnerController>& r);

    float movementRange = 2.0f;
    engine::Space movementSpace = engine::Space::World;
    UpdateMethods updateMethod = UpdateMethods::Transform;
    RotationMethods rotationMethod = RotationMethods::Disabled;
    bool clampMaxInput = false;
    // Maximum input accepted per update, in pixels.
    float maxInputDistance = 100.0f;
    float maxRotationAngle = 70.0f;
    float rotationSensitivity = 1.0f;
    // Degrees per second back towards straight.
    float rotationDeceleration = 1.0f;
    float minMoveSpeed = 2.0f;

    // The current forward speed, units per second.
    float cachedMoveSpeed = 0.0f;

    // The tuning record's values, read at each use.
    float sensitivity() const;
    float movementSpeed() const;
    bool IsTransformRotation() const { return rotationMethod == RotationMethods::Rotate; }
    engine::Vec3 Forward() const;
    engine::Vec3 Right() const;
    // The tick length of the update method: the frame's for Transform, the physics step's else.
    float deltaTime() const;

    float currentRotationAngle() const { return currentRotationAngle_; }
    float leftLimit() const { return leftLimit_; }
    float rightLimit() const { return rightLimit_; }
    bool paused() const { return paused_; }

    // One sideways input step of deltaX pixels (the finger's horizontal move since last frame).
    void FingerUpdate(float deltaX);
    // Transform method: world x clamped to the limits; physics method: the body moves, unclamped.
    void MoveToPosition(const engine::Vec3& aimPos);
    // World x bounds of the character.
    void SetMovementConstraints(float minMove, float maxMove);
    void ResetMovementConstraints();
    void ChangeRotation(float delta);
    // Never below minMoveSpeed; once at the floor it stays there until ResetMoveSpeed.
    void IncreaseMoveSpeed(float amountToAdd);
    void ResetMoveSpeed();
    // Stop and resume the forward motion; sideways input works while paused.
    void Pause() { paused_ = true; }
    void Continue() { paused_ = false; }

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    bool CanRun() const;
    void ForwardStep();
    void RotationStep();

    float currentRotationAngle_ = 0.0f;
    float rightLimit_ = 1.0f;
    float leftLimit_ = -1.0f;
    bool paused_ = false;
    engine::Vec3 initialForward_{0, 0, 1};
    engine::Quat initialRotation_{1, 0, 0, 0};
    engine::Ref<GameController> gameController_;
    engine::Ref<engine::Component> playerComponent_;
    PlayerCharacter* player_ = nullptr;
    engine::Ref<engine::Rigidbody> rigidbody_;
};

}  // namespace TamselTemplate::Controllers
