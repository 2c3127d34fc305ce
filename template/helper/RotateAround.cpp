/*
 * Turns an object at a steady speed, either around a pivot without end or back and forth between
 * two angles. Start settles the settings, then Update or FixedUpdate, depending on usePhysic,
 * passes its time step to Turn. Turn moves the rigid body when one was found and the transform
 * otherwise.
 */
#include "template/helper/RotateAround.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Rigidbody.h"

namespace TamselTemplate::Helper {

namespace math = engine::math;

void RotateAround::Start() {
    // With itself as pivot the object has no offset to swing, so it spins in place.
    if (!pivot) pivot = &transform();
    // A world axis is read once here, while Turn renews a Self axis on each call because it
    // follows the object.
    if (space == engine::Space::World) _realAxis = axis;
    // Keeps 0 <= x <= y, which the reversal in Turn relies on: (-30, 20) becomes (0, 20) and (40,
    // 10) becomes (40, 40).
    if (limits.x < 0.0f) limits.x = 0.0f;
    if (limits.y < limits.x) limits.y = limits.x;
    if (usePhysic) _rigidbody = GetComponent<engine::Rigidbody>();
    if (useLimits) _angle = limits.x;
}

void RotateAround::Update() {
    if (!usePhysic) Turn(engine().time.deltaTime);
}

void RotateAround::FixedUpdate() {
    if (usePhysic) Turn(engine().time.fixedDeltaTime);
}

void RotateAround::Turn(float dt) {
    if (speed == 0.0f) return;
    if (space == engine::Space::Self) _realAxis = transform().TransformDirection(axis);
    engine::Transform& t = transform();
    if (useLimits) {
        const float step = speed * dt;
        if (_increasing) {
            _angle += step;
            // An overshoot is cut to the limit before the direction flips: at 80 with a step of 15
            // and an upper limit of 90, the angle becomes 90 and falls from the next call on.
            if (_angle > limits.y) {
                _angle = limits.y;
                _increasing = false;
            }
        } else {
            _angle -= step;
            if (_angle < limits.x) {
                _angle = limits.x;
                _increasing = true;
            }
        }
        // This is a complete rotation about up, not an increment, so it replaces the one the
        // object had.
        const engine::Quat q = math::AngleAxis(_angle, math::kUp);
        if (_rigidbody) {
            _rigidbody->MoveRotation(q);
        } else {
            t.SetRotation(q);
        }
        return;
    }
    const engine::Vec3 centre = pivot ? pivot->position() : t.position();
    const engine::Quat turn = math::AngleAxis(speed * dt, _realAxis);
    // Swings the offset from the centre: half a turn about up takes an object at (1, 0, 0) around
    // the origin to (-1, 0, 0). The same turn is applied to its rotation, so it keeps the same
    // side towards the pivot.
    const engine::Vec3 p = centre + math::Rotate(turn, t.position() - centre);
    const engine::Quat q = turn * t.rotation();
    if (_rigidbody) {
        _rigidbody->MovePosition(p);
        _rigidbody->MoveRotation(q);
    } else {
        t.SetPositionAndRotation(p, q);
    }
}

void RotateAround::Reflect(engine::Reflector<RotateAround>& r) {
    using C = RotateAround;
    r.Field("speed", &C::speed);
    r.Field("axis", &C::axis);
    r.Field("pivot", &C::pivot);
    r.Field("space", &C::space);
    r.Field("useLimits", &C::useLimits);
    r.Field("limits", &C::limits);
    r.Field("usePhysic", &C::usePhysic);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::RotateAround)
