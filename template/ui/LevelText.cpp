/*
 * Keeps a label in step with the controller's level, showing index 0 as "1".
 */
#include "template/ui/LevelText.h"

#include <string>

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"

namespace TamselTemplate::UI {

void LevelText::Start() {
    gameController_ = Controllers::GameController::Request();
    if (!gameController_) return;
    gameController_->OnLevelChanged.Subscribe(this, &LevelText::Show);
    // The event reports only later changes, so the current level is written once by hand.
    Show(gameController_->Level);
}

void LevelText::Show(int levelIndex) {
    UpdateText(std::to_string(levelIndex + 1));
}

void LevelText::Reflect(engine::Reflector<LevelText>& r) {
    r.Base<TextController>();
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::LevelText)
