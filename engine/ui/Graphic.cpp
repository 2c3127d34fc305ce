/*
 * Tells the UI system to look at its elements again whenever a graphic is enabled, disabled or
 * destroyed, and finds the rectangle and canvas a graphic belongs to by looking them up on each
 * call.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Graphic::OnEnable() {
    engine().GetService<UISystem>().Invalidate();
}

void Graphic::OnDisable() {
    if (UISystem* ui = engine().FindService<UISystem>()) ui->Invalidate();
}

void Graphic::OnDestroy() {
    if (UISystem* ui = engine().FindService<UISystem>()) ui->Invalidate();
}

RectTransform* Graphic::rectTransform() const {
    return sceneObject().GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    for (Transform* t = &transform(); t != nullptr; t = t->parent()) {
        // The walk starts at the graphic's own object and passes over a disabled canvas to the
        // next one up.
        if (Canvas* c = t->sceneObject().GetComponent<Canvas>(); c && c->enabled()) return c;
    }
    return nullptr;
}

void Graphic::Reflect(Reflector<Graphic>& r) {
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
