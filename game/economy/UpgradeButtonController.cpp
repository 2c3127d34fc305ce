/*
 * Connects one upgrade type to a button's labels, colour and purchase. Start finds the upgrade
 * system and the wallet's controller, then refreshes on every new level and money change. A
 * refresh derives everything from the saved level, the price lists and the wallet, so the button
 * keeps no state of its own to fall out of step. A press checks the same sources again before it
 * pays, then raises the level inside one held save.
 */
#include "game/economy/UpgradeButtonController.h"

#include <charconv>

#include "engine/data/Reflect.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/player/PlayerController.h"
#include "template/controllers/GameController.h"
#include "template/controllers/HapticTimerController.h"

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Controllers::HapticTimerController;

void UpgradeButtonController::Start() {
    levelStartUpgradeSystem = LevelStartUpgradeSystem::Request();
    _gameController = GameController::Request();
    if (_gameController) {
        // The casts here and below pick the overload: this event passes no argument, while the
        // money event passes an int.
        _gameController->OnNewLevelLoaded.Subscribe(
            this, static_cast<void (UpgradeButtonController::*)()>(
                      &UpgradeButtonController::UpdateTextAndColors));
        _gameController->OnMoneyChanged.Subscribe(
            this, static_cast<void (UpgradeButtonController::*)(int)>(
                      &UpgradeButtonController::UpdateTextAndColors));
    }
    UpdateTextAndColors();
}

void UpgradeButtonController::UpdateTextAndColors(int) {
    UpdateTextAndColors();
}

void UpgradeButtonController::UpdateTextAndColors() {
    // Without both references there is nothing to compare, so the button keeps its current look.
    if (!levelStartUpgradeSystem || !_gameController) return;
    const int cost = levelStartUpgradeSystem->ReturnCurrentUpgradeCost(upgradeType);
    const int level = LevelStartUpgradeSystem::ReturnCurrentLevel(upgradeType);
    const int count = levelStartUpgradeSystem->ReturnUpgradeCount(upgradeType);
    auto* image = GetComponent<engine::Image>();
    // Written in place: every change of the wallet refreshes the button.
    char buffer[24];
    if (level < count) {
        if (costText) {
            auto end = std::to_chars(buffer, buffer + sizeof buffer, cost).ptr;
            costText->text.assign(buffer, end);
        }
        if (levelText) {
            // Widened to 64 bits before the addition, so the largest saved level cannot overflow.
            // A saved level of 0 reads "Level 1", the level the purchase would reach.
            auto end = std::to_chars(buffer, buffer + sizeof buffer, int64_t{level} + 1).ptr;
            levelText->text.assign("Level ");
            levelText->text.append(buffer, end);
        }
        // A wallet holding exactly the price counts as enough, matching the test in UpgradeLevel.
        if (image) image->color = _gameController->Money >= cost ? openColor : closedColor;
    } else {
        if (costText) costText->text.clear();
        if (levelText) levelText->text.assign("Max Level");
        if (image) image->color = closedColor;
    }
}

void UpgradeButtonController::UpgradeLevel() {
    if (!levelStartUpgradeSystem || !_gameController) return;
    // Price and level are taken before anything changes; once IncreaseLevel has run, the same
    // query would answer with the following level's price.
    const int cost = levelStartUpgradeSystem->ReturnCurrentUpgradeCost(upgradeType);
    const int level = LevelStartUpgradeSystem::ReturnCurrentLevel(upgradeType);
    // A level with no price in the lists is not for sale, whatever the wallet holds; nor is one
    // while another step (the end-game run) holds the save.
    if (level < levelStartUpgradeSystem->ReturnUpgradeCount(upgradeType) &&
        levelStartUpgradeSystem->HasNextPrice(upgradeType) && _gameController->Money >= cost &&
        !_gameController->IsHoldingSaves()) {
        if (auto haptics = HapticTimerController::Request())
            haptics->PlayPreset(engine::HapticPreset::SoftImpact);
        // The price and the level it buys reach the save together.
        _gameController->HoldSaves();
        _gameController->SpendMoney(cost);
        levelStartUpgradeSystem->IncreaseLevel(upgradeType);
        _gameController->CommitHeldSaves();
        // The level is read again after the commit, because the local copy still holds the value
        // from before the purchase.
        engine::Analytics::DesignEvent(
            "idle_upgrade",
            static_cast<float>(LevelStartUpgradeSystem::ReturnCurrentLevel(upgradeType)));
        // Only the table upgrade plays the player's effect, and only if a player exists at that
        // moment.
        if (upgradeType == LevelStartUpgradeSystem::LevelStartUpgradeTypes::PlayerTableUpgrade) {
            if (auto player = PlayerController::Instance()) player->LevelUpParticle();
        }
    }
    // Needed after a purchase because the money is spent before the level rises, so a refresh set
    // off by the spending would still show the old level. A refused press also ends here and
    // redraws the current state.
    UpdateTextAndColors();
}

void UpgradeButtonController::Reflect(engine::Reflector<UpgradeButtonController>& r) {
    using C = UpgradeButtonController;
    r.Field("upgradeType", &C::upgradeType);
    r.Field("costText", &C::costText);
    r.Field("levelText", &C::levelText);
    r.Field("openColor", &C::openColor);
    r.Field("closedColor", &C::closedColor);
    r.Method("UpgradeLevel", &C::UpgradeLevel);
    // The cast selects the overload without parameters for registration.
    r.Method("UpdateTextAndColors", static_cast<void (C::*)()>(&C::UpdateTextAndColors));
}

ENGINE_REFLECT(UpgradeButtonController)
