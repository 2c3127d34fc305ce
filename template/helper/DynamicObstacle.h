#pragma once
// An obstacle that slides back and forth along an axis, centred on where it was placed, or swings
// around a centre at orbitDistance along orbitDirection. Every slide follows the shared game clock,
// so all slides move in phase.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/SpaceEnum.h"

namespace TamselTemplate::Helper {

class DynamicObstacle : public engine::Component {
public:
    enum class Types { Movement = 0, Rotation = 1 };

    static void Reflect(engine::Reflector<DynamicObstacle>& r);

    Types movementType = Types::Movement;
    bool reversed = false;
    float movementDistance = 10.0f;
    // Radians per second of the slide's sine.
    float movementSpeed = 3.0f;
    engine::Vec3 movementAxis{1, 0, 0};
    engine::Space movementSpace = engine::Space::World;
    // The slide's place between its two ends, 0 to 1; written every frame.
    float movementRatio = 0.0f;
    bool pingPong = false;
    engine::Vec3 orbitDirection{0, 1, 0};
    // Full swing angle in degrees (ping-pong).
    float rotateAngle = 30.0f;
    float orbitDistance = 5.0f;
    // Ping-pong: radians per second of the sine; continuous: degrees per second.
    float rotateSpeed = 1.0f;
    bool lookAtOrbit = false;
    // Degrees; also the starting angle, within half of rotateAngle either way.
    float angle = 0.0f;

    engine::Vec3 orbitCenter() const { return _orbitCenter; }

    void Start() override;
    void Update() override;

private:
    void Slide();
    void Swing();

    engine::Vec3 _initialPosition{0.0f};
    engine::Vec3 _orbitCenter{0.0f};
    float _timeOffset = 0.0f;
};

ENGINE_ENUM(DynamicObstacle::Types, Movement, Rotation)

}  // namespace TamselTemplate::Helper
