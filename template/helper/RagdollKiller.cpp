/*
 * Switches a ragdoll between a held pose and free physics. OnCreate records each body with its
 * local placement in three lists that share one index; Die and Revive then work from those lists,
 * so bodies added later are not included.
 */
#include "template/helper/RagdollKiller.h"

#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Rigidbody.h"

namespace TamselTemplate::Helper {

void RagdollKiller::OnCreate() {
    _bodies.clear();
    _localPositions.clear();
    _localRotations.clear();
    for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(true)) {
        body->isKinematic = true;
        _bodies.emplace_back(body);
        _localPositions.push_back(body->transform().localPosition());
        _localRotations.push_back(body->transform().localRotation());
    }
}

void RagdollKiller::Die() {
    for (auto& body : _bodies) {
        if (!body) continue;
        // Must come before the force, since a kinematic body does not respond to forces.
        body->isKinematic = false;
        body->AddForce(forcePerBone);
    }
}

void RagdollKiller::Revive() {
    for (size_t i = 0; i < _bodies.size(); ++i) {
        engine::Rigidbody* body = _bodies[i].Get();
        // A destroyed body keeps its entry and is skipped, so the indices of the saved poses still
        // match.
        if (body == nullptr) continue;
        // Motion is cleared while the body can still be dynamic, so that no old speed is left for
        // the next Die.
        body->SetAngularVelocity(engine::Vec3(0.0f));
        body->SetVelocity(engine::Vec3(0.0f));
        body->isKinematic = true;
        body->transform().SetLocalPosition(_localPositions[i]);
        body->transform().SetLocalRotation(_localRotations[i]);
    }
}

void RagdollKiller::Reflect(engine::Reflector<RagdollKiller>& r) {
    using C = RagdollKiller;
    r.Field("forcePerBone", &C::forcePerBone);
    r.Method("Die", &C::Die);
    r.Method("Revive", &C::Revive);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::RagdollKiller)
