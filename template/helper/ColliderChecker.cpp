/*
 * Probes for nearby colliders by polling instead of by contact callbacks. Start settles which
 * object marks the centre, Update stores the answer in isThereCollider for others to read, and
 * OnDrawGizmos draws the same sphere.
 */
#include "template/helper/ColliderChecker.h"

#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Physics.h"

namespace TamselTemplate::Helper {

void ColliderChecker::Start() {
    if (!colliderTrigger) colliderTrigger = &sceneObject();
}

void ColliderChecker::Update() {
    const engine::Vec3 centre =
        colliderTrigger ? colliderTrigger->transform().position() : transform().position();
    // One hit answers the question; the buffer keeps the frame free of allocations.
    engine::Collider* hit[1] = {nullptr};
    // With room for one hit, the test needs no more than a count above 0; which collider was found
    // is discarded.
    isThereCollider =
        engine::Physics::OverlapSphereNonAlloc(centre, checkRadius, hit, colliderLayer) > 0;
}

void ColliderChecker::OnDrawGizmos() {
    engine::Gizmos::SetColor(engine::Color(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f));
    // The same fallback as in Update, so the sphere can be drawn before Start has filled in
    // colliderTrigger.
    const engine::Vec3 centre =
        colliderTrigger ? colliderTrigger->transform().position() : transform().position();
    engine::Gizmos::DrawWireSphere(centre, checkRadius);
}

void ColliderChecker::Reflect(engine::Reflector<ColliderChecker>& r) {
    using C = ColliderChecker;
    r.Field("colliderLayer", &C::colliderLayer);
    r.Field("colliderTrigger", &C::colliderTrigger);
    r.Field("checkRadius", &C::checkRadius);
    r.Field("isThereCollider", &C::isThereCollider);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::ColliderChecker)
