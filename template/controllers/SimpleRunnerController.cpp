/*
 * Moves a character by two routes: a tick that steps it forward and turns it, and finger input
 * that shifts it sideways and adds yaw. Both pass through CanRun, so nothing moves until the game
 * has started or while the player is in its end-game run. The update method decides whether
 * results go to the transform or to the rigidbody. OnCreate stores the starting pose that
 * direction and yaw are built on, and Start then fills in speed, limits and references.
 */
#include "template/controllers/SimpleRunnerController.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Rigidbody.h"
#include "template/controllers/GameController.h"
#include "template/controllers/PlayerCharacter.h"
#include "template/data/RemoteParameters.h"

namespace TamselTemplate::Controllers {

using engine::Vec3;

float SimpleRunnerController::sensitivity() const {
    // Without a tuning record the fallback equals the record's own default, 0.8.
    auto params = Data::RemoteParameters::Instance();
    return params ? params->sensitivity : 0.8f;
}

float SimpleRunnerController::movementSpeed() const {
    auto params = Data::RemoteParameters::Instance();
    return params ? params->playerMoveSpeedv2 : 7.0f;
}

Vec3 SimpleRunnerController::Forward() const {
    // The stored forward is used rather than the current one, so yawing the character does not
    // bend its path.
    return movementSpace == engine::Space::Self ? initialForward_ : engine::math::kForward;
}

Vec3 SimpleRunnerController::Right() const {
    // Up crossed with forward gives right: +y with +z gives +x.
    return movementSpace == engine::Space::Self ? engine::math::Cross(engine::math::kUp, Forward())
                                                : engine::math::kRight;
}

float SimpleRunnerController::deltaTime() const {
    return updateMethod == UpdateMethods::Transform ? engine().time.deltaTime
                                                    : engine().time.fixedDeltaTime;
}

void SimpleRunnerController::OnCreate() {
    initialForward_ = transform().forward();
    initialRotation_ = transform().rotation();
}

// Overwrites the limits, so constraints set before Start are lost. The update method must be
// chosen by now too, since the rigidbody is fetched only for Physic and the steps skip a null one.
void SimpleRunnerController::Start() {
    cachedMoveSpeed = movementSpeed();
    if (updateMethod == UpdateMethods::Physic) rigidbody_ = GetComponent<engine::Rigidbody>();
    gameController_ = GameController::Request();
    rightLimit_ = 0.5f * movementRange;
    leftLimit_ = -0.5f * movementRange;
    // PlayerCharacter is not a component type, so each component is tested by a cast and the first
    // match wins. The component reference is kept beside the interface pointer, and CanRun tests
    // it before using the pointer.
    for (const auto& c : sceneObject().components()) {
        if (auto* p = dynamic_cast<PlayerCharacter*>(c.get())) {
            playerComponent_ = c.get();
            player_ = p;
            break;
        }
    }
}

// A missing game controller blocks the run, while a missing player does not.
bool SimpleRunnerController::CanRun() const {
    if (!gameController_ || !gameController_->IsGameStarted) return false;
    return !(playerComponent_ && player_->IsInEndGame());
}

// The transform method moves in the frame tick, the physics method in the physics step only, and
// neither before gameplay starts: a runner is never stepped twice in one frame.
void SimpleRunnerController::Update() {
    if (updateMethod != UpdateMethods::Transform || !CanRun()) return;
    ForwardStep();
    RotationStep();
}

void SimpleRunnerController::FixedUpdate() {
    if (updateMethod != UpdateMethods::Physic || !CanRun()) return;
    ForwardStep();
    RotationStep();
}

void SimpleRunnerController::ForwardStep() {
    // Pausing skips only this step; the yaw still settles. At speed 7, a tick of 0.02 seconds
    // moves 0.14 units.
    if (paused_) return;
    const Vec3 next = transform().position() + Forward() * cachedMoveSpeed * deltaTime();
    if (updateMethod == UpdateMethods::Transform) {
        transform().SetPosition(next);
    } else if (rigidbody_) {
        rigidbody_->MovePosition(next);
    }
}

void SimpleRunnerController::RotationStep() {
    if (!IsTransformRotation()) return;
    const engine::Quat target =
        initialRotation_ * engine::math::AngleAxis(currentRotationAngle_, engine::math::kUp);
    if (updateMethod == UpdateMethods::Transform) {
        transform().SetRotation(target);
    } else if (rigidbody_) {
        rigidbody_->MoveRotation(target);
    }
    // Decays after the rotation was applied, so yaw added by input is shown once at its full value
    // before it shrinks.
    currentRotationAngle_ =
        engine::math::MoveTowards(currentRotationAngle_, 0.0f, deltaTime() * rotationDeceleration);
}

void SimpleRunnerController::FingerUpdate(float deltaX) {
    if (!CanRun()) return;
    // Limits a sudden jump of the finger before it becomes distance; the sign is kept, so -250
    // with a maximum of 100 counts as -100.
    if (clampMaxInput && std::abs(deltaX) > maxInputDistance) {
        deltaX = engine::math::Sign(deltaX) * maxInputDistance;
    }
    const Vec3 position = transform().position();
    const Vec3 right = Right();
    // A drag of 50 pixels at sensitivity 0.8 and a frame of 0.02 seconds moves 0.8 units.
    Vec3 aim = position + right * (deltaX * sensitivity() * engine().time.deltaTime);
    float next = engine::math::Dot(right, aim);
    const float old = engine::math::Dot(right, position);
    const float half = movementRange * 0.5f;
    // The band is measured along Right() from the world origin. With a range of 2, moving from 0.5
    // to 1.3 stops at 1; only the sideways part is replaced, so height and forward progress stay.
    if (next > half || next < -half) {
        next = engine::math::Sign(next) * half;
        aim = position - old * right + next * right;
    }
    MoveToPosition(aim);
    // Uses the move left after the band limit, so pushing outward at the edge adds no yaw.
    currentRotationAngle_ = engine::math::Clamp(
        currentRotationAngle_ + (next - old) * rotationSensitivity * deltaTime(), -maxRotationAngle,
        maxRotationAngle);
}

void SimpleRunnerController::MoveToPosition(const Vec3& aimPos) {
    if (updateMethod == UpdateMethods::Transform) {
        Vec3 p = aimPos;
        // A second limit after the band in FingerUpdate: in world space, constraints can narrow
        // the reach of a drag but not widen it beyond movementRange.
        p.x = engine::math::Clamp(p.x, leftLimit_, rightLimit_);
        transform().SetPosition(p);
    } else if (rigidbody_) {
        rigidbody_->MovePosition(aimPos);
    }
}

void SimpleRunnerController::SetMovementConstraints(float minMove, float maxMove) {
    // The character is not moved here; the new bounds apply at the next MoveToPosition.
    leftLimit_ = minMove;
    rightLimit_ = maxMove;
}

void SimpleRunnerController::ResetMovementConstraints() {
    // Reads the range again, so a movementRange changed after Start reaches the limits here.
    leftLimit_ = -movementRange * 0.5f;
    rightLimit_ = movementRange * 0.5f;
}

void SimpleRunnerController::ChangeRotation(float delta) {
    currentRotationAngle_ =
        engine::math::Clamp(currentRotationAngle_ + delta, -maxRotationAngle, maxRotationAngle);
}

void SimpleRunnerController::IncreaseMoveSpeed(float amountToAdd) {
    if (cachedMoveSpeed <= minMoveSpeed) {
        cachedMoveSpeed = minMoveSpeed;
        return;
    }
    // A negative amount slows the run: 3 with -4 added gives 2 at the default floor, not -1.
    cachedMoveSpeed = std::max(minMoveSpeed, cachedMoveSpeed + amountToAdd);
}

void SimpleRunnerController::ResetMoveSpeed() {
    // A speed changed in the tuning record after Start takes effect here, since the steps use the
    // cached value.
    cachedMoveSpeed = movementSpeed();
}

void SimpleRunnerController::Reflect(engine::Reflector<SimpleRunnerController>& r) {
    using C = SimpleRunnerController;
    // The range is halved into a lower and an upper bound, which a negative value would swap.
    r.Field("movementRange", &C::movementRange, engine::NonNegative);
    r.Field("movementSpace", &C::movementSpace);
    r.Field("updateMethod", &C::updateMethod);
    r.Field("rotationMethod", &C::rotationMethod);
    r.Field("clampMaxInput", &C::clampMaxInput);
    r.Field("maxInputDistance", &C::maxInputDistance, engine::NonNegative);
    r.Field("maxRotationAngle", &C::maxRotationAngle, engine::NonNegative);
    r.Field("rotationSensitivity", &C::rotationSensitivity);
    r.Field("rotationDeceleration", &C::rotationDeceleration, engine::NonNegative);
    r.Field("minMoveSpeed", &C::minMoveSpeed, engine::NonNegative);
    r.Method("FingerUpdate", &C::FingerUpdate);
    r.Method("MoveToPosition", &C::MoveToPosition);
    r.Method("ResetMovementConstraints", &C::ResetMovementConstraints);
    r.Method("ChangeRotation", &C::ChangeRotation);
    r.Method("IncreaseMoveSpeed", &C::IncreaseMoveSpeed);
    r.Method("ResetMoveSpeed", &C::ResetMoveSpeed);
    r.Method("Pause", &C::Pause);
    r.Method("Continue", &C::Continue);
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::SimpleRunnerController)
