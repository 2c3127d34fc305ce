#pragma once
// The win screen's conversion of the level money into wallet gold: one press of the convert
// button counts the level money down while the gold counts up to the converted total, shows the
// bonus of the gold multiplier, credits the gold and reveals the next-level buttons. Once per win.
// After an end-game run, which converts the money on its walk, it shows what the run converted.
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "game/economy/LevelStartUpgradeSystem.h"

namespace engine {
class Label;
class RectTransform;
class SceneObject;
}  // namespace engine

class LevelEndConvertManager : public engine::Component {
public:
    static void Reflect(engine::Reflector<LevelEndConvertManager>& r);

    engine::Ref<engine::SceneObject> convertButton;
    // Revealed once the gold is credited (the next-level buttons).
    std::vector<engine::Ref<engine::RectTransform>> afterConvertObjects;
    engine::Ref<engine::Label> inLevelEarnedMoneyText;
    engine::Ref<engine::Label> goldConvertMoneyText;
    // The bonus badge; a TextController below it shows the extra gold.
    engine::Ref<engine::SceneObject> incomeBonus;
    // Level money per gold coin.
    float conversionRate = 100.0f;
    // The on-screen counters: level money still to convert, gold counted so far.
    int playerMoney = 0;
    int goldMoney = 0;
    // The part of the total that the multiplier adds.
    int extraGoldMoney = 0;
    // The convert button is live; its first press clears it.
    bool isLevelEndFirstConvert = true;
    float convertTime = 0.5f;
    LevelStartUpgradeSystem::LevelStartUpgradeTypes _upgradeType =
        LevelStartUpgradeSystem::LevelStartUpgradeTypes::GoldMultiplier;
    // Gold factor per level of the gold multiplier.
    float levelMultiplier = 1.05f;

    // The convert button's press.
    void StartConvertion();
    // ceil(levelMultiplier ^ level * floor(playerMoney / conversionRate)); sets extraGoldMoney.
    int ReturnTotalGold();
    void SetLevelWinTexts();
    void MakeButtonClckable() { isLevelEndFirstConvert = true; }
    void ResetIncomeText();
    void SetTexts();
    void AddExtraConversionMoneyFromIdleUpgrades();
    void OpenNextLevelButtons();

    void Start() override;

private:
    // A win by the end-game run: its walk has already turned the level money into gold and put
    // it in the wallet, so the screen counts what the run took in and credits nothing more.
    bool runPaid_ = false;
    int runGold_ = 0;
    int runExtraGold_ = 0;
    engine::tween::Tween moneyCount_;
    engine::tween::Tween goldCount_;
};
