#pragma once
// A tween authored in data on an object's transform: a bob, a spin, a pulse or a punch that plays
// when the object is enabled and stops when it is disabled.
//
//   {"type": "TweenAnimation", "animationType": "LocalMove", "endValue": [0, 0.3, 0],
//    "isRelative": true, "duration": 0.8, "ease": "InOutSine", "loops": -1, "loopType": "Yoyo"}
//
// Its tween has the transform as target, so tween::Kill(transform) stops it as well.
#include "engine/core/Component.h"
#include "engine/data/AnimationCurve.h"
#include "engine/data/DesignerEvent.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/Tween.h"

namespace engine {

template <class T>
class Reflector;

enum class TweenAnimationType : uint8_t {
    Move,
    LocalMove,
    Rotate,
    LocalRotate,
    LocalAxisAdd,
    Scale,
    PunchPosition,
    PunchScale,
    PunchRotation,
};

ENGINE_ENUM(TweenAnimationType, Move, LocalMove, Rotate, LocalRotate, LocalAxisAdd, Scale,
            PunchPosition, PunchScale, PunchRotation)

class TweenAnimation : public Component {
public:
    TweenAnimationType animationType = TweenAnimationType::LocalMove;
    // The end position, Euler angles or scale; the turn of LocalAxisAdd; the punch vector.
    Vec3 endValue{0.0f};
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    // Eases in place of ease when it has keys.
    AnimationCurve curve;
    // -1: until stopped.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool isRelative = false;
    bool isFrom = false;
    bool unscaled = false;
    bool autoPlay = true;
    int vibrato = 10;
    float elasticity = 1.0f;
    DesignerEvent<> onComplete;

    // Starts the tween afresh, stopping the one this component started before.
    void Play();
    // Stops it where it is.
    void Stop();
    // Stops it at its end, with its completion.
    void Complete();
    bool IsPlaying() const { return tween_.IsActive(); }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector<TweenAnimation>& r);

private:
    tween::Tween Make();
    tween::Tween tween_;
};

}  // namespace engine
