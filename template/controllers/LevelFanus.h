#pragma once
// The jar as the level's completion sequence sees it; the game's fanus is one. The level
// controller's fanus fields hold it by this base, since the template cannot name the game's class.
#include "engine/core/Component.h"

namespace TamselTemplate::Controllers {

class LevelFanus : public engine::Component {
public:
    // Coin objects in the glass.
    virtual int NumberOfSpawnedCoins() const = 0;
    // The tier of a uniformly chosen caught coin; 0 when the glass is empty.
    virtual int GenerateUpgradeIndex() = 0;
    // Starts the routine that drops one decorative coin into the glass after delay seconds.
    virtual void SpawnIllusionMoney(float delay, int upgradeLevel, float scaleFactor) = 0;
    // Hides the frame pieces that hold the jar on the player.
    virtual void ClosePlayerFrame() = 0;
    // Poured coins grow once below the level's coin scaler point.
    virtual void SetCaughtCoinsFollowScaleHeight() = 0;
};

}  // namespace TamselTemplate::Controllers
