/*
 * OnCreate records the element's resting place as home_, and Swipe tweens between that place and a
 * point past one screen edge. swipeIn decides which of the two is the start, and swipdeDirection
 * picks the axis and side. A slide outwards ends by deactivating the object and putting it back at
 * home_, ready for the next showing.
 */
#include "template/ui/TextSwipeController.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

namespace TamselTemplate::UI {

void TextSwipeController::OnCreate() {
    // Without a RectTransform home_ stays at zero.
    if (auto* rect = GetComponent<engine::RectTransform>()) home_ = rect->anchoredPosition();
}

void TextSwipeController::SetAnchorPosition(engine::Vec2 pos) {
    if (auto* rect = GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(pos);
}

void TextSwipeController::ResetPosition() {
    SetAnchorPosition(home_);
}

void TextSwipeController::Swipe() {
    auto* rect = GetComponent<engine::RectTransform>();
    if (rect == nullptr) return;
    // Written as a negated comparison so that NaN is refused along with zero and negative speeds;
    // the duration below divides by this value.
    if (!(swipeSpeed > 0.0f)) {
        engine::Log::Warning("{}: a swipe speed of {} gives no finite slide", sceneObject().name,
                             swipeSpeed);
        return;
    }
    // The halving is done in integers: a width of 1081 gives 540, and an offset of 10 makes it
    // 550.
    const float halfW = float(engine::Application::screenWidth() / 2) + offset;
    const float halfH = float(engine::Application::screenHeight() / 2) + offset;
    const engine::Vec2 h = home_;
    // Only one axis is replaced below, so the slide runs straight and keeps home's other
    // coordinate. With halfW at 550, Left with swipeIn goes from x = 550 to home's x.
    engine::Vec2 away = h;
    switch (swipdeDirection) {
        // Sliding towards the left comes in from the right edge and leaves by the left one.
        case SwipeDirections::Left:
            away.x = swipeIn ? halfW : -halfW;
            break;
        case SwipeDirections::Right:
            away.x = swipeIn ? -halfW : halfW;
            break;
        case SwipeDirections::Up:
            away.y = swipeIn ? -halfH : halfH;
            break;
        case SwipeDirections::Down:
            away.y = swipeIn ? halfH : -halfH;
            break;
    }
    const engine::Vec2 start = swipeIn ? away : h;
    const engine::Vec2 end = swipeIn ? h : away;
    // The tween is given a getter and an end but no start value, so the element must already stand
    // at its start.
    rect->SetAnchoredPosition(start);
    engine::Ref<engine::RectTransform> ref = rect;
    engine::Ref<TextSwipeController> self = this;
    const bool out = !swipeIn;
    auto t = engine::tween::ToVec2(
        *rect, [ref] { return ref->anchoredPosition(); },
        [ref](engine::Vec2 p) { ref->SetAnchoredPosition(p); }, end, 1.0f / swipeSpeed);
    if (out) {
        t.OnComplete([self] {
            // Hidden first, so the jump back to home_ does not show.
            self->sceneObject().SetActive(false);
            self->ResetPosition();
        });
    }
}

void TextSwipeController::Reflect(engine::Reflector<TextSwipeController>& r) {
    r.Field("swipeSpeed", &TextSwipeController::swipeSpeed);
    r.Field("offset", &TextSwipeController::offset);
    r.Method("Swipe", &TextSwipeController::Swipe);
    r.Method("ResetPosition", &TextSwipeController::ResetPosition);
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::TextSwipeController)
