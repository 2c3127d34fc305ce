/*
 * Supplies the state that presses rely on: which graphic stands for the element, and whether it
 * can be used now.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::OnCreate() {
    // A graphic that is already set is kept.
    if (!targetGraphic) targetGraphic = sceneObject().GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    // The flag would otherwise stay set if the element is disabled while a finger holds it.
    pressed_ = false;
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

void Selectable::Reflect(Reflector<Selectable>& r) {
    r.Field("interactable", &Selectable::interactable);
    r.Field("targetGraphic", &Selectable::targetGraphic);
}

}  // namespace engine
