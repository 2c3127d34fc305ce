/*
 * Start gathers the graphics below this object and makes them opaque. FadeIn and FadeOut then run
 * one tween that reads its colour from the first graphic and writes the alpha to the whole list.
 * The fadedIn_ flag turns a repeated call in the same direction into a no-op.
 */
#include "template/ui/LoadingScreen.h"

#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"

namespace TamselTemplate::UI {

void LoadingScreen::Start() {
    graphics_.clear();
    for (engine::Graphic* g : GetComponentsInChildren<engine::Graphic>()) graphics_.emplace_back(g);
    SetAlpha(1.0f);
}

void LoadingScreen::SetAlpha(float alpha) {
    for (auto& g : graphics_) {
        if (g) g->color.a = alpha;
    }
}

void LoadingScreen::Fade(float from, float to) {
    SetAlpha(from);
    // The tween's getter reads the first graphic, so no tween starts without one.
    if (graphics_.empty() || !graphics_.front()) return;
    engine::Ref<LoadingScreen> self = this;
    engine::Ref<engine::Graphic> first = graphics_.front();
    engine::tween::ToAlpha(
        *this, [first] { return first->color; }, [self](engine::Color c) { self->SetAlpha(c.a); },
        to, fadeDuration);
}

void LoadingScreen::FadeIn() {
    if (fadedIn_) return;
    Fade(0.0f, 1.0f);
    // Set as the fade begins, so fadedIn() is already true while the alpha is still rising.
    fadedIn_ = true;
}

void LoadingScreen::FadeOut() {
    if (!fadedIn_) return;
    Fade(1.0f, 0.0f);
    fadedIn_ = false;
}

void LoadingScreen::Reflect(engine::Reflector<LoadingScreen>& r) {
    r.Field("fadeDuration", &LoadingScreen::fadeDuration);
    r.Method("FadeIn", &LoadingScreen::FadeIn);
    r.Method("FadeOut", &LoadingScreen::FadeOut);
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::LoadingScreen)
