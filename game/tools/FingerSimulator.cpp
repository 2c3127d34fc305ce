/*
 * Moves an object towards the mouse pointer while one key is held, and tweens its scale to
 * ActiveScale and back with another. Start remembers the original scale for the way back. The flag
 * fingerScaled pairs each press with a release, so neither tween is started twice in a row.
 */
#include "game/tools/FingerSimulator.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

void FingerSimulator::Start() {
    _originalScale = transform().localScale();
    _rectTransform = GetComponent<engine::RectTransform>();
}

void FingerSimulator::Update() {
    engine::Transform& t = transform();
    if (engine::Input::GetKey(FollowKey)) {
        // On a screen canvas world x and y are screen pixels.
        const engine::Vec2 mouse = engine::Input::mousePosition();
        const engine::Vec3 goal{mouse.x, mouse.y, 0.0f};
        // The share of the remaining gap to cover: speed 10 at 0.02 s gives 0.2. Clamped so that a
        // frame of 0.2 s lands on the pointer instead of overshooting it.
        const float k = engine::math::Clamp01(engine().time.deltaTime * FollowSpeed);
        engine::Vec3 p = t.position() + (goal - t.position()) * k;
        p.z = 0.0f;
        t.SetPosition(p);
    }
    if (engine::Input::GetKeyDown(ScaleKey) && !fingerScaled) {
        engine::tween::Kill(t);
        engine::tween::Scale(t, engine::Vec3(ActiveScale), ScaleDuration).SetEase(ScaleEase);
        fingerScaled = true;
    } else if (engine::Input::GetKeyUp(ScaleKey) && fingerScaled) {
        // A release may come before the first tween has ended; both would then write the same
        // scale.
        engine::tween::Kill(t);
        engine::tween::Scale(t, _originalScale, ScaleDuration).SetEase(ScaleEase);
        fingerScaled = false;
    }
}

void FingerSimulator::Reflect(engine::Reflector<FingerSimulator>& r) {
    using C = FingerSimulator;
    r.Field("FollowSpeed", &C::FollowSpeed);
    r.Field("FollowKey", &C::FollowKey);
    r.Field("ActiveScale", &C::ActiveScale);
    r.Field("ScaleDuration", &C::ScaleDuration);
    r.Field("ScaleKey", &C::ScaleKey);
    r.Field("ScaleEase", &C::ScaleEase);
    r.Field("fingerScaled", &C::fingerScaled);
}

ENGINE_REFLECT(FingerSimulator)
