/*
 * Initialize ties the panel to two game events: GameStarted shows it if the active level's data
 * has a tutorial, and a win hides it.
 */
#include "template/ui/TutorialUIController.h"

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"
#include "template/managers/LevelManager.h"

namespace TamselTemplate::UI {

void TutorialUIController::Initialize() {
    // Must come first, as the base fetches gameController_ and levelManager_, which the rest of
    // the class uses.
    UIElement::Initialize();
    if (!gameController_) return;
    gameController_->OnGameWin.Subscribe(this, &UIElement::Deactivate);
    gameController_->OnGameStarted.Subscribe(this, &TutorialUIController::GameStarted);
}

void TutorialUIController::GameStarted() {
    // Checked at each game start, so the level active at that moment decides.
    if (levelManager_ && levelManager_->ActiveLevelData &&
        levelManager_->ActiveLevelData->hasTutorial) {
        Activate();
    }
}

void TutorialUIController::Reflect(engine::Reflector<TutorialUIController>& r) {
    using C = TutorialUIController;
    r.Base<UIElement>();
    r.Method("GameStarted", &C::GameStarted);
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::TutorialUIController)
