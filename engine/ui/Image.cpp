/*
 * Works out how much of an image is shown and registers its fields on top of those of Graphic.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/data/Reflect.h"

namespace engine {

float Image::FillFraction() const {
    if (type != ImageType::Filled) return 1.0f;
    // NaN is caught before the clamp, since it compares false with every bound. Otherwise 1.3
    // gives 1 and -0.2 gives 0.
    if (std::isnan(fillAmount)) return 0.0f;
    return math::Clamp01(fillAmount);
}

void Image::Reflect(Reflector<Image>& r) {
    r.Base<Graphic>();
    r.Field("sprite", &Image::sprite);
    r.Field("type", &Image::type);
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillOrigin", &Image::fillOrigin);
    r.Field("fillAmount", &Image::fillAmount);
    r.Field("fillClockwise", &Image::fillClockwise);
    r.Field("cornerRadius", &Image::cornerRadius);
    r.Field("edgeHeight", &Image::edgeHeight);
    r.Field("edgeShade", &Image::edgeShade);
}

}  // namespace engine

ENGINE_REFLECT(engine::Image)
