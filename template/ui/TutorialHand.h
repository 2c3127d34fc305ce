#pragma once
// The tutorial's drawn hand: while its object is shown the hand sweeps from side to side as a
// finger dragging across the screen would, until the player drags; then the whole hint (every
// graphic under this object) fades out and stays hidden until the object is shown again.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"

namespace engine {
class Graphic;
class RectTransform;
}  // namespace engine

namespace TamselTemplate::UI {

class TutorialHand : public engine::Component {
public:
    static void Reflect(engine::Reflector<TutorialHand>& r);
    // What sweeps: its anchored position moves along x around where it was placed.
    engine::Ref<engine::RectTransform> hand;
    // Half the sweep, in canvas pixels, and the seconds of one sweep there and back.
    float sweepWidth = 130.0f;
    float sweepPeriod = 1.6f;
    // The hand leans this many degrees into the way it moves.
    float tilt = 12.0f;
    // Pixels a finger must travel from where it went down to count as a drag.
    float dragDistance = 24.0f;
    float fadeDuration = 0.35f;

    // Whether the player has dragged since the hint was shown.
    bool dragged() const { return dragged_; }

    void OnEnable() override;
    void Update() override;

private:
    void SetAlpha(float factor);

    std::vector<engine::Ref<engine::Graphic>> graphics_;
    std::vector<float> alphas_;
    engine::Vec2 home_{0.0f};
    bool homeKnown_ = false;
    float phase_ = 0.0f;
    bool dragged_ = false;
    float fade_ = 0.0f;
};

}  // namespace TamselTemplate::UI
