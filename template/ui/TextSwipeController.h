#pragma once
// Slides a UI element into its place from beyond a screen edge, or out beyond an edge.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::UI {

class TextSwipeController : public engine::Component {
public:
    static void Reflect(engine::Reflector<TextSwipeController>& r);
    enum class SwipeDirections { Left = 0, Right = 1, Up = 2, Down = 3 };

    // The slide lasts 1 / swipeSpeed seconds.
    float swipeSpeed = 0.0f;
    float offset = 10.0f;
    bool swipeIn = true;
    SwipeDirections swipdeDirection = SwipeDirections::Left;

    engine::Vec2 homePosition() const { return home_; }

    void OnCreate() override;
    void Swipe();
    void SetAnchorPosition(engine::Vec2 pos);
    void ResetPosition();

private:
    engine::Vec2 home_{0.0f};
};

ENGINE_ENUM(TextSwipeController::SwipeDirections, Left, Right, Up, Down)

}  // namespace TamselTemplate::UI
