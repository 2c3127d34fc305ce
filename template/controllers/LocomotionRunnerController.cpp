/*
 * Turns finger movement into the animator's horizontal blend and, each frame, writes the speed and
 * keeps heading and position within their optional limits. FingerUpdate sets the blend while a
 * finger is held; Update moves it back once touching_ is false. Start must run before either,
 * because it fetches the animator and stores the forward that headings are measured from.
 */
#include "template/controllers/LocomotionRunnerController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/input/Finger.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Animator.h"

namespace TamselTemplate::Controllers {

namespace math = engine::math;
using engine::Vec3;

void LocomotionRunnerController::Start() {
    engine::TouchInput::OnFingerUpdate().Subscribe(this, &LocomotionRunnerController::FingerUpdate);
    subscribed_ = true;
    _animator = GetComponent<engine::Animator>();
    initialForward_ = transform().forward();
}

void LocomotionRunnerController::OnDestroy() {
    // A component destroyed before its Start never subscribed, so there is nothing to remove.
    if (subscribed_)
        engine::TouchInput::OnFingerUpdate().Unsubscribe(this,
                                                         &LocomotionRunnerController::FingerUpdate);
}

float LocomotionRunnerController::HeadingAngle() const {
    return math::SignedAngle(initialForward_, transform().forward(), math::kUp);
}

engine::Quat LocomotionRunnerController::InitialLook() const {
    return math::LookRotation(initialForward_, math::kUp);
}

void LocomotionRunnerController::WriteHorizontal() {
    if (engine::Animator* a = _animator.Get()) a->SetFloat(horizontalParameter, horizontal_);
}

void LocomotionRunnerController::FingerUpdate(const engine::Finger& finger) {
    // Lifting leaves the blend where it was; Update brings it back over the next frames.
    if (finger.up) {
        touching_ = false;
        return;
    }
    if (finger.down) {
        touching_ = true;
        return;
    }
    const float d = finger.screenPosition.x - finger.startScreenPosition.x;
    // Maps the offset from -c..c onto 0..1. With c = 100, an offset of 50 gives (100 + 50) / 200 =
    // 0.75, and -250 is first held at -100 and gives 0.
    const float c = maxHorizontalInputClamp;
    // A clamp of 0 would divide by zero: any offset is then a full blend.
    const float blend = c > 0.0f ? (c + std::clamp(d, -c, c)) / (2.0f * c)
                                 : (d > 0.0f   ? 1.0f
                                    : d < 0.0f ? 0.0f
                                               : 0.5f);
    horizontal_ = math::Clamp01(blend);
    WriteHorizontal();
}

void LocomotionRunnerController::Update() {
    const float dt = engine().time.deltaTime;
    if (engine::Animator* a = _animator.Get()) a->SetFloat(speedParameter, movementSpeed);
    if (!touching_) {
        if (!straightenToInitialRotation ||
            math::VecEqual(transform().forward(), initialForward_)) {
            // Linear return: from 1.0 at a deceleration of 2 per second, straight is reached after
            // 0.25 seconds.
            horizontal_ = math::MoveTowards(horizontal_, 0.5f, dt * horizontalDeceleration);
            WriteHorizontal();
        } else {
            // Steers against the heading: 30 degrees to the right aims at 0, full left, while 5
            // degrees is under the default start angle of 10 and aims at 0.5.
            const float a = HeadingAngle();
            const float target =
                std::fabs(a) < straightenDecreaseStartAngle ? 0.5f : (a > 0.0f ? 0.0f : 1.0f);
            horizontal_ = math::MoveTowards(horizontal_, target, dt * straightenSpeed);
            WriteHorizontal();
            // Removes the angle left over when the blend is straight, so the next frame takes the
            // plain branch unless the animation has turned the character again.
            if (math::Approximately(horizontal_, 0.5f)) transform().SetRotation(InitialLook());
        }
    }
    if (clampHorizontalAlignment) {
        Vec3 p = transform().position();
        // The range is a full width centred on world x = 0, so 500 allows -250 to 250.
        const float half = movementRange * 0.5f;
        if (p.x > half || p.x < -half) {
            p.x = math::Sign(p.x) * half;
            transform().SetPosition(p);
        }
    }
    if (clampRotation) {
        const float a = HeadingAngle();
        // Runs after the straightening, also during a touch. With a limit of 45, a heading of -60
        // becomes -45.
        if (std::fabs(a) > maxRotation)
            transform().SetRotation(math::AngleAxis(math::Sign(a) * maxRotation, math::kUp) *
                                    InitialLook());
    }
}

void LocomotionRunnerController::Reflect(engine::Reflector<LocomotionRunnerController>& r) {
    using C = LocomotionRunnerController;
    r.Field("speedParameter", &C::speedParameter);
    r.Field("horizontalParameter", &C::horizontalParameter);
    r.Field("movementSpeed", &C::movementSpeed);
    r.Field("maxHorizontalInputClamp", &C::maxHorizontalInputClamp, engine::NonNegative);
    r.Field("horizontalDeceleration", &C::horizontalDeceleration, engine::NonNegative);
    r.Field("clampHorizontalAlignment", &C::clampHorizontalAlignment);
    r.Field("movementRange", &C::movementRange, engine::NonNegative);
    r.Field("clampRotation", &C::clampRotation);
    r.Field("maxRotation", &C::maxRotation, engine::NonNegative);
    r.Field("straightenToInitialRotation", &C::straightenToInitialRotation);
    r.Field("straightenDecreaseStartAngle", &C::straightenDecreaseStartAngle, engine::NonNegative);
    r.Field("straightenSpeed", &C::straightenSpeed, engine::NonNegative);
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::LocomotionRunnerController)
