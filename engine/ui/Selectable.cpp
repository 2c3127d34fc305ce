#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::OnCreate() {
    if (!targetGraphic) targetGraphic = sceneObject().GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    pressed_ = false;
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

}  // namespace engine
