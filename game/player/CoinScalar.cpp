/*
 * Scales a coin once per trip out of the pool: scaledCoins and _trips run in parallel, entry by
 * entry, so a coin that re-enters on the same spawnCount is left alone and one with a new count is
 * scaled again.
 */
#include "game/player/CoinScalar.h"

#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/tween/Tween.h"
#include "game/player/Coin.h"
#include "game/track/WorkTableObject.h"

void CoinScalar::Start() {
    CoinZone::Start();
    scaledCoins.reserve(64);
    _trips.reserve(64);
    engine::LogDataProblems(*this);
}

void CoinScalar::CheckData(std::vector<std::string>& problems) const {
    auto* box = GetComponent<engine::BoxCollider>();
    if (box == nullptr || !box->isTrigger)
        problems.push_back("it has no trigger box collider to be its area, so it rescales no coin");
}

void CoinScalar::OnCoinEnter(Coin& coinIn) {
    Coin* coin = &coinIn;
    for (size_t i = 0; i < scaledCoins.size(); ++i) {
        if (scaledCoins[i] != coin) continue;
        if (_trips[i] == coin->spawnCount) return;
        // The same coin object on a later trip out of the pool: forget the old entry.
        scaledCoins.erase(scaledCoins.begin() + static_cast<std::ptrdiff_t>(i));
        _trips.erase(_trips.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    scaledCoins.emplace_back(coin);
    _trips.push_back(coin->spawnCount);
    // The target is relative to the size at entry: a coin at local scale 0.8 with scaleFactor 1.5
    // ends at 1.2.
    engine::tween::Scale(coin->transform(), coin->transform().localScale() * scaleFactor, 0.5f);
}

void CoinScalar::Reflect(engine::Reflector<CoinScalar>& r) {
    r.Field("scaleFactor", &CoinScalar::scaleFactor, engine::NonNegative);
}

ENGINE_REFLECT(CoinScalar)
