#include "template/ui/TutorialHand.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace TamselTemplate::UI {

void TutorialHand::OnEnable() {
    // The graphics and their own alphas are taken once, the first time the hint shows.
    if (graphics_.empty()) {
        for (engine::Graphic* g : sceneObject().GetComponentsInChildren<engine::Graphic>(true)) {
            graphics_.emplace_back(g);
            alphas_.push_back(g->color.a);
        }
    }
    if (hand && !homeKnown_) {
        home_ = hand->anchoredPosition();
        homeKnown_ = true;
    }
    phase_ = 0.0f;
    dragged_ = false;
    fade_ = 0.0f;
    SetAlpha(1.0f);
    if (hand) hand->SetAnchoredPosition(home_);
}

void TutorialHand::Update() {
    // Game time: a pause stops the hand with the rest of the game.
    const float dt = engine().time.deltaTime;
    if (!dragged_) {
        for (const engine::Finger& f : engine().GetService<engine::TouchInputSystem>().fingers()) {
            const engine::Vec2 d = f.screenPosition - f.startScreenPosition;
            if (!f.startedOverUI && d.x * d.x + d.y * d.y >= dragDistance * dragDistance)
                dragged_ = true;
        }
    }
    if (dragged_) {
        if (fade_ >= 1.0f) return;
        fade_ = fadeDuration > 0.0f ? std::min(1.0f, fade_ + dt / fadeDuration) : 1.0f;
        SetAlpha(1.0f - fade_);
    }
    if (!hand || sweepPeriod <= 0.0f) return;
    phase_ = std::fmod(phase_ + dt / sweepPeriod, 1.0f);
    const float angle = phase_ * 2.0f * 3.14159265f;
    // Eased at the ends as a finger slows to turn; it leans into the way it goes.
    hand->SetAnchoredPosition({home_.x + std::sin(angle) * sweepWidth, home_.y});
    hand->transform().SetLocalEulerAngles({0.0f, 0.0f, -std::cos(angle) * tilt});
}

void TutorialHand::SetAlpha(float factor) {
    for (size_t i = 0; i < graphics_.size(); ++i)
        if (graphics_[i]) graphics_[i]->color.a = alphas_[i] * factor;
}

void TutorialHand::Reflect(engine::Reflector<TutorialHand>& r) {
    using C = TutorialHand;
    r.Field("hand", &C::hand);
    r.Field("sweepWidth", &C::sweepWidth);
    r.Field("sweepPeriod", &C::sweepPeriod);
    r.Field("tilt", &C::tilt);
    r.Field("dragDistance", &C::dragDistance);
    r.Field("fadeDuration", &C::fadeDuration);
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::TutorialHand)
