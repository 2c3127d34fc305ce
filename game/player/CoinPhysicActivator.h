#pragma once
// A zone that blows flying coins off the track, along its forward direction.
#include "engine/data/DataCheck.h"
#include "game/player/CoinZone.h"

namespace engine {
template <class T>
class Reflector;
}

class CoinPhysicActivator : public CoinZone, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<CoinPhysicActivator>& r);

    float forceAmount = 100.0f;

    void Start() override;
    void OnCoinEnter(Coin& coin) override;
    void CheckData(std::vector<std::string>& problems) const override;
};
