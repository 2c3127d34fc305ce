/*
 * Registers the world text's own fields and its setter with the reflector under string names.
 */
#include "engine/text/Text3D.h"

#include "engine/data/Reflect.h"

namespace engine {

void Text3D::Reflect(Reflector<Text3D>& r) {
    r.Field("text", &Text3D::text);
    r.Field("color", &Text3D::color);
    r.Field("fontSize", &Text3D::fontSize, engine::NonNegative);
    r.Field("alignment", &Text3D::alignment);
    r.Field("outlineColor", &Text3D::outlineColor);
    r.Field("outlineWidth", &Text3D::outlineWidth);
    // NonNegative still admits 0, the value that stands for no limit.
    r.Field("maxWidth", &Text3D::maxWidth, engine::NonNegative);
    r.Method("SetText", &Text3D::SetText);
}

}  // namespace engine

ENGINE_REFLECT(engine::Text3D)
