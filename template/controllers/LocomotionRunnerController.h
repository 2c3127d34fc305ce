#pragma once
// The runner of a character whose motion comes from its animations: the animator moves and turns
// it, and this only feeds the animator a forward speed and a horizontal blend, 0 full left, 0.5
// straight, 1 full right, from the finger's offset since it went down. Once the finger is lifted
// the blend returns to straight, optionally steering back to the first heading; position and
// heading may be clamped. Headings are the yaw against the first forward, positive to the right.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/ReflectFwd.h"

namespace engine {
class Animator;
struct Finger;
}  // namespace engine

namespace TamselTemplate::Controllers {

class LocomotionRunnerController : public engine::Component {
public:
    static void Reflect(engine::Reflector<LocomotionRunnerController>& r);

    std::string speedParameter = "_speed";
    std::string horizontalParameter = "_horizontal";
    // Written to the speed parameter every frame.
    float movementSpeed = 1.0f;
    // The finger offset, in pixels, that gives a full blend.
    float maxHorizontalInputClamp = 100.0f;
    // Per second, back towards 0.5 once the finger is lifted.
    float horizontalDeceleration = 2.0f;
    bool clampHorizontalAlignment = false;
    float movementRange = 500.0f;
    bool clampRotation = false;
    float maxRotation = 45.0f;
    bool straightenToInitialRotation = false;
    // The angle at which the straightening turn starts to decrease.
    float straightenDecreaseStartAngle = 10.0f;
    float straightenSpeed = 1.0f;

    float horizontal() const { return horizontal_; }
    bool touching() const { return touching_; }
    // Degrees from the first forward about world up, positive when turned right.
    float HeadingAngle() const;

    // One finger of this frame: a finger going down or lifted only starts or ends the touch.
    void FingerUpdate(const engine::Finger& finger);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void WriteHorizontal();
    engine::Quat InitialLook() const;

    engine::Ref<engine::Animator> _animator;
    float horizontal_ = 0.5f;
    engine::Vec3 initialForward_{0, 0, 1};
    bool touching_ = false;
    bool subscribed_ = false;
};

}  // namespace TamselTemplate::Controllers
