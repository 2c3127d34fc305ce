#pragma once
// The money tier of a coin: which of its visuals shows (small coin, big coin, banknote, ...) and
// what one coin of that tier is worth. Tiers always lie within the template's tiers: a step past
// either end leaves the tier at that end.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
class Reflector;
}

class MoneyUpgrade : public engine::Component {
public:
    static void Reflect(engine::Reflector<MoneyUpgrade>& r);

    // One visual per tier, in tier order.
    std::vector<engine::Ref<engine::SceneObject>> upgradePaths;
    // The amount of one coin per tier, in tier order.
    std::vector<int> moneyAmounts;
    int currentUpgrade = 0;

    int numberOfUpgrades() const { return static_cast<int>(upgradePaths.size()); }
    // Tiers with both a visual and an amount.
    int TierCount() const;
    // tier clamped into [0, TierCount() - 1] (0 when there is no tier).
    int ClampTier(int tier) const;

    // Sets the tier (clamped) and shows its visual only.
    void StartUpgrade(int upgradeIndex);
    void UpgradeMaterial();
    void DownGradeMaterial();
    // One coin of the current tier times the level's booster, rounded half to even.
    int CalculateValue() const;

    void OnCreate() override;
    // A coin out of the pool shows the tier it was built with until its spawner sets one.
    void OnSpawn() override;

private:
    void ShowTier();
    int builtTier_ = 0;
};
