/*
 * Applies one designer-chosen value to an animator when the object is created. parameterType
 * selects both the animator setter that is called and the value field it reads; the other value
 * fields are ignored. OnValidate works apart from this and derives its flags from the same
 * parameterType.
 */
#include "template/helper/AnimatorSetter.h"

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/render/Animator.h"

namespace TamselTemplate::Helper {

void AnimatorSetter::OnCreate() {
    auto* animator = GetComponent<engine::Animator>();
    if (animator == nullptr) {
        // Without an animator the error is logged and nothing is set; OnCreate does not try again.
        engine::Log::Error("AnimatorSetter on " + name() + " has no animator to set");
        return;
    }
    switch (parameterType) {
        case ParameterType::Float:
            animator->SetFloat(parameterName, floatValue);
            break;
        case ParameterType::Int:
            animator->SetInt(parameterName, intValue);
            break;
        case ParameterType::Boolean:
            animator->SetBool(parameterName, booleanValue);
            break;
        case ParameterType::Trigger:
            // A trigger carries no value, so only the name matters here.
            animator->SetTrigger(parameterName);
            break;
    }
}

// At most one flag is true after this call. Trigger leaves all three false, as it has no value to
// edit.
void AnimatorSetter::OnValidate() {
    _isBoolean = parameterType == ParameterType::Boolean;
    _isFloat = parameterType == ParameterType::Float;
    _isInt = parameterType == ParameterType::Int;
}

void AnimatorSetter::Reflect(engine::Reflector<AnimatorSetter>& r) {
    using C = AnimatorSetter;
    r.Field("parameterName", &C::parameterName);
    r.Field("parameterType", &C::parameterType);
    r.Field("floatValue", &C::floatValue);
    r.Field("intValue", &C::intValue);
    r.Field("booleanValue", &C::booleanValue);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::AnimatorSetter)
