#pragma once
// Pops its object in from zero to the scale it had when first enabled, on every enable; a disable
// completes the pop-in at once.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"
#include "engine/tween/Ease.h"

namespace TamselTemplate::Helper {

class ScaleUpEffect : public engine::Component {
public:
    static void Reflect(engine::Reflector<ScaleUpEffect>& r);

    engine::Ease ease = engine::Ease::OutBack;
    float scaleDuration = 0.5f;

    engine::Vec3 originalScale() const { return _originalScale; }

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Vec3 _originalScale{0.0f};
};

}  // namespace TamselTemplate::Helper
