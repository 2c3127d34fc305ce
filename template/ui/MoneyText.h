#pragma once
// A label bound to the wallet or to the level money.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "template/ui/TextController.h"

namespace TamselTemplate::Controllers {
class GameController;
}
namespace TamselTemplate::Managers {
class GameManager;
}

namespace TamselTemplate::UI {

class MoneyText : public TextController {
public:
    static void Reflect(engine::Reflector<MoneyText>& r);
    enum class Types { TotalMoney = 0, LevelMoney = 1 };
    Types type = Types::TotalMoney;

    void Start() override;
    // Shows the game manager's current level money.
    void UpdateLabel();

private:
    void Show(int amount);
    engine::Ref<Controllers::GameController> gameController_;
    engine::Ref<Managers::GameManager> gameManager_;
};

ENGINE_ENUM(MoneyText::Types, TotalMoney, LevelMoney)

}  // namespace TamselTemplate::UI
