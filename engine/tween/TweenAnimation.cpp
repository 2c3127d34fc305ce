/*
 * Turns the component's authored fields into one tween on its own transform and keeps the handle
 * to it. Play reads the fields once, so changes made to them afterwards show only at the next
 * Play. Enabling and disabling the object drive Play and Stop.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"

namespace engine {

tween::Tween TweenAnimation::Make() {
    Transform& t = transform();
    switch (animationType) {
        case TweenAnimationType::Move:
            return tween::Move(t, endValue, duration);
        case TweenAnimationType::LocalMove:
            return tween::LocalMove(t, endValue, duration);
        case TweenAnimationType::Rotate:
            return tween::Rotate(t, endValue, duration);
        case TweenAnimationType::LocalRotate:
            return tween::LocalRotate(t, endValue, duration);
        case TweenAnimationType::LocalAxisAdd:
            return tween::LocalAxisAdd(t, endValue, duration);
        case TweenAnimationType::Scale:
            return tween::Scale(t, endValue, duration);
        case TweenAnimationType::PunchPosition:
            return tween::PunchPosition(t, endValue, duration, vibrato, elasticity);
        case TweenAnimationType::PunchScale:
            return tween::PunchScale(t, endValue, duration, vibrato, elasticity);
        case TweenAnimationType::PunchRotation:
            return tween::PunchRotation(t, endValue, duration, vibrato, elasticity);
    }
    // Reached only by a value outside the enum; Play treats the empty handle as nothing to run.
    return {};
}

void TweenAnimation::Play() {
    // Killed without completion, so a restart does not invoke onComplete, and two tweens never
    // write the same transform for this component.
    tween_.Kill();
    tween_ = Make();
    if (!tween_) return;  // a punch without duration
    if (curve.keys.empty())
        tween_.SetEase(ease);
    else
        tween_.SetEase(curve);
    tween_.SetDelay(delay).SetLoops(loops, loopType).SetUnscaled(unscaled);
    // Relative first: a relative "from" starts at the present value plus the end value.
    if (isRelative) tween_.SetRelative();
    if (isFrom) tween_.From();
    // Captures a bare this, so the tween must not outlive the component; OnDisable stops it.
    tween_.OnComplete([this] { onComplete.Invoke(); });
}

void TweenAnimation::Stop() {
    tween_.Kill();
}

// Remaining loops are skipped through and onComplete is invoked before this returns. An endless
// tween ends with its present loop.
void TweenAnimation::Complete() {
    tween_.Complete();
}

// Stop leaves the transform where it stood, so a relative animation enabled again measures from
// there, after its full delay.
void TweenAnimation::OnEnable() {
    if (autoPlay) Play();
}

void TweenAnimation::OnDisable() {
    Stop();
}

// These strings are the keys used in authored data, so renaming one breaks the data that uses it.
void TweenAnimation::Reflect(Reflector<TweenAnimation>& r) {
    r.Field("animationType", &TweenAnimation::animationType);
    r.Field("endValue", &TweenAnimation::endValue);
    r.Field("duration", &TweenAnimation::duration);
    r.Field("delay", &TweenAnimation::delay);
    r.Field("ease", &TweenAnimation::ease);
    r.Field("curve", &TweenAnimation::curve);
    r.Field("loops", &TweenAnimation::loops);
    r.Field("loopType", &TweenAnimation::loopType);
    r.Field("isRelative", &TweenAnimation::isRelative);
    r.Field("isFrom", &TweenAnimation::isFrom);
    r.Field("unscaled", &TweenAnimation::unscaled);
    r.Field("autoPlay", &TweenAnimation::autoPlay);
    r.Field("vibrato", &TweenAnimation::vibrato);
    r.Field("elasticity", &TweenAnimation::elasticity);
    r.Field("onComplete", &TweenAnimation::onComplete);
    r.Method("Play", &TweenAnimation::Play);
    r.Method("Stop", &TweenAnimation::Stop);
    r.Method("Complete", &TweenAnimation::Complete);
}

}  // namespace engine

ENGINE_REFLECT(engine::TweenAnimation)
