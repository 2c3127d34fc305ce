/*
 * Catches unowned coins that fly into a box area and draws them, frame by frame, to this object's
 * own position, where they are despawned. OnCoinEnter takes a coin off its stack and puts it on
 * catchedMoneys; Update moves the coins on that list and drops the finished ones. The box itself
 * is sized during validation or baking, and Start only looks the collider up.
 */
#include "game/player/VacuumController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/HapticTimerController.h"

void VacuumController::Start() {
    CoinZone::Start();
    if (!_collider) _collider = GetComponent<engine::BoxCollider>();
    // Room for a stream of coins caught together, so that catching them allocates nothing.
    catchedMoneys.reserve(64);
    engine::LogDataProblems(*this);
}

void VacuumController::OnValidate() {
    engine::BoxCollider* box = GetComponent<engine::BoxCollider>();
    if (box == nullptr) box = &sceneObject().AddComponent<engine::BoxCollider>();
    box->size = {1, 1, forceAreaLength};
    // Half the length puts the near face at z 0: a length of 4 gives a centre at z 2 and an area
    // from 0 to 4.
    box->center = {0, 0, forceAreaLength / 2};
    _collider = box;
}

std::vector<engine::SceneObject*> VacuumController::BakedObjects() const {
    return {&sceneObject()};
}

void VacuumController::OnCoinEnter(Coin& coin) {
    if (auto haptics = TamselTemplate::Controllers::HapticTimerController::Request())
        haptics->PlayPreset(engine::HapticPreset::HeavyImpact);
    if (coin.ownerFanus || !coin.IsFlying()) return;
    // A coin may enter again while it is being drawn in; a second entry would move it two steps
    // per frame.
    if (std::any_of(catchedMoneys.begin(), catchedMoneys.end(),
                    [&coin](const engine::Ref<Coin>& c) { return c == &coin; }))
        return;
    coin.RemoveFromStack();
    catchedMoneys.emplace_back(&coin);
    // Kinematic, so that physics does not compete with the positions Update sets.
    if (auto* body = coin.GetComponent<engine::Rigidbody>()) body->isKinematic = true;
}

void VacuumController::Update() {
    if (catchedMoneys.empty()) return;
    const engine::Vec3 origin = transform().position();
    // Distance covered this frame: a strength of 5 at 0.02 s gives 0.1 units.
    const float step = vacuuumStrength * engine().time.deltaTime;
    // A coin gone back to the pool meanwhile is let go; one that reached the origin is despawned.
    auto done = [&](const engine::Ref<Coin>& ref) {
        Coin* coin = ref.Get();
        if (coin == nullptr || !coin->isSpawned) return true;
        const engine::Vec3 p =
            engine::math::MoveTowards(coin->transform().position(), origin, step);
        coin->transform().SetPosition(p);
        const engine::Vec3 d = origin - p;
        // Compares squared lengths, so 0.01 means within 0.1 units of the origin.
        if (engine::math::Dot(d, d) >= 0.01f) return false;
        coin->Destroy();
        return true;
    };
    // The predicate moves coins as well as testing them, which works because remove_if calls it
    // exactly once per entry.
    catchedMoneys.erase(std::remove_if(catchedMoneys.begin(), catchedMoneys.end(), done),
                        catchedMoneys.end());
}

void VacuumController::CheckData(std::vector<std::string>& problems) const {
    auto* box = GetComponent<engine::BoxCollider>();
    if (box == nullptr || !box->isTrigger)
        problems.push_back("it has no trigger box collider to be its area, so it pulls no coin in");
}

void VacuumController::Reflect(engine::Reflector<VacuumController>& r) {
    using C = VacuumController;
    r.Field("_collider", &C::_collider);
    r.Field("forceAreaLength", &C::forceAreaLength, engine::NonNegative);
    r.Field("vacuuumStrength", &C::vacuuumStrength, engine::NonNegative);
}

ENGINE_REFLECT(VacuumController)
