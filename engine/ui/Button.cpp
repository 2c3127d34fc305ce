/*
 * Registers a button's event and its Click method by name; presses and code both reach onClick
 * through Click, which does nothing unless IsInteractable holds.
 */
#include "engine/ui/Button.h"

#include "engine/data/Reflect.h"

namespace engine {

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::Reflect(Reflector<Button>& r) {
    r.Base<Selectable>();
    r.Field("onClick", &Button::onClick);
    r.Method("Click", &Button::Click);
}

}  // namespace engine

ENGINE_REFLECT(engine::Button)
