/*
 * Keeps upgrade levels in the key-value store and matches them against the price lists. Each query
 * reads the level afresh, so a purchase shows in the next call without any cached state to update.
 * NextPrice does the lookup behind both the cost and the availability query, while IncreaseLevel
 * only raises the level and leaves payment to its caller.
 */
#include "game/economy/LevelStartUpgradeSystem.h"

#include <limits>

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"

using TamselTemplate::Controllers::GameController;
using Types = LevelStartUpgradeSystem::LevelStartUpgradeTypes;

const char* LevelStartUpgradeSystem::KeyOf(LevelStartUpgradeTypes type) {
    return type == Types::GoldMultiplier ? "GoldMultiplier" : "PlayerTableUpgrade";
}

int LevelStartUpgradeSystem::ReturnCurrentLevel(LevelStartUpgradeTypes upgradeTypes) {
    return engine::Engine::Current().store().GetInt(KeyOf(upgradeTypes), 0);
}

void LevelStartUpgradeSystem::IncreaseLevel(LevelStartUpgradeTypes upgradeType) {
    const int level = ReturnCurrentLevel(upgradeType);
    // The largest int stays as it is, since adding one would overflow.
    const int next = level == std::numeric_limits<int>::max() ? level : level + 1;
    // Saving through the controller lets the level join a held save; without a controller it goes
    // straight to the store.
    if (auto game = GameController::Instance()) {
        game->SaveInt(KeyOf(upgradeType), next);
    } else {
        engine().store().SetInt(KeyOf(upgradeType), next);
    }
}

const int* LevelStartUpgradeSystem::NextPrice(LevelStartUpgradeTypes type) const {
    const int level = ReturnCurrentLevel(type);
    if (level < 0) return nullptr;
    for (const LevelPrice& p : levelPrices) {
        // The size test both guards the index and passes over lists that are too short: at level
        // 3, a list of three prices is skipped and one of four yields its last. The returned
        // pointer refers into levelPrices, so it must not outlive a change to that vector.
        if (p.upgradeType == type && p.cost.size() > static_cast<size_t>(level))
            return &p.cost[static_cast<size_t>(level)];
    }
    return nullptr;
}

int LevelStartUpgradeSystem::ReturnCurrentUpgradeCost(LevelStartUpgradeTypes upgradeTypes) const {
    const int* price = NextPrice(upgradeTypes);
    return price ? *price : kMissingPrice;
}

// Tests the pointer instead of the cost, because a list may hold a real price equal to
// kMissingPrice.
bool LevelStartUpgradeSystem::HasNextPrice(LevelStartUpgradeTypes upgradeTypes) const {
    return NextPrice(upgradeTypes) != nullptr;
}

int LevelStartUpgradeSystem::ReturnUpgradeCount(LevelStartUpgradeTypes upgradeTypes) const {
    for (const LevelPrice& p : levelPrices)
        if (p.upgradeType == upgradeTypes) return static_cast<int>(p.cost.size());
    return kMissingPrice;
}

void LevelStartUpgradeSystem::LevelPrice::Reflect(engine::RecordReflector<LevelPrice>& r) {
    r.Field("upgradeType", &LevelPrice::upgradeType);
    r.Field("cost", &LevelPrice::cost, engine::NonNegative);
}

void LevelStartUpgradeSystem::Reflect(engine::Reflector<LevelStartUpgradeSystem>& r) {
    r.Field("levelPrices", &LevelStartUpgradeSystem::levelPrices);
}

ENGINE_REFLECT(LevelStartUpgradeSystem)
