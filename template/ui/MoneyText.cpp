/*
 * Start uses type to pick the source of the amount, subscribes Show to that source's change event
 * and shows the present amount. Show hands the decimal text to the inherited UpdateText, which
 * adds prefix and suffix.
 */
#include "template/ui/MoneyText.h"

#include <string>

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"
#include "template/managers/GameManager.h"

namespace TamselTemplate::UI {

void MoneyText::Start() {
    if (type == Types::TotalMoney) {
        gameController_ = Controllers::GameController::Request();
        if (!gameController_) return;
        gameController_->OnMoneyChanged.Subscribe(this, &MoneyText::Show);
        // Fills the label at once instead of leaving it until the next change.
        Show(gameController_->Money);
    } else if (type == Types::LevelMoney) {
        gameManager_ = Managers::GameManager::Request();
        if (!gameManager_) return;
        gameManager_->levelMoneyChanged.Subscribe(this, &MoneyText::Show);
        Show(gameManager_->LevelMoney());
    }
}

void MoneyText::UpdateLabel() {
    // A TotalMoney label never sets gameManager_, so the manager is requested here.
    auto manager = gameManager_ ? gameManager_ : Managers::GameManager::Request();
    if (manager) Show(manager->LevelMoney());
}

void MoneyText::Show(int amount) {
    UpdateText(std::to_string(amount));
}

void MoneyText::Reflect(engine::Reflector<MoneyText>& r) {
    using C = MoneyText;
    r.Base<TextController>();
    r.Field("type", &C::type);
    r.Method("UpdateLabel", &C::UpdateLabel);
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::MoneyText)
