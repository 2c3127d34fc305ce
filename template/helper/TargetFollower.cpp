/*
 * Each frame builds a goal position and rotation from the target and moves there, directly or by a
 * fraction of the way. The position offset comes from OnCreate, so the target should be set before
 * creation for the starting distance to be kept. Position and rotation are handled independently,
 * each under its own switches.
 */
#include "template/helper/TargetFollower.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

namespace math = engine::math;

void TargetFollower::OnCreate() {
    // Replaces any value the field held before; without a target that value stays.
    if (target) followPositionOffset = transform().position() - target->position();
}

void TargetFollower::Update() {
    if (!target) return;
    const float dt = engine().time.deltaTime;
    if (followPosition) {
        const engine::Vec3 current = transform().position();
        const engine::Vec3 aim = target->position();
        engine::Vec3 goal{followPosX ? aim.x : current.x, followPosY ? aim.y : current.y,
                          followPosZ ? aim.z : current.z};
        goal += followPositionOffset;
        if (followPositionWithLerp) {
            // The fraction applies to the distance still left: at dt 0.02 and speed 5 it is 0.1
            // per frame, so the motion slows as it nears the goal. The clamp stops a long frame
            // from overshooting, and speed 0 means no movement.
            goal = current + (goal - current) * math::Clamp01(dt * followPositionLerpSpeed);
        }
        transform().SetPosition(goal);
    }
    if (followRotation) {
        const engine::Quat aim = target->rotation();
        if (followRotationWithLerp) {
            const engine::Quat from = transform().rotation();
            const float t = math::Clamp01(dt * followRotationLerpSpeed);
            // The short way round, as a normalised linear blend.
            const engine::Quat to = glm::dot(from, aim) < 0.0f ? -aim : aim;
            transform().SetRotation(glm::normalize(from * (1.0f - t) + to * t));
        } else {
            transform().SetRotation(aim);
        }
    }
}

void TargetFollower::Reflect(engine::Reflector<TargetFollower>& r) {
    using C = TargetFollower;
    r.Field("target", &C::target);
    r.Field("followPosition", &C::followPosition);
    r.Field("followPositionWithOffset", &C::followPositionWithOffset);
    r.Field("followPositionWithLerp", &C::followPositionWithLerp);
    r.Field("followPosX", &C::followPosX);
    r.Field("followPosY", &C::followPosY);
    r.Field("followPosZ", &C::followPosZ);
    r.Field("followPositionOffset", &C::followPositionOffset);
    r.Field("followPositionLerpSpeed", &C::followPositionLerpSpeed);
    r.Field("followRotation", &C::followRotation);
    r.Field("followRotationWithLerp", &C::followRotationWithLerp);
    r.Field("followRotationLerpSpeed", &C::followRotationLerpSpeed);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::TargetFollower)
