#pragma once
// Turns its object about a line through a pivot, in the frame tick or in the physics step; with
// limits it swings its world y rotation between the two limit angles instead.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/SpaceEnum.h"

namespace engine {
class Rigidbody;
}

namespace TamselTemplate::Helper {

class RotateAround : public engine::Component {
public:
    static void Reflect(engine::Reflector<RotateAround>& r);

    // Degrees per second.
    float speed = 100.0f;
    engine::Vec3 axis{0, 0, 1};
    // Its own transform when unset.
    engine::Ref<engine::Transform> pivot;
    engine::Space space = engine::Space::Self;
    bool useLimits = false;
    // Lower and upper angle in degrees.
    engine::Vec2 limits{30.0f, 180.0f};
    // Turn in the physics step (through the body of the object, when it has one).
    bool usePhysic = false;

    float currentAngle() const { return _angle; }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Turn(float dt);

    float _angle = 0.0f;
    bool _increasing = true;
    engine::Vec3 _realAxis{0.0f};
    engine::Ref<engine::Rigidbody> _rigidbody;
};

}  // namespace TamselTemplate::Helper
