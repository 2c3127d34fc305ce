#pragma once
// Sets one parameter of its object's animator on creation: a float, an int, a bool, or a trigger.
#include <string>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class AnimatorSetter : public engine::Component {
public:
    enum class ParameterType { Float = 0, Int = 1, Boolean = 2, Trigger = 3 };

    static void Reflect(engine::Reflector<AnimatorSetter>& r);

    std::string parameterName;
    ParameterType parameterType = ParameterType::Float;
    float floatValue = 0.0f;
    int intValue = 0;
    bool booleanValue = false;

    void OnCreate() override;
    // Mirrors parameterType into the flags the authoring view reads.
    void OnValidate() override;

private:
    bool _isBoolean = false;
    bool _isFloat = true;
    bool _isInt = false;
};

ENGINE_ENUM(AnimatorSetter::ParameterType, Float, Int, Boolean, Trigger)

}  // namespace TamselTemplate::Helper
