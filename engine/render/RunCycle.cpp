/*
 * Swings limb pivots and bobs a body pivot in time with an animator's speed parameter. Start
 * records the rest poses, and Update does nothing until it has. Each update then moves the fade
 * weight and the phase, and Pose rebuilds every pose from rest plus an offset, so errors do not
 * pile up.
 */
#include "engine/render/RunCycle.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Animator.h"

namespace engine {

Animator* RunCycle::FindAnimator() {
    if (Animator* a = animator.Get()) return a;
    return GetComponentInParent<Animator>(true);
}

void RunCycle::Start() {
    for (auto [rest, pivot] :
         {std::pair{&legL_, &leftLeg}, std::pair{&legR_, &rightLeg}, std::pair{&armL_, &leftArm},
          std::pair{&armR_, &rightArm}, std::pair{&body_, &body}}) {
        rest->pivot = *pivot;
        if (Transform* t = pivot->Get()) {
            rest->rotation = t->localRotation();
            rest->position = t->localPosition();
        }
    }
    started_ = true;
}

float RunCycle::LegAngle() const {
    return legSwing * weight_ * std::sin(phase_);
}

void RunCycle::Update() {
    if (!started_) return;
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    const Animator* a = FindAnimator();
    const float speed = a != nullptr ? std::fabs(a->GetFloat(speedParameter)) : 0.0f;
    // Without a usable reference speed, any movement counts as the full pace of 1.
    const float pace =
        referenceSpeed > 0.0f ? speed / referenceSpeed : (speed > 0.0f ? 1.0f : 0.0f);
    // The swing stops growing at pace 1 while the steps go on quickening: pace 1.5 gives full
    // swing at 1.5 times the step rate, if maxPaceScale allows it. At pace 0 the phase holds and
    // the fading weight brings the limbs to rest.
    const float target = math::Clamp01(pace);
    // With blendTime 0.15 and a frame of 0.015 s, the weight moves by 0.1, so a full fade takes
    // ten frames.
    const float step = blendTime > 0.0f ? dt / blendTime : 1.0f;
    weight_ = math::MoveTowards(weight_, target, step);
    // Half a turn per step; the phase wraps on whole cycles so it keeps its precision.
    phase_ += dt * stepsPerSecond * math::kPi * std::min(pace, std::max(maxPaceScale, 0.0f));
    phase_ = std::fmod(phase_, 2.0f * math::kPi);
    Pose();
}

void RunCycle::Pose() {
    const float s = std::sin(phase_);
    // A positive turn about x carries a hanging limb backwards, so forward swings are negative.
    auto swing = [](Rest& rest, float forwardDegrees) {
        if (Transform* t = rest.pivot.Get())
            t->SetLocalRotation(rest.rotation * math::AngleAxis(-forwardDegrees, math::kRight));
    };
    const float leg = legSwing * weight_ * s;
    const float arm = armSwing * weight_ * s;
    swing(legL_, leg);
    swing(legR_, -leg);
    swing(armL_, -arm);
    swing(armR_, arm);
    // Highest in mid-stride, twice a cycle.
    if (Transform* t = body_.pivot.Get())
        t->SetLocalPosition(body_.position + math::kUp * (bobHeight * weight_ * std::fabs(s)));
}

}  // namespace engine
