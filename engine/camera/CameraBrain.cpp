/*
 * Picks the live rig and turns its pose, or a blend towards it, into the transform and lens of the
 * camera on the same object. ManualUpdate gets a rig from Choose, starts a blend or cuts when it
 * differs from live_, advances the blend into output_ and lets Apply write that out. It reads the
 * rigs' state() as it stands, so the rigs must have been updated earlier in the tick.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

// Position and lens go linearly and rotation by slerp: fields of view 60 and 40 at w 0.25 give 55.
CameraState Blend(const CameraState& a, const CameraState& b, float w) {
    CameraState s;
    s.position = a.position + (b.position - a.position) * w;
    s.rotation = math::Slerp(a.rotation, b.rotation, w);
    s.lens.fieldOfView = math::LerpUnclamped(a.lens.fieldOfView, b.lens.fieldOfView, w);
    s.lens.nearClipPlane = math::LerpUnclamped(a.lens.nearClipPlane, b.lens.nearClipPlane, w);
    s.lens.farClipPlane = math::LerpUnclamped(a.lens.farClipPlane, b.lens.farClipPlane, w);
    return s;
}

// EaseInOut is smoothstep, with zero slope at both ends: t 0.25 gives 0.0625 * 2.5 = 0.156.
float Ease(CameraBlendDefinition::Style style, float t) {
    t = math::Clamp01(t);
    if (style == CameraBlendDefinition::Style::Linear) return t;
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

void CameraBrain::OnEnable() {
    engine().GetService<CameraSystem>().Add(*this);
}

void CameraBrain::OnDisable() {
    if (auto* system = engine().FindService<CameraSystem>()) system->Remove(*this);
}

Camera* CameraBrain::OutputCamera() const {
    return GetComponent<Camera>();
}

float CameraBrain::BlendProgress() const {
    // Testing the duration here also guards the division below.
    if (!blending_ || blendDuration_ <= 0.0f) return 1.0f;
    return math::Clamp01(blendElapsed_ / blendDuration_);
}

VirtualCamera* CameraBrain::Choose() const {
    VirtualCamera* best = nullptr;
    auto* system = engine().FindService<CameraSystem>();
    if (system == nullptr) return nullptr;
    for (VirtualCamera* v : system->rigs()) {
        if (best == nullptr || v->priority > best->priority) {
            best = v;
            continue;
        }
        // From here on the two priorities are equal.
        if (v->priority < best->priority) continue;
        // Equal priority: the one live most recently; never-live rigs by the latest enable.
        if (v->liveSeq_ != best->liveSeq_) {
            if (v->liveSeq_ > best->liveSeq_) best = v;
        } else if (v->enableSeq_ > best->enableSeq_) {
            best = v;
        }
    }
    return best;
}

void CameraBrain::ManualUpdate(float dt) {
    VirtualCamera* chosen = Choose();
    VirtualCamera* current = live_.Get();
    if (chosen != current) {
        auto& system = engine().GetService<CameraSystem>();
        // Stamped on going live, so this rig wins later ties and equal rigs don't take turns.
        if (chosen != nullptr) chosen->liveSeq_ = system.NextSequence();
        const bool canBlend = current != nullptr && chosen != nullptr &&
                              defaultBlend.style != CameraBlendDefinition::Style::Cut &&
                              defaultBlend.time > 0.0f;
        if (canBlend) {
            // Interrupting a blend freezes the pose reached so far as the new start.
            if (blending_) {
                from_.Reset();
                fromState_ = output_;
            } else {
                // Keeping the rig as well as its pose lets the start of the blend follow it while
                // it still moves.
                from_ = current;
                fromState_ = current->state();
            }
            blending_ = true;
            blendElapsed_ = 0.0f;
            blendDuration_ = defaultBlend.time;
            blendStyle_ = defaultBlend.style;
        } else {
            blending_ = false;
            from_.Reset();
        }
        live_ = chosen;
    }
    VirtualCamera* target = live_.Get();
    if (target == nullptr) {
        // With no live rig Apply is not reached, so the camera stays where it was.
        blending_ = false;
        return;
    }
    if (blending_) {
        // The frame that starts a blend already counts: dt 0.1 of 0.5 seconds gives t 0.2, eased
        // to 0.104.
        blendElapsed_ += dt;
        if (VirtualCamera* f = from_.Get(); f != nullptr && f->isActiveAndEnabled())
            fromState_ = f->state();
        // A disabled or destroyed outgoing rig leaves fromState_ at its last pose. The duration is
        // above 0 here, since canBlend asked for it.
        if (blendElapsed_ >= blendDuration_) {
            blending_ = false;
            from_.Reset();
            output_ = target->state();
        } else {
            output_ = Blend(fromState_, target->state(),
                            Ease(blendStyle_, blendElapsed_ / blendDuration_));
        }
    } else {
        output_ = target->state();
    }
    Apply();
}

void CameraBrain::Apply() {
    transform().SetPositionAndRotation(output_.position, output_.rotation);
    if (Camera* cam = OutputCamera()) {
        cam->fieldOfView = output_.lens.fieldOfView;
        cam->nearClipPlane = output_.lens.nearClipPlane;
        cam->farClipPlane = output_.lens.farClipPlane;
    }
}

}  // namespace engine
