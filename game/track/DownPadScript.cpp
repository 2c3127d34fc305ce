/*
 * Draws the pad's drop as a gizmo and registers its two non-negative values.
 */
#include "game/track/DownPadScript.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"

void DownPadScript::OnDrawGizmos() {
    const engine::Vec3 bottom = transform().position() - engine::Vec3(0, jumpHeight, 0);
    engine::Gizmos::DrawLine(transform().position(), bottom);
    // The ray starts jumpHeight below the pad and points forward along z.
    engine::Gizmos::DrawRay(bottom, {0, 0, 1});
}

void DownPadScript::Reflect(engine::Reflector<DownPadScript>& r) {
    using C = DownPadScript;
    r.Field("jumpHeight", &C::jumpHeight, engine::NonNegative);
    r.Field("jumpDuration", &C::jumpDuration, engine::NonNegative);
}

ENGINE_REFLECT(DownPadScript)
