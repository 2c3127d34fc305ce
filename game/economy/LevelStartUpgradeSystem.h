#pragma once
// The two permanent upgrades bought with wallet gold between levels: a higher number on the
// player's constant table and a better gold multiplier. Their levels live in the save under the
// type's name; the designer-set price lists give the price of each next level.
#include <vector>

#include "engine/data/ReflectFwd.h"
#include "template/helper/Singleton.h"

namespace engine {
template <class T>
class Reflector;
template <class R>
class RecordReflector;
}  // namespace engine

class LevelStartUpgradeSystem : public TamselTemplate::Helper::Singleton<LevelStartUpgradeSystem> {
public:
    static void Reflect(engine::Reflector<LevelStartUpgradeSystem>& r);

    enum class LevelStartUpgradeTypes { PlayerTableUpgrade = 0, GoldMultiplier = 1 };

    struct LevelPrice {
        static void Reflect(engine::RecordReflector<LevelPrice>& r);
        LevelStartUpgradeTypes upgradeType = LevelStartUpgradeTypes::PlayerTableUpgrade;
        // Element i is the price of going from level i to level i + 1.
        std::vector<int> cost;
    };

    std::vector<LevelPrice> levelPrices;

    // What the cost and count queries answer when no entry fits.
    static constexpr int kMissingPrice = 99999;

    // The save key of a type's level: its name.
    static const char* KeyOf(LevelStartUpgradeTypes type);
    // The saved level (0 when never bought); needs no instance, as the front stack, the
    // conversion and the end-game run read it.
    static int ReturnCurrentLevel(LevelStartUpgradeTypes upgradeTypes);
    // Saves the level plus one (with a held step's saves while one is open).
    void IncreaseLevel(LevelStartUpgradeTypes upgradeType);
    // The price of the next level: from the first entry of the type whose list is longer than the
    // saved level; kMissingPrice when none is.
    int ReturnCurrentUpgradeCost(LevelStartUpgradeTypes upgradeTypes) const;
    // Whether an entry gives the next level a price at all.
    bool HasNextPrice(LevelStartUpgradeTypes upgradeTypes) const;
    // The length of the first entry's list of the type; kMissingPrice when there is none.
    int ReturnUpgradeCount(LevelStartUpgradeTypes upgradeTypes) const;

private:
    const int* NextPrice(LevelStartUpgradeTypes type) const;
};

ENGINE_ENUM(LevelStartUpgradeSystem::LevelStartUpgradeTypes, PlayerTableUpgrade, GoldMultiplier)
