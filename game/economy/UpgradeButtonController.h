#pragma once
// A level-start upgrade button: shows the price and the level the next purchase reaches, takes
// the open colour when the wallet can pay it, and buys that level when pressed.
#include "engine/core/Math.h"
#include "game/economy/LevelStartUpgradeSystem.h"

namespace engine {
class Label;
}
namespace TamselTemplate::Controllers {
class GameController;
}

class UpgradeButtonController : public engine::Component {
public:
    static void Reflect(engine::Reflector<UpgradeButtonController>& r);

    LevelStartUpgradeSystem::LevelStartUpgradeTypes upgradeType =
        LevelStartUpgradeSystem::LevelStartUpgradeTypes::PlayerTableUpgrade;
    engine::Ref<engine::Label> costText;
    engine::Ref<engine::Label> levelText;
    engine::Ref<LevelStartUpgradeSystem> levelStartUpgradeSystem;
    engine::Ref<TamselTemplate::Controllers::GameController> _gameController;
    // The button's colour when the next level is affordable.
    engine::Color openColor = engine::Color::White();
    // When it is not, or at the last level.
    engine::Color closedColor = engine::Color::White();

    // The press: buys the next level when there is one and the wallet pays it, then refreshes.
    void UpgradeLevel();
    void UpdateTextAndColors();
    // For the money event; the amount is read from the wallet.
    void UpdateTextAndColors(int money);

    void Start() override;
};
