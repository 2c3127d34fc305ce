/*
 * Writes the game manager's level money into a label each time UpdateText is called.
 */
#include "game/tools/MoneyCounterDebugScript.h"

#include "engine/data/Reflect.h"
#include "engine/ui/Label.h"
#include "template/managers/GameManager.h"

void MoneyCounterDebugScript::UpdateText() {
    auto gm = TamselTemplate::Managers::GameManager::Request();
    // Without a manager or a label the call does nothing, and the old text stays.
    if (!gm || !moneyText) return;
    moneyText->text = std::to_string(gm->LevelMoney());
}

void MoneyCounterDebugScript::Reflect(engine::Reflector<MoneyCounterDebugScript>& r) {
    r.Field("moneyText", &MoneyCounterDebugScript::moneyText);
    r.Method("UpdateText", &MoneyCounterDebugScript::UpdateText);
}

ENGINE_REFLECT(MoneyCounterDebugScript)
