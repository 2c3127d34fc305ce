#pragma once
// A debug button's target: 100 more in the wallet.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

class AddMoneyGameController : public engine::Component {
public:
    static void Reflect(engine::Reflector<AddMoneyGameController>& r);
    void AddGameMoney();
};
