#pragma once
// An on-screen finger for screen recordings, on a UI image: while FollowKey is held it eases
// towards the mouse pointer; ScaleKey shrinks it (a press) until released.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/input/KeyInput.h"
#include "engine/tween/Ease.h"

namespace engine {
class RectTransform;
}

class FingerSimulator : public engine::Component {
public:
    static void Reflect(engine::Reflector<FingerSimulator>& r);

    // "Follow Parameters"
    float FollowSpeed = 10.0f;
    engine::KeyCode FollowKey = engine::KeyCode::LeftShift;
    // "Scale Parameters"
    float ActiveScale = 0.5f;
    float ScaleDuration = 0.1f;
    engine::KeyCode ScaleKey = engine::KeyCode::LeftControl;
    engine::Ease ScaleEase = engine::Ease::OutQuad;
    bool fingerScaled = false;

    void Start() override;
    void Update() override;

private:
    engine::Vec3 _originalScale{1.0f};
    engine::Ref<engine::RectTransform> _rectTransform;
};
