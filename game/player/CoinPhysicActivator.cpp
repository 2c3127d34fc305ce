#include "game/player/CoinPhysicActivator.h"

#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/player/Coin.h"
#include "game/track/WorkTableObject.h"

void CoinPhysicActivator::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Money")) return;
    Coin* coin = other.GetComponentInParent<Coin>();
    if (coin != nullptr && coin->IsFlying())
        coin->ThrowCoinToAir(transform().forward() * forceAmount);
}

void CoinPhysicActivator::Reflect(engine::Reflector<CoinPhysicActivator>& r) {
    r.Field("forceAmount", &CoinPhysicActivator::forceAmount);
}

ENGINE_REFLECT(CoinPhysicActivator)
