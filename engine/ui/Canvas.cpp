/*
 * Puts canvases into the UI system while they are enabled and fits root canvases to the screen.
 * OnEnable lays the canvas out before handing it over, and the UI system calls LayOnScreen again
 * whenever it rebuilds or lays the root out anew.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Canvas::OnCreate() {
    if (sceneObject().GetComponent<RectTransform>() == nullptr)
        sceneObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    LayOnScreen();
    engine().GetService<UISystem>().AddCanvas(*this);
}

void Canvas::LayOnScreen() {
    // A nested canvas keeps the placement its own RectTransform gives it.
    if (!isRootCanvas()) return;
    const Vec2 screen(float(engine().application.screenWidth),
                      float(engine().application.screenHeight));
    RectTransform* rt = sceneObject().GetComponent<RectTransform>();
    const Vec2 pivot = rt ? rt->pivot() : Vec2(0.5f);
    Transform& t = transform();
    // With pivot (0.5, 0.5) on a 1920 by 1080 screen the position is (960, 540), which puts the
    // lower left corner at (0, 0).
    t.SetLocalPosition({pivot.x * screen.x, pivot.y * screen.y, 0});
    t.SetLocalRotation(math::Identity());
    t.SetLocalScale(Vec3(1.0f));
    if (rt) rt->SetSizeDelta(screen);
}

void Canvas::OnDisable() {
    if (UISystem* ui = engine().FindService<UISystem>()) ui->RemoveCanvas(*this);
}

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p != nullptr; p = p->parent()) {
        // A canvas above counts even when it is disabled.
        if (p->sceneObject().GetComponent<Canvas>() != nullptr) return false;
    }
    return true;
}

RectTransform& Canvas::rectTransform() const {
    RectTransform* r = sceneObject().GetComponent<RectTransform>();
    if (r == nullptr) throw MissingReference("RectTransform");
    return *r;
}

void Canvas::Reflect(Reflector<Canvas>& r) {
    r.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine

ENGINE_REFLECT(engine::Canvas)
