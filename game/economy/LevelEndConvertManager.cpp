/*
 * Runs the win screen's money-to-gold conversion as two tweens of equal length. A win resets the
 * counters through SetLevelWinTexts and re-arms the button; StartConvertion then picks the target
 * gold and starts both counts. The end of the money count drives OpenNextLevelButtons, which
 * finishes the gold count, reveals the next buttons and hands the gold to GameController.
 * runPaid_, fixed at the win, switches the figures to those of the end-game run and the credit to
 * zero.
 */
#include "game/economy/LevelEndConvertManager.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/data/Reflect.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerController.h"
#include "template/controllers/GameController.h"
#include "template/controllers/HapticTimerController.h"
#include "template/managers/GameManager.h"
#include "template/ui/TextController.h"

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Controllers::HapticTimerController;
using TamselTemplate::Managers::GameManager;

namespace {

void ShowDecimal(engine::Label* label, int value) {
    if (label == nullptr) return;
    char buffer[16];
    label->text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// A float past the int range stops at its end instead of wrapping.
int ToInt(float v) {
    // Written as a negated comparison so that NaN lands here too; casting NaN to int is undefined.
    if (!(v > static_cast<float>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    // The largest int becomes 2147483648 as a float, one past the range, so equality must be
    // caught as well before the cast.
    if (v >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

}  // namespace

// The reset also runs once directly, so the labels and buttons are in their unconverted state
// before any win arrives.
void LevelEndConvertManager::Start() {
    SetLevelWinTexts();
    if (auto game = GameController::Request()) {
        game->OnGameWin.Subscribe(this, &LevelEndConvertManager::SetLevelWinTexts);
        game->OnNewLevelLoaded.Subscribe(this, &LevelEndConvertManager::ResetIncomeText);
        game->OnGameWin.Subscribe(this, &LevelEndConvertManager::MakeButtonClckable);
    }
}

int LevelEndConvertManager::ReturnTotalGold() {
    // The negated test refuses NaN along with zero and negative rates, so the division below never
    // sees them.
    if (!(conversionRate > 0.0f)) {
        engine::Log::Error("The conversion rate must be above 0, got {}; nothing is converted",
                           conversionRate);
        extraGoldMoney = 0;
        return 0;
    }
    // With 1234 money, a rate of 100, a multiplier of 1.05 and level 2, the base is 12, the factor
    // 1.1025 and the product 13.23, so the total is 14 and the extra 2. Level 0 gives a factor of
    // 1 and no extra.
    const int base = ToInt(std::floor(static_cast<float>(playerMoney) / conversionRate));
    const int level = LevelStartUpgradeSystem::ReturnCurrentLevel(_upgradeType);
    const float factor = std::pow(levelMultiplier, static_cast<float>(level));
    const int total = ToInt(std::ceil(factor * static_cast<float>(base)));
    extraGoldMoney = total - base;
    return total;
}

void LevelEndConvertManager::StartConvertion() {
    if (!isLevelEndFirstConvert) return;
    if (auto haptics = HapticTimerController::Request())
        haptics->PlayPreset(engine::HapticPreset::SoftImpact);
    // Cleared before any counting starts, so a second press returns at the top and cannot start
    // another payout; the next win sets it again.
    isLevelEndFirstConvert = false;
    int end = ReturnTotalGold();
    // ReturnTotalGold has just set extraGoldMoney from the displayed money, so the run's own
    // figures must overwrite both values after that call.
    if (runPaid_) {
        end = runGold_;
        extraGoldMoney = runExtraGold_;
    }
    // Prints extraGoldMoney on the badge, so it has to come after the choice above.
    AddExtraConversionMoneyFromIdleUpgrades();
    moneyCount_ = engine::tween::ToInt(
                      *this, [this] { return playerMoney; }, [this](int v) { playerMoney = v; }, 0,
                      convertTime)
                      .OnUpdate([this] { SetTexts(); })
                      .OnComplete([this] { OpenNextLevelButtons(); });
    // This count has no callbacks of its own: the money count's updates redraw both labels, and
    // its completion completes this one.
    goldCount_ = engine::tween::ToInt(
        *this, [this] { return goldMoney; }, [this](int v) { goldMoney = v; }, end, convertTime);
}

void LevelEndConvertManager::AddExtraConversionMoneyFromIdleUpgrades() {
    SetTexts();
    if (!incomeBonus) return;
    incomeBonus->SetActive(true);
    if (auto* text = incomeBonus->GetComponentInChildren<TamselTemplate::UI::TextController>())
        text->UpdateText(std::to_string(extraGoldMoney));
}

void LevelEndConvertManager::OpenNextLevelButtons() {
    // Both counters end in this frame; the gold one may not have taken its last step yet. The
    // wallet gets the whole converted total, which the label shows first.
    goldCount_.Complete();
    // Completing the gold count does not refresh the label, so the final total is drawn here.
    SetTexts();
    if (convertButton) convertButton->SetActive(false);
    for (auto& rect : afterConvertObjects)
        if (rect) engine::tween::Scale(rect->transform(), engine::Vec3(1.0f), 0.2f);
    if (incomeBonus) {
        // Ends tweens already running on the badge, so that they do not compete with the growth to
        // double size.
        engine::tween::Kill(incomeBonus->transform());
        engine::tween::Scale(incomeBonus->transform(), engine::Vec3(2.0f), 0.2f);
    }
    // Saved with the level the win leads to, so a crash before the next level neither replays
    // the level nor pays for it twice.
    if (auto game = GameController::Request()) game->EarnWinMoney(runPaid_ ? 0 : goldMoney);
}

void LevelEndConvertManager::SetLevelWinTexts() {
    // A conversion still counting when a new win arrives is finished (and credited) first.
    moneyCount_.Complete();
    if (convertButton) convertButton->SetActive(true);
    // A duration of zero hides the next-level objects at once, undoing the scale of 1 that the
    // last conversion gave them.
    for (auto& rect : afterConvertObjects)
        if (rect) engine::tween::Scale(rect->transform(), engine::Vec3(0.0f), 0.0f);
    auto gameManager = GameManager::Instance();
    playerMoney = gameManager ? gameManager->LevelMoney() : 0;
    goldMoney = 0;
    auto player = PlayerController::Instance();
    // Set only after the earlier conversion has been completed above, because OpenNextLevelButtons
    // reads this flag to decide whether that gold is credited.
    runPaid_ = player && player->isInEndGame;
    if (runPaid_) {
        // Replaces the level money read above with the amount the run took in, so the countdown
        // starts from the run's figure.
        playerMoney = player->endGameTake.levelMoney;
        runGold_ = player->endGameTake.gold;
        runExtraGold_ = player->endGameTake.extraGold;
    }
    SetTexts();
}

void LevelEndConvertManager::ResetIncomeText() {
    if (incomeBonus) incomeBonus->SetActive(false);
}

void LevelEndConvertManager::SetTexts() {
    ShowDecimal(inLevelEarnedMoneyText.Get(), playerMoney);
    ShowDecimal(goldConvertMoneyText.Get(), goldMoney);
}

void LevelEndConvertManager::Reflect(engine::Reflector<LevelEndConvertManager>& r) {
    using C = LevelEndConvertManager;
    r.Field("convertButton", &C::convertButton);
    r.Field("afterConvertObjects", &C::afterConvertObjects);
    r.Field("inLevelEarnedMoneyText", &C::inLevelEarnedMoneyText);
    r.Field("goldConvertMoneyText", &C::goldConvertMoneyText);
    r.Field("incomeBonus", &C::incomeBonus);
    r.Field("conversionRate", &C::conversionRate, engine::NonNegative);
    r.Field("convertTime", &C::convertTime, engine::NonNegative);
    r.Field("levelMultiplier", &C::levelMultiplier, engine::NonNegative);
    r.Method("StartConvertion", &C::StartConvertion);
    r.Method("SetLevelWinTexts", &C::SetLevelWinTexts);
    r.Method("MakeButtonClckable", &C::MakeButtonClckable);
    r.Method("ResetIncomeText", &C::ResetIncomeText);
}

ENGINE_REFLECT(LevelEndConvertManager)
