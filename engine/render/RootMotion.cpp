/*
 * Moves and turns its object each frame from two animator parameters, while that animator is
 * enabled and applies root motion.
 */
#include "engine/render/RootMotion.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/render/Animator.h"

namespace engine {

void RootMotion::Update() {
    Animator* a = animator.Get();
    if (a == nullptr) a = GetComponentInParent<Animator>(true);
    if (a == nullptr || !a->enabled() || !a->applyRootMotion) return;
    // Movement follows the animator's playback speed, so a paused or reversed animator moves
    // nothing.
    const float dt = Time::deltaTime() * a->speed;
    if (dt <= 0.0f) return;
    // A parameter never written reads 0: only a written blend turns.
    const float blend =
        a->HasParameter(horizontalParameter) ? a->GetFloat(horizontalParameter) : 0.5f;
    Transform& t = transform();
    // The turn is multiplied on the left to act about world up, and is set before the position so
    // that forward() is already the new heading. A blend of 0.75 turns at half of turnSpeed.
    t.SetRotation(math::AngleAxis((blend - 0.5f) * 2.0f * turnSpeed * dt, math::kUp) *
                  t.rotation());
    t.SetPosition(t.position() + t.forward() * (a->GetFloat(speedParameter) * unitsPerSpeed * dt));
}

void RootMotion::Reflect(Reflector<RootMotion>& r) {
    r.Field("animator", &RootMotion::animator);
    r.Field("speedParameter", &RootMotion::speedParameter);
    r.Field("horizontalParameter", &RootMotion::horizontalParameter);
    r.Field("unitsPerSpeed", &RootMotion::unitsPerSpeed);
    r.Field("turnSpeed", &RootMotion::turnSpeed);
}

}  // namespace engine

ENGINE_REFLECT(engine::RootMotion)
