/*
 * Keeps a coin's tier index and its visuals in step. Tier changes here clamp the index and then
 * call ShowTier, which switches one visual on and the others off. OnCreate notes the built tier so
 * that OnSpawn can restore it when the pool hands the coin out again.
 */
#include "game/player/MoneyUpgrade.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/data/Reflect.h"
#include "template/managers/GameManager.h"

int MoneyUpgrade::TierCount() const {
    // The shorter list decides: four visuals with three amounts give three tiers.
    return static_cast<int>(std::min(upgradePaths.size(), moneyAmounts.size()));
}

int MoneyUpgrade::ClampTier(int tier) const {
    // The inner max keeps the upper bound at 0 without tiers, since std::clamp needs bounds in
    // order.
    return std::clamp(tier, 0, std::max(TierCount() - 1, 0));
}

void MoneyUpgrade::ShowTier() {
    for (size_t i = 0; i < upgradePaths.size(); ++i) {
        if (upgradePaths[i]) upgradePaths[i]->SetActive(static_cast<int>(i) == currentUpgrade);
    }
}

void MoneyUpgrade::StartUpgrade(int upgradeIndex) {
    currentUpgrade = ClampTier(upgradeIndex);
    if (upgradePaths.empty()) engine::Log::Error("null!");
    ShowTier();
}

void MoneyUpgrade::OnCreate() {
    builtTier_ = currentUpgrade;
}

void MoneyUpgrade::OnSpawn() {
    currentUpgrade = builtTier_;
    ShowTier();
}

void MoneyUpgrade::UpgradeMaterial() {
    currentUpgrade = ClampTier(currentUpgrade + 1);
    ShowTier();
}

void MoneyUpgrade::DownGradeMaterial() {
    currentUpgrade = ClampTier(currentUpgrade - 1);
    ShowTier();
}

int MoneyUpgrade::CalculateValue() const {
    // OnSpawn restores the built tier unclamped, so the index is tested before it is used.
    if (currentUpgrade < 0 || currentUpgrade >= static_cast<int>(moneyAmounts.size())) return 0;
    const float a = static_cast<float>(moneyAmounts[static_cast<size_t>(currentUpgrade)]);
    auto manager = TamselTemplate::Managers::GameManager::Instance();
    const float b = manager ? manager->hiddenBoosterv003() : 1.0f;
    return engine::math::RoundToInt(a * b);
}

void MoneyUpgrade::Reflect(engine::Reflector<MoneyUpgrade>& r) {
    r.Field("upgradePaths", &MoneyUpgrade::upgradePaths);
    r.Field("moneyAmounts", &MoneyUpgrade::moneyAmounts);
    r.Field("currentUpgrade", &MoneyUpgrade::currentUpgrade);
    r.Method("StartUpgrade", &MoneyUpgrade::StartUpgrade);
    r.Method("UpgradeMaterial", &MoneyUpgrade::UpgradeMaterial);
    r.Method("DownGradeMaterial", &MoneyUpgrade::DownGradeMaterial);
}

ENGINE_REFLECT(MoneyUpgrade)
