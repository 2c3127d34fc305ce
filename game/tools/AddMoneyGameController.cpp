/*
 * Earns a fixed 100 through the game controller by a method exposed to reflection; without a
 * controller nothing happens.
 */
#include "game/tools/AddMoneyGameController.h"

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"

void AddMoneyGameController::AddGameMoney() {
    if (auto gc = TamselTemplate::Controllers::GameController::Request()) gc->EarnMoney(100);
}

void AddMoneyGameController::Reflect(engine::Reflector<AddMoneyGameController>& r) {
    r.Method("AddGameMoney", &AddMoneyGameController::AddGameMoney);
}

ENGINE_REFLECT(AddMoneyGameController)
