/*
 * Polls the coins each physics step and turns their presence in a box into one entry call per
 * visit. Start adopts the trigger box, FixedUpdate gathers the coins now inside it, and a
 * comparison with the previous step's set tells newcomers from coins that stayed. Without a
 * trigger box no coin is ever reported.
 */
#include "game/player/CoinZone.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "game/track/WorkTableObject.h"

void CoinZone::Start() {
    // Only a trigger box is an area; a solid one stays what it is, a wall.
    engine::BoxCollider* box = GetComponent<engine::BoxCollider>();
    if (box != nullptr && box->isTrigger) {
        box_ = box;
        box->SetEnabled(false);
    }
    // Room for every coin of a level's streams and for a stream passing through at once.
    coins_.reserve(512);
    inside_.reserve(128);
    nowInside_.reserve(128);
}

bool CoinZone::Contains(const engine::Vec3& p) const {
    const engine::BoxCollider* box = box_.Get();
    return box != nullptr && InBox(*box, transform(), p);
}

bool CoinZone::InBox(const engine::BoxCollider& box, const engine::Transform& zone,
                     const engine::Vec3& p) {
    // Testing in local space lets the box turn and scale with the zone. The borders count as
    // inside: with a size of 2 along x, an offset of exactly 1 passes.
    const engine::Vec3 local = zone.InverseTransformPoint(p) - box.center;
    const engine::Vec3 half = box.size * 0.5f;
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y &&
           std::abs(local.z) <= half.z;
}

void CoinZone::FixedUpdate() {
    const engine::BoxCollider* box = box_.Get();
    if (box == nullptr) return;
    const engine::Transform& zone = transform();
    engine().FindObjectsOfType(coins_);
    nowInside_.clear();
    for (Coin* coin : coins_) {
        if (!coin->isSpawned || !coin->CompareTag("Money") ||
            !InBox(*box, zone, coin->transform().position()))
            continue;
        nowInside_.emplace_back(coin);
    }
    for (const auto& ref : nowInside_) {
        Coin* coin = ref.Get();
        if (coin == nullptr) continue;
        const bool before = std::any_of(inside_.begin(), inside_.end(),
                                        [coin](const engine::Ref<Coin>& c) { return c == coin; });
        if (!before) OnCoinEnter(*coin);
    }
    // This step's set becomes the reference for the next, so a coin missing from it for one step
    // counts as entering again.
    inside_.swap(nowInside_);
}
