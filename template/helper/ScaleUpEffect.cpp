/*
 * Captures the object's local scale once, then tweens from zero back to it on each enable; the
 * disable ends the tween and writes the captured scale back.
 */
#include "template/helper/ScaleUpEffect.h"

#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"

namespace TamselTemplate::Helper {

void ScaleUpEffect::OnEnable() {
    // A squared length below 1e-10 means nothing is captured yet; later enables keep the first
    // value.
    if (engine::math::SqrMagnitude(_originalScale) < 1e-10f)
        _originalScale = transform().localScale();
    transform().SetLocalScale(engine::Vec3(0.0f));
    engine::tween::Scale(transform(), _originalScale, scaleDuration).SetEase(ease);
}

void ScaleUpEffect::OnDisable() {
    engine::tween::Kill(transform(), true);
    transform().SetLocalScale(_originalScale);
}

void ScaleUpEffect::Reflect(engine::Reflector<ScaleUpEffect>& r) {
    using C = ScaleUpEffect;
    r.Field("ease", &C::ease);
    r.Field("scaleDuration", &C::scaleDuration);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::ScaleUpEffect)
