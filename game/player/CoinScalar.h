#pragma once
// A zone that rescales every coin passing through it, once per coin.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/DataCheck.h"
#include "game/player/CoinZone.h"

namespace engine {
template <class T>
class Reflector;
}

class Coin;

class CoinScalar : public CoinZone, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<CoinScalar>& r);

    float scaleFactor = 1.0f;
    // The coins this zone has rescaled (in their present trip out of the pool).
    std::vector<engine::Ref<Coin>> scaledCoins;

    void Start() override;
    void OnCoinEnter(Coin& coin) override;
    void CheckData(std::vector<std::string>& problems) const override;

private:
    // The pool trip of each listed coin when it was rescaled: a coin back out of the pool is
    // another coin, rescaled again.
    std::vector<int> _trips;
};
