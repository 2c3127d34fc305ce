#pragma once
// The floating on-screen joystick of the idle area: a finger going down anywhere places the base
// and the knob under it; while it touches, the knob follows it within maximumRange widths of the
// base and the offset in screen pixels is announced every frame. The joystick is visible exactly
// while a finger is down.
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/data/DataCheck.h"
#include "engine/data/ReflectFwd.h"
#include "engine/input/Finger.h"
#include "engine/ui/RectTransform.h"
#include "template/helper/Singleton.h"

namespace ActionIdleMovement {

class JoystickController : public TamselTemplate::Helper::Singleton<JoystickController>,
                           public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<JoystickController>& r);

    // Maximum range for the joystick knob.
    float maximumRange = 1.0f;
    // Center of the joystick. This will not move.
    engine::Ref<engine::RectTransform> center;
    // Knob of the joystick. This transform moves with the finger in the screen.
    engine::Ref<engine::RectTransform> knob;
    // Knob position minus centre position, in screen pixels.
    engine::Vec2 joystickVector{0.0f};

    engine::Event<engine::Vec2> OnJoystickUpdate;
    engine::Event<> OnJoystickStart;
    engine::Event<> OnJoystickEnd;

    float Magnitude() const;
    // joystickVector over its length, z = 0; zero for a length of 1e-5 or less.
    engine::Vec3 Direction() const;
    void ShowJoystick(bool activate);

    void FingerDown(const engine::Finger& finger);
    void FingerUpdate(const engine::Finger& finger);
    void FingerUp(const engine::Finger& finger);

    // Both graphics must be given.
    void CheckData(std::vector<std::string>& problems) const override;

    void Start() override;
    void OnDestroy() override;
};

}  // namespace ActionIdleMovement
