#pragma once
// A developer's counter of the level money, written into its label when asked.
#include "engine/data/ReflectFwd.h"
#include "template/helper/Singleton.h"

namespace engine {
class Label;
}

class MoneyCounterDebugScript : public TamselTemplate::Helper::Singleton<MoneyCounterDebugScript> {
public:
    static void Reflect(engine::Reflector<MoneyCounterDebugScript>& r);

    engine::Ref<engine::Label> moneyText;

    void UpdateText();
};
