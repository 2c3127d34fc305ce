/*
 * Shows the start screen for each announced level and hides it once the game starts. In between, a
 * finger touch is passed to the controller as the start signal.
 */
#include "template/ui/LevelStartUIController.h"

#include "engine/data/Reflect.h"
#include "engine/input/TouchInput.h"
#include "template/controllers/GameController.h"

namespace TamselTemplate::UI {

void LevelStartUIController::Initialize() {
    UIElement::Initialize();
    if (!gameController_) return;
    gameController_->OnNewLevelLoaded.Subscribe(this, &UIElement::Activate);
    gameController_->OnGameStarted.Subscribe(this, &UIElement::Deactivate);
    engine::TouchInput::OnFingerDown().Subscribe(this, &LevelStartUIController::OnFingerTouch);
}

void LevelStartUIController::OnFingerTouch(const engine::Finger& finger) {
    // The touch subscription stays in place while the screen is hidden, so touches during play or
    // on other screens must be filtered out here.
    if (!IsActive() || finger.startedOverUI || !gameController_ || gameController_->IsGameStarted) {
        return;
    }
    gameController_->StartGame();
}

void LevelStartUIController::Reflect(engine::Reflector<LevelStartUIController>& r) {
    r.Base<UIElement>();
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::LevelStartUIController)
