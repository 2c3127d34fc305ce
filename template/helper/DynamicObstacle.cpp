/*
 * Moves an obstacle along a repeating path. Start records the anchor points and the phase, and
 * Update then runs Slide or Swing according to movementType. Both set the position from those
 * fixed anchors instead of adding to the last position, so moving the object from elsewhere has no
 * lasting effect.
 */
#include "template/helper/DynamicObstacle.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

using engine::Vec3;
namespace math = engine::math;

void DynamicObstacle::Start() {
    const Vec3 p = transform().position();
    // Placed so that Swing at angle 0 puts the obstacle back exactly where it started.
    _orbitCenter = p + orbitDirection * orbitDistance;
    _initialPosition = p;
    movementAxis = math::Normalize(movementAxis);
    if (movementType == Types::Rotation) {
        // Finds the phase whose sine gives the starting angle: with rotateAngle 30 and angle 7.5
        // it is asin(0.5), about 0.52. Beyond half of rotateAngle the ratio leaves -1 to 1 and
        // asin has no result.
        _timeOffset = std::asin(angle / (rotateAngle * 0.5f));
        if (reversed) _timeOffset -= math::kPi;
    }
}

void DynamicObstacle::Update() {
    if (movementType == Types::Rotation) {
        Swing();
    } else {
        Slide();
    }
}

void DynamicObstacle::Slide() {
    // In Self space the axis is turned with the object every frame, so rotating the object also
    // turns its path.
    const Vec3 axis = movementSpace == engine::Space::Self
                          ? transform().TransformDirection(movementAxis)
                          : movementAxis;
    const auto time = static_cast<float>(engine().time.time);
    // Maps the sine from -1..1 to 0..1. A sine of 0 gives 0.5, the placed position; with
    // movementDistance 10 the ends lie 5 units either side.
    movementRatio = (std::sin((_timeOffset + time) * movementSpeed) + 1.0f) * 0.5f;
    const float t = math::Clamp01(movementRatio);
    const Vec3 half = axis * movementDistance * 0.5f;
    const Vec3 from = _initialPosition + half;
    const Vec3 to = _initialPosition - half;
    transform().SetPosition(from + (to - from) * t);
}

void DynamicObstacle::Swing() {
    if (pingPong) {
        const auto time = static_cast<float>(engine().time.time);
        // With rotateAngle 30 this runs between -15 and 15 degrees.
        angle = rotateAngle * std::sin((time + _timeOffset) * rotateSpeed) * 0.5f;
    } else {
        const float step = engine().time.deltaTime * rotateSpeed;
        // Continuous mode accumulates angle from its starting value, and reversed flips the
        // direction.
        angle += reversed ? -step : step;
    }
    // The swing turns about the forward axis. orbitDirection is used as given, so its length
    // scales the radius along with orbitDistance.
    const Vec3 v = math::Rotate(math::AngleAxis(angle, math::kForward), orbitDirection);
    const Vec3 p = _orbitCenter - v * orbitDistance;
    transform().SetPosition(p);
    if (lookAtOrbit) {
        const Vec3 toCentre = math::Normalize(_orbitCenter - p);
        // A zero direction has nothing to face, so the rotation is left as it is.
        if (math::SqrMagnitude(toCentre) > 0.0f)
            transform().SetRotation(math::FromToRotation(math::kUp, toCentre));
    }
}

void DynamicObstacle::Reflect(engine::Reflector<DynamicObstacle>& r) {
    using C = DynamicObstacle;
    r.Field("movementType", &C::movementType);
    r.Field("reversed", &C::reversed);
    r.Field("movementDistance", &C::movementDistance);
    r.Field("movementSpeed", &C::movementSpeed);
    r.Field("movementAxis", &C::movementAxis);
    r.Field("movementSpace", &C::movementSpace);
    r.Field("movementRatio", &C::movementRatio);
    r.Field("pingPong", &C::pingPong);
    r.Field("orbitDirection", &C::orbitDirection);
    r.Field("rotateAngle", &C::rotateAngle);
    r.Field("orbitDistance", &C::orbitDistance);
    r.Field("rotateSpeed", &C::rotateSpeed);
    r.Field("lookAtOrbit", &C::lookAtOrbit);
    r.Field("angle", &C::angle);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::DynamicObstacle)
