#pragma once
// Easing curves of the tweening library. Every ease maps t in [0, 1] to a value with E(0) = 0 and
// E(1) = 1; back and elastic eases overshoot in between.
#include <optional>
#include <string_view>

#include "engine/data/EnumReflector.h"

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Data files name eases as the enum does ("OutQuad").
ENGINE_ENUM(Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic,
            InOutCubic, InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo,
            OutExpo, InOutExpo, InCirc, OutCirc, InOutCirc, InElastic, OutElastic, InOutElastic,
            InBack, OutBack, InOutBack, InBounce, OutBounce, InOutBounce)

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
// Back overshoot and elastic amplitude when none is given.
inline constexpr float kDefaultOvershoot = 1.70158f;

struct EaseParams {
    // Seconds; elastic eases scale their period with it.
    float duration = 1.0f;
    // Overshoot of the back eases, amplitude of the elastic ones.
    float overshootOrAmplitude = kDefaultOvershoot;
    // Elastic period in seconds; 0 picks 0.3 of the duration (0.45 for InOut).
    float period = 0.0f;
};

// The eased value of t (not clamped: callers pass t in [0, 1]).
float Evaluate(Ease ease, float t, const EaseParams& params = {});

// The enum value's own name ("OutQuad"), as data files spell it.
std::string_view EaseName(Ease ease);
// Empty for an unknown name.
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace engine
