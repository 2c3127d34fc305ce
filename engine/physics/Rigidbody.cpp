/*
 * Holds what game code asks of a body until the physics world takes it up: the setters, Add and
 * Move calls here only change fields and flags, which PhysicsWorld can reach as a friend. Enabling
 * a body registers it with that world and disabling it takes it out again. Forces, velocity
 * changes and moves are kept in separate fields, so several calls between two steps add up or, for
 * moves, the last one wins.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
    r.Field("mass", &Rigidbody::mass, engine::NonNegative);
    r.Field("drag", &Rigidbody::drag);
    r.Field("angularDrag", &Rigidbody::angularDrag);
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
    r.Field("constraints", &Rigidbody::constraints);
    r.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
    r.Field("freezeWhenSettled", &Rigidbody::freezeWhenSettled);
    r.Method("WakeUp", &Rigidbody::WakeUp);
}

void Rigidbody::OnEnable() {
    engine().GetService<PhysicsWorld>().Register(*this);
}

void Rigidbody::OnDisable() {
    // Unlike OnEnable this tests the result, so disabling a body when there is no world does
    // nothing.
    if (auto* w = engine().FindService<PhysicsWorld>()) w->Unregister(*this);
}

void Rigidbody::OnDespawn() {
    velocity_ = angularVelocity_ = Vec3(0.0f);
    force_ = torque_ = deltaV_ = deltaW_ = torqueImpulse_ = Vec3(0.0f);
    hasMovePosition_ = hasMoveRotation_ = false;
    // The zeroes count as a newly set velocity, just as after SetVelocity.
    velocityDirty_ = true;
    wakeRequested_ = false;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    velocity_ = v;
    velocityDirty_ = true;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    velocityDirty_ = true;
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    // Reflection accepts a mass of 0, which counts as 1 here to keep the division below defined.
    const float m = mass > 0.0f ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            // Turned into a force with the mass at the time of the call: 5 on a mass of 2 adds 10.
            force_ += f * m;
            break;
        case ForceMode::Impulse:
            // An impulse of 6 on a mass of 2 adds 3.
            deltaV_ += f / m;
            break;
        case ForceMode::VelocityChange:
            deltaV_ += f;
            break;
    }
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        // Angular acceleration over one step is the same velocity change for any inertia.
        case ForceMode::Acceleration:
            deltaW_ += t * Time::fixedDeltaTime();
            break;
        case ForceMode::Impulse:
            // Kept apart from deltaW_ because turning it into angular velocity takes the inertia,
            // which is not at hand here.
            torqueImpulse_ += t;
            break;
        case ForceMode::VelocityChange:
            deltaW_ += t;
            break;
    }
}

void Rigidbody::MovePosition(const Vec3& p) {
    movePosition_ = p;
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(const Quat& q) {
    moveRotation_ = q;
    hasMoveRotation_ = true;
}

Vec3 Rigidbody::position() const {
    // A move still pending is reported as the position already.
    return hasMovePosition_ ? movePosition_ : transform().position();
}
Quat Rigidbody::rotation() const {
    return hasMoveRotation_ ? moveRotation_ : transform().rotation();
}

void Rigidbody::WakeUp() {
    wakeRequested_ = true;
}

}  // namespace engine

ENGINE_REFLECT(engine::Rigidbody)
