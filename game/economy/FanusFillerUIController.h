#pragma once
// The win screen's fanus progress bar: fills from the level's start progress to its end progress
// and announces a newly unlocked fanus once the fill is done. Every win starts it again.
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
template <class T>
class Reflector;
class Image;
class Label;
class SceneObject;
}  // namespace engine

class FanusFillerUIController : public engine::Component {
public:
    static void Reflect(engine::Reflector<FanusFillerUIController>& r);

    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Label> fillPercentText;
    // Shown only when the level unlocked a new fanus.
    engine::Ref<engine::SceneObject> newFanusText;
    // 0..1.
    float fillPercent = 0.0f;
    float fillDuration = 0.3f;
    bool isNewFanusUnlocked = false;

    // Hides the notice and starts the fill (a fill still running is stopped first).
    void StartFill();
    engine::Routine StartIncreasingBarPercent();
    // "%" then floor(fillPercent * 100): a fill of 0.5 reads %50.
    void UpdateTextAndBar();
    void CheckIfNewFanusUnlocked();

    void Start() override;

private:
    engine::RoutineId fill_;
    engine::tween::Tween fillTween_;
};
