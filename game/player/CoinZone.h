#pragma once
// Base of the zones that act on coins passing through them (vacuum, scaler, thrower). The zone is
// the box of its own trigger box collider; every physics step it looks for coins whose middle has
// come into that box and calls OnCoinEnter once for each, until the coin leaves it again. Coins
// hopping along the tables have no physics body (they would rebuild it at every hop), so the zone
// finds them itself instead of through a trigger; its collider stays out of the physics world.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class BoxCollider;
class Transform;
}  // namespace engine

class Coin;

class CoinZone : public engine::Component {
public:
    // Whether p (world) lies in the zone's box.
    bool Contains(const engine::Vec3& p) const;

    // A coin (tagged "Money") came into the zone; called by the zone's own look for coins.
    virtual void OnCoinEnter(Coin& coin) = 0;

    void Start() override;
    void FixedUpdate() override;

private:
    static bool InBox(const engine::BoxCollider& box, const engine::Transform& zone,
                      const engine::Vec3& p);

    engine::Ref<engine::BoxCollider> box_;
    // Kept between steps, so that a step allocates nothing once they have grown.
    std::vector<Coin*> coins_;
    std::vector<engine::Ref<Coin>> inside_;
    std::vector<engine::Ref<Coin>> nowInside_;
};
