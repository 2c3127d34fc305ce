/*
 * Registers the canvas text with the reflector under string names.
 */
#include "engine/text/ScreenText.h"

#include "engine/data/Reflect.h"

namespace engine {

void ScreenText::Reflect(Reflector<ScreenText>& r) {
    r.Base<Graphic>();
    // Each name is given apart from its member pointer, so renaming the C++ member leaves the name
    // unchanged.
    r.Field("text", &ScreenText::text);
    r.Field("fontSize", &ScreenText::fontSize, engine::NonNegative);
    r.Field("alignment", &ScreenText::alignment);
    r.Field("outlineColor", &ScreenText::outlineColor);
    r.Field("outlineWidth", &ScreenText::outlineWidth);
    r.Method("SetText", &ScreenText::SetText);
}

}  // namespace engine

ENGINE_REFLECT(engine::ScreenText)
