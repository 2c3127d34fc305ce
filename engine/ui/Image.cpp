#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

float Image::FillFraction() const {
    if (type != ImageType::Filled) return 1.0f;
    if (std::isnan(fillAmount)) return 0.0f;
    return math::Clamp01(fillAmount);
}

}  // namespace engine
