/*
 * Shows the win or the fail panel when the controller reports the result, and passes the player's
 * choice back to it. Both panels are hidden whenever the screen is switched off, so a result
 * handler only has to turn on its own panel. The next and restart actions hide the screen and then
 * ask the controller for the level.
 */
#include "template/ui/LevelEndUIController.h"

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"

namespace TamselTemplate::UI {

void LevelEndUIController::Initialize() {
    UIElement::Initialize();
    if (!gameController_) return;
    gameController_->OnGameLost.Subscribe(this, &LevelEndUIController::LevelFailed);
    gameController_->OnGameWin.Subscribe(this, &LevelEndUIController::LevelWin);
    // A level reached otherwise than through this screen's buttons (the debug panel's jump) does
    // not start under the last level's result.
    gameController_->OnNewLevelLoaded.Subscribe(this, &UIElement::Deactivate);
}

void LevelEndUIController::SetActive(bool activate) {
    UIElement::SetActive(activate);
    // Without this a panel would keep its own active state and appear again beside the next
    // result.
    if (!activate) HidePanels();
}

void LevelEndUIController::PrepareForBuild() {
    UIElement::PrepareForBuild();
    HidePanels();
}

void LevelEndUIController::HidePanels() {
    if (levelFailPanel) levelFailPanel->SetActive(false);
    if (levelWinPanel) levelWinPanel->SetActive(false);
}

void LevelEndUIController::LevelWin() {
    Activate();
    if (levelWinPanel) levelWinPanel->SetActive(true);
}

void LevelEndUIController::LevelFailed() {
    Activate();
    if (levelFailPanel) levelFailPanel->SetActive(true);
}

void LevelEndUIController::NextLevel() {
    // The screen is hidden before the controller acts, so it cannot cover or undo anything the
    // level change shows.
    Deactivate();
    gameController_->IncreaseLevel();
}

void LevelEndUIController::RestartLevel() {
    Deactivate();
    gameController_->ReloadLevel();
}

void LevelEndUIController::Reflect(engine::Reflector<LevelEndUIController>& r) {
    using C = LevelEndUIController;
    r.Base<UIElement>();
    r.Field("levelFailPanel", &C::levelFailPanel);
    r.Field("levelWinPanel", &C::levelWinPanel);
    r.Method("LevelWin", &C::LevelWin);
    r.Method("LevelFailed", &C::LevelFailed);
    r.Method("NextLevel", &C::NextLevel);
    r.Method("RestartLevel", &C::RestartLevel);
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::LevelEndUIController)
