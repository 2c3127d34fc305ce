#pragma once
// A simulated body. Its colliders are those on its object and its children (down to another
// body). Dynamic bodies are moved by the simulation and write their placement to the transform
// after every step; kinematic bodies follow their transform (or MovePosition/MoveRotation) and
// push dynamic ones. Every field may change at any time; the world picks changes up before the
// next step.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld;

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    // Linear and angular damping per second (0 keeps the speed).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    // A body resting on a moving kinematic body (or on bodies that rest on it) is frozen to it
    // after a short calm, and thaws when something moves against it, when it is touched by code
    // or when the carrier goes away. Cuts the cost of piles carried around (coins in a jar).
    bool freezeWhenSettled = false;

    Vec3 velocity() const { return velocity_; }
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const { return angularVelocity_; }  // radians per second
    void SetAngularVelocity(const Vec3& w);
    // Applied at the next step (see ForceMode); forces last for that one step.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Kinematic bodies move there during the next step, carrying what rests on them; a dynamic
    // body is placed there at once.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);
    Vec3 position() const;
    Quat rotation() const;

    bool IsSleeping() const { return sleeping_; }
    // True once a dynamic body has fallen below the world's kill height: it is no longer
    // simulated, stays where it fell with no velocity, touches and is found by nothing, and
    // ignores forces and velocities. Placing its transform at or above the kill height again,
    // or rebuilding it (made kinematic, disabled and enabled), brings it back.
    bool HasFallenOut() const { return fallenOut_; }
    // True while frozen to a carrier (see freezeWhenSettled).
    bool IsSettled() const { return settled_; }
    void WakeUp();

    static void Reflect(Reflector<Rigidbody>& r);

    void OnEnable() override;
    void OnDisable() override;
    // Back into the pool at rest: velocities, pending forces and moves are dropped, so that the
    // next spawn starts still.
    void OnDespawn() override;

private:
    friend class PhysicsWorld;
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    Vec3 force_{0.0f};
    Vec3 torque_{0.0f};
    Vec3 deltaV_{0.0f};
    Vec3 deltaW_{0.0f};
    Vec3 torqueImpulse_{0.0f};
    Vec3 movePosition_{0.0f};
    Quat moveRotation_{1, 0, 0, 0};
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    bool velocityDirty_ = false;
    bool wakeRequested_ = false;
    bool sleeping_ = false;
    bool settled_ = false;
    bool fallenOut_ = false;
    uint32_t proxy_ = 0;  // index + 1 into the world's proxies
    bool registered_ = false;
};

}  // namespace engine
