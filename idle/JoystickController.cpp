/*
 * Turns touch events into a two-dimensional offset that listeners can act on. Start hooks the
 * three finger handlers to the shared TouchInput events and OnDestroy takes them off again.
 * FingerDown fixes the base position, FingerUpdate measures against that base, then stores and
 * announces joystickVector, and FingerUp hides the graphics and clears it. Magnitude and Direction
 * read the stored vector, so between touches they give zero.
 */
#include "idle/JoystickController.h"

#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/input/TouchInput.h"

namespace ActionIdleMovement {

namespace {
engine::Vec3 ScreenPoint(const engine::Finger& finger) {
    return {finger.screenPosition.x, finger.screenPosition.y, 0.0f};
}
}  // namespace

float JoystickController::Magnitude() const {
    return glm::length(joystickVector);
}

engine::Vec3 JoystickController::Direction() const {
    const float length = Magnitude();
    // A resting knob has no direction; returning zero here also keeps the lines below from
    // dividing by zero.
    if (length <= 1e-5f) return engine::Vec3(0.0f);
    return {joystickVector.x / length, joystickVector.y / length, 0.0f};
}

// Both references are tested because Start calls this even when CheckData has a missing graphic to
// report.
void JoystickController::ShowJoystick(bool activate) {
    if (knob) knob->sceneObject().SetActive(activate);
    if (center) center->sceneObject().SetActive(activate);
}

void JoystickController::FingerDown(const engine::Finger& finger) {
    center->transform().SetPosition(ScreenPoint(finger));
    knob->transform().SetPosition(ScreenPoint(finger));
    ShowJoystick(true);
    OnJoystickStart.Invoke();
}

void JoystickController::FingerUpdate(const engine::Finger& finger) {
    const engine::Vec3 middle = center->transform().position();
    engine::Vec3 offset = ScreenPoint(finger) - middle;
    // The limit scales with the base: with maximumRange 1 and a base 200 wide, an offset of (300,
    // 400), length 500, is cut to (120, 160), length 200.
    const float range = maximumRange * center->sizeDelta().x;
    // On the rim exactly the offset is left as it is.
    if (engine::math::SqrMagnitude(offset) > range * range) {
        offset = offset / engine::math::Magnitude(offset) * range;
    }
    knob->transform().SetPosition(middle + offset);
    const engine::Vec3 k = knob->transform().position();
    const engine::Vec3 c = center->transform().position();
    joystickVector = {k.x - c.x, k.y - c.y};
    OnJoystickUpdate.Invoke(joystickVector);
}

void JoystickController::FingerUp(const engine::Finger&) {
    ShowJoystick(false);
    // Listeners of OnJoystickEnd still read the last offset, as it is zeroed after they ran; no
    // OnJoystickUpdate with zero follows, so they must stop on this event.
    OnJoystickEnd.Invoke();
    joystickVector = engine::Vec2(0.0f);
}

void JoystickController::Start() {
    engine::LogDataProblems(*this);
    engine::TouchInput::OnFingerDown().Subscribe(this, &JoystickController::FingerDown);
    engine::TouchInput::OnFingerUpdate().Subscribe(this, &JoystickController::FingerUpdate);
    engine::TouchInput::OnFingerUp().Subscribe(this, &JoystickController::FingerUp);
    ShowJoystick(false);
}

void JoystickController::OnDestroy() {
    engine::TouchInput::OnFingerDown().Unsubscribe(this, &JoystickController::FingerDown);
    engine::TouchInput::OnFingerUpdate().Unsubscribe(this, &JoystickController::FingerUpdate);
    engine::TouchInput::OnFingerUp().Unsubscribe(this, &JoystickController::FingerUp);
}

void JoystickController::CheckData(std::vector<std::string>& problems) const {
    if (!center) problems.push_back("'center' is not set");
    if (!knob) problems.push_back("'knob' is not set");
}

void JoystickController::Reflect(engine::Reflector<JoystickController>& r) {
    using C = JoystickController;
    r.Field("maximumRange", &C::maximumRange);
    r.Field("center", &C::center);
    r.Field("knob", &C::knob);
    r.Method("ShowJoystick", &C::ShowJoystick);
}

}  // namespace ActionIdleMovement

ENGINE_REFLECT(ActionIdleMovement::JoystickController)
