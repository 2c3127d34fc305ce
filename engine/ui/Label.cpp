/*
 * Registers the label's fields after those of Graphic, and SetText by name so that an event can
 * call it; drawing is left to others.
 */
#include "engine/ui/Label.h"

#include "engine/data/Reflect.h"

namespace engine {

void Label::Reflect(Reflector<Label>& r) {
    r.Base<Graphic>();
    r.Field("text", &Label::text);
    r.Field("fontSize", &Label::fontSize, engine::NonNegative);
    r.Field("alignment", &Label::alignment);
    r.Field("outlineColor", &Label::outlineColor);
    r.Field("outlineWidth", &Label::outlineWidth);
    r.Field("shrinkToFit", &Label::shrinkToFit);
    r.Method("SetText", &Label::SetText);
}

}  // namespace engine

ENGINE_REFLECT(engine::Label)
