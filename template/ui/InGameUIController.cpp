/*
 * Shows the element when the game starts and hides it on a win or a loss, by subscribing the base
 * class's methods to the controller's events.
 */
#include "template/ui/InGameUIController.h"

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"

namespace TamselTemplate::UI {

void InGameUIController::Initialize() {
    UIElement::Initialize();
    if (!gameController_) return;
    gameController_->OnGameStarted.Subscribe(this, &UIElement::Activate);
    gameController_->OnGameLost.Subscribe(this, &UIElement::Deactivate);
    gameController_->OnGameWin.Subscribe(this, &UIElement::Deactivate);
    // A game already running will not raise the start event again for this late subscriber.
    if (gameController_->IsGameStarted) Activate();
}

void InGameUIController::Reflect(engine::Reflector<InGameUIController>& r) {
    r.Base<UIElement>();
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::InGameUIController)
