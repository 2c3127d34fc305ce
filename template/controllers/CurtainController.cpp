/*
 * Closes and opens a two-panel curtain by tweening panel widths between zero and half the root
 * canvas. StartUp caches that canvas, shuts the curtain without animation and opens it a quarter
 * of a second later. curtainsOpened_ is the shared state: CloseCurtain and CloseCurtainDirectly
 * act when it is true, OpenCurtain when it is false. A callback runs at the end of the left
 * panel's tween, or at once when there is nothing to wait for.
 */
#include "template/controllers/CurtainController.h"

#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace TamselTemplate::Controllers {

namespace {

// Tweens a panel's width with the default easing; onComplete may be empty.
void TweenWidth(engine::RectTransform& panel, float to, float duration, float delay,
                std::function<void()> onComplete) {
    engine::Ref<engine::RectTransform> ref = panel;
    auto t = engine::tween::ToFloat(
        panel, [ref] { return ref->rect().width; },
        [ref](float w) {
            // The height is read again at each step, so a layout change during the tween is kept.
            ref->SetSize({w, ref->rect().height});
        },
        to, duration);
    t.SetDelay(delay);
    if (onComplete) t.OnComplete(std::move(onComplete));
}

// The outermost canvas at or above o; null when o lies in none.
engine::Canvas* RootCanvasOf(engine::SceneObject& o) {
    engine::Canvas* root = nullptr;
    for (engine::Transform* t = &o.transform(); t != nullptr; t = t->parent()) {
        // Later finds overwrite earlier ones on the way up, which leaves the outermost canvas in
        // root.
        if (auto* c = t->sceneObject().GetComponent<engine::Canvas>()) root = c;
    }
    return root;
}

}  // namespace

void CurtainController::Start() {
    StartRoutine(StartUp());
}

engine::Routine CurtainController::StartUp() {
    if (engine::Canvas* canvas = RootCanvasOf(sceneObject())) {
        canvas_ = &canvas->rectTransform();
    } else {
        engine::Log::Warning("The curtain of '" + sceneObject().name +
                             "' lies in no canvas: it has no width to close to");
    }
    CloseCurtainDirectly();
    co_await engine::Seconds(0.25f);
    OpenCurtain({}, 0.0f);
}

float CurtainController::HalfCanvasWidth() const {
    // A canvas 1080 wide gives 540, so two panels of that width add up to the whole.
    if (canvas_) return canvas_->rect().width * 0.5f;
    // Before the first frame (or once the canvas is gone) the canvas is looked up on the spot.
    engine::Canvas* canvas = RootCanvasOf(sceneObject());
    return canvas ? canvas->rectTransform().rect().width * 0.5f : 0.0f;
}

void CurtainController::SetWidth(engine::RectTransform& panel, float width) {
    panel.SetSize({width, panel.rect().height});
}

void CurtainController::CloseCurtain(Helper::TamselCallback callback) {
    // Already closed or closing: the caller still gets its callback, so code waiting on it goes
    // on.
    if (!curtainsOpened_) {
        if (callback) callback();
        return;
    }
    const float half = HalfCanvasWidth();
    for (auto* panel : {leftCurtain.Get(), rightCurtain.Get()}) {
        if (panel == nullptr) continue;
        panel->sceneObject().SetActive(true);
        SetWidth(*panel, 0.0f);
    }
    if (rightCurtain) TweenWidth(*rightCurtain, half, curtainAnimDuration, 0.0f, {});
    if (leftCurtain) {
        // Both tweens last equally long, so hanging the callback on one of them reports the end of
        // both and calls it once.
        TweenWidth(*leftCurtain, half, curtainAnimDuration, 0.0f, std::move(callback));
    } else if (callback) {
        callback();
    }
    // Set as the tweens start, not when they end, so a second CloseCurtain during the animation
    // takes the early return.
    curtainsOpened_ = false;
}

void CurtainController::OpenCurtain(Helper::TamselCallback callback, float delay) {
    if (curtainsOpened_) {
        if (callback) callback();
        return;
    }
    const float half = HalfCanvasWidth();
    for (auto* panel : {leftCurtain.Get(), rightCurtain.Get()}) {
        // Set before the delay starts, so the panels cover the current canvas width while they
        // wait, even if it changed since closing.
        if (panel != nullptr) SetWidth(*panel, half);
    }
    if (rightCurtain) TweenWidth(*rightCurtain, 0.0f, curtainAnimDuration, delay, {});
    if (leftCurtain) {
        TweenWidth(*leftCurtain, 0.0f, curtainAnimDuration, delay, std::move(callback));
    } else if (callback) {
        callback();
    }
    curtainsOpened_ = true;
}

void CurtainController::CloseCurtainDirectly() {
    // On a curtain that is already closed the widths stay as they are, even if the canvas has
    // changed size.
    if (!curtainsOpened_) return;
    const float half = HalfCanvasWidth();
    for (auto* panel : {leftCurtain.Get(), rightCurtain.Get()}) {
        if (panel == nullptr) continue;
        SetWidth(*panel, half);
        panel->sceneObject().SetActive(true);
    }
    curtainsOpened_ = false;
    engine::Log::Info("Curtain is closed!");
}

void CurtainController::Reflect(engine::Reflector<CurtainController>& r) {
    using C = CurtainController;
    r.Field("leftCurtain", &C::leftCurtain);
    r.Field("rightCurtain", &C::rightCurtain);
    r.Field("curtainAnimDuration", &C::curtainAnimDuration);
    r.Field("curtainLevelLoadDuration", &C::curtainLevelLoadDuration);
    r.Method("CloseCurtainDirectly", &C::CloseCurtainDirectly);
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::CurtainController)
