/*
 * Throws coins that enter its zone in the middle of a jump, pushing them along the zone's forward
 * direction.
 */
#include "game/player/CoinPhysicActivator.h"

#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "game/player/Coin.h"
#include "game/track/WorkTableObject.h"

void CoinPhysicActivator::Start() {
    CoinZone::Start();
    engine::LogDataProblems(*this);
}

void CoinPhysicActivator::OnCoinEnter(Coin& coin) {
    // Coins at rest pass untouched. ThrowCoinToAir ignores one it has already thrown, so entering
    // again adds no second push.
    if (coin.IsFlying()) coin.ThrowCoinToAir(transform().forward() * forceAmount);
}

void CoinPhysicActivator::CheckData(std::vector<std::string>& problems) const {
    auto* box = GetComponent<engine::BoxCollider>();
    if (box == nullptr || !box->isTrigger)
        problems.push_back("it has no trigger box collider to be its area, so it throws no coin");
}

void CoinPhysicActivator::Reflect(engine::Reflector<CoinPhysicActivator>& r) {
    r.Field("forceAmount", &CoinPhysicActivator::forceAmount);
}

ENGINE_REFLECT(CoinPhysicActivator)
