/*
 * Computes a rig's pose from its targets. UpdateState damps the position towards the follow
 * target, then aims from that new position, and stores the result both in state_ and in the rig's
 * transform.
 */
#include "engine/camera/VirtualCamera.h"

#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

// ln(100): after `damping` seconds 1 % of the gap is left.
constexpr float kDampingRate = 4.60517019f;

// Exponential, so two half steps leave the same gap as one whole step. With damping 1 and dt 1/60
// the fraction is about 0.074. Zero damping is tested first and snaps even when dt is 0.
float DampFraction(float damping, float dt) {
    if (damping <= 0.0f) return 1.0f;
    if (dt <= 0.0f) return 0.0f;
    return 1.0f - std::exp(-kDampingRate * dt / damping);
}

}  // namespace

void VirtualCamera::OnEnable() {
    auto& system = engine().GetService<CameraSystem>();
    enableSeq_ = system.NextSequence();
    // A rig enabled again snaps to its targets rather than gliding from its old pose.
    hasState_ = false;
    system.Add(*this);
}

void VirtualCamera::OnDisable() {
    if (auto* system = engine().FindService<CameraSystem>()) system->Remove(*this);
}

void VirtualCamera::UpdateState(float dt) {
    Transform& t = transform();
    if (!hasState_) {
        state_.position = t.position();
        state_.rotation = t.rotation();
    }
    Vec3 position = state_.position;
    if (Transform* target = follow.Get(); target != nullptr && body.enabled) {
        Vec3 offset = body.followOffset;
        if (body.binding == RigBody::Binding::TargetLocal)
            offset = math::Rotate(target->rotation(), offset);
        const Vec3 desired = target->position() + offset;
        if (!hasState_) {
            position = desired;
        } else {
            // Starts from the stored pose, not the transform, so the damping carries on from the
            // last update.
            for (int axis = 0; axis < 3; ++axis) {
                position[axis] +=
                    (desired[axis] - position[axis]) * DampFraction(body.damping[axis], dt);
            }
        }
    } else {
        position = t.position();
    }

    Quat rotation = state_.rotation;
    if (Transform* target = lookAt.Get(); target != nullptr && aim.enabled) {
        const Vec3 dir = target->position() + aim.trackedObjectOffset - position;
        // With the target at the rig's own position there is no direction to look in, so the
        // previous rotation stays.
        if (math::SqrMagnitude(dir) > 1e-10f) {
            const Quat desired = math::LookRotation(dir, math::kUp);
            rotation =
                hasState_ ? math::Slerp(rotation, desired, DampFraction(aim.damping, dt)) : desired;
        }
    } else {
        rotation = t.rotation();
    }

    state_.position = position;
    state_.rotation = rotation;
    state_.lens = lens;
    hasState_ = true;
    t.SetPositionAndRotation(position, rotation);
}

}  // namespace engine
