/*
 * Turns motion into an animation value. Start caches the animator and the starting position, then
 * Update compares the current position with the one stored a frame earlier.
 */
#include "template/helper/AnimatorMoveSync.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/render/Animator.h"

namespace TamselTemplate::Helper {

void AnimatorMoveSync::Start() {
    _animator = GetComponent<engine::Animator>();
    // Seeding the stored position here keeps the first Update from measuring a jump from the
    // origin.
    _previousPos = transform().position();
}

void AnimatorMoveSync::Update() {
    const engine::Vec3 p = transform().position();
    const float dt = engine().time.deltaTime;
    // A paused frame moves nothing: speed 0 rather than 0 / 0.
    const float speed =
        dt > 0.0f ? engine::math::Distance(p, _previousPos) / dt * syncFactor : 0.0f;
    // Moving 0.1 units in a 0.02 second frame with syncFactor 1 sends 5.
    if (_animator) _animator->SetFloat(key, speed);
    _previousPos = p;
}

void AnimatorMoveSync::Reflect(engine::Reflector<AnimatorMoveSync>& r) {
    r.Field("key", &AnimatorMoveSync::key);
    r.Field("syncFactor", &AnimatorMoveSync::syncFactor);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::AnimatorMoveSync)
