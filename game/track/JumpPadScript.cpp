/*
 * Supplies the numbers of a jump without making it: a table that touches the pad reads them and
 * moves itself, while the code here finds the pad's box, checks that it exists and previews the
 * height.
 */
#include "game/track/JumpPadScript.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"

engine::BoxCollider* JumpPadScript::box() const {
    return GetComponent<engine::BoxCollider>();
}

void JumpPadScript::Start() {
    engine::LogDataProblems(*this);
}

// The line is as long as jumpHeight, so a pad at y 0 with the default 10 marks y 10, the height a
// table starting there rises to; the ray at its top points along world z.
void JumpPadScript::OnDrawGizmos() {
    const engine::Vec3 top = transform().position() + engine::Vec3(0, jumpHeight, 0);
    engine::Gizmos::DrawLine(transform().position(), top);
    engine::Gizmos::DrawRay(top, {0, 0, 1});
}

void JumpPadScript::CheckData(std::vector<std::string>& problems) const {
    if (box() == nullptr)
        problems.push_back(
            "the pad has no box collider, so nothing can touch it and its width is unknown");
}

void JumpPadScript::Reflect(engine::Reflector<JumpPadScript>& r) {
    using C = JumpPadScript;
    r.Field("jumpHeight", &C::jumpHeight, engine::NonNegative);
    r.Field("jumpDuration", &C::jumpDuration, engine::NonNegative);
    r.Field("rightLeftOffset", &C::rightLeftOffset);
    r.Field("isFullArea", &C::isFullArea);
    r.Field("isFirst", &C::isFirst);
}

ENGINE_REFLECT(JumpPadScript)
