/*
 * Scatters pooled bills over a rectangle and tops them up on a timer. Start fills the area, then
 * Update spawns one bill per elapsed interval if the list of tracked bills, after pruning, is
 * below maxCount. Both go through Spawn, which records what it makes in lying_.
 */
#include "idle/MoneySpawner.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/pool/Pool.h"
#include "idle/CollectableMoney.h"

namespace ActionIdleMovement {

void MoneySpawner::Start() {
    engine::LogDataProblems(*this);
    // startCount is not held to maxCount: with 40 and 30, Update adds nothing until 11 bills are
    // gone.
    for (int i = 0; i < startCount; ++i) Spawn();
}

void MoneySpawner::Update() {
    timer_ += engine().time.deltaTime;
    if (timer_ < spawnInterval) return;
    // Surplus time is dropped: reaching 1.05 with an interval of 1 restarts at 0, so a long frame
    // yields one bill.
    timer_ = 0.0f;
    Prune();
    if (static_cast<int>(lying_.size()) < maxCount) Spawn();
}

// A bill handed back to the pool may still exist, hence the test for inactive objects besides null
// ones.
void MoneySpawner::Prune() {
    std::erase_if(lying_, [](const engine::Ref<CollectableMoney>& m) {
        return !m || m->_isCollected || !m->sceneObject().ActiveInHierarchy();
    });
}

int MoneySpawner::LyingCount() const {
    return static_cast<int>(
        std::count_if(lying_.begin(), lying_.end(), [](const engine::Ref<CollectableMoney>& m) {
            return m && !m->_isCollected && m->sceneObject().ActiveInHierarchy();
        }));
}

CollectableMoney* MoneySpawner::Spawn() {
    if (!moneyTemplate) return nullptr;
    engine::Random& random = engine().random;
    const engine::Vec3 centre = transform().position();
    // With centre.x 4 and size.x 10, x falls between -1 and 9; y stays at this object's height.
    const engine::Vec3 at{centre.x + random.Range(-0.5f, 0.5f) * size.x, centre.y,
                          centre.z + random.Range(-0.5f, 0.5f) * size.y};
    const engine::Quat turn = engine::math::Euler(0.0f, random.Range(0.0f, 360.0f), 0.0f);
    CollectableMoney* money =
        engine::Pool::Spawn<CollectableMoney>(moneyTemplate, at, turn, &transform());
    if (money != nullptr) lying_.emplace_back(money);
    return money;
}

void MoneySpawner::CheckData(std::vector<std::string>& problems) const {
    if (!moneyTemplate) problems.push_back("'moneyTemplate' is not set; no bill appears");
}

void MoneySpawner::Reflect(engine::Reflector<MoneySpawner>& r) {
    using C = MoneySpawner;
    r.Field("moneyTemplate", &C::moneyTemplate);
    r.Field("size", &C::size, engine::NonNegative);
    r.Field("startCount", &C::startCount, engine::NonNegative);
    r.Field("maxCount", &C::maxCount, engine::NonNegative);
    r.Field("spawnInterval", &C::spawnInterval, engine::NonNegative);
}

}  // namespace ActionIdleMovement

ENGINE_REFLECT(ActionIdleMovement::MoneySpawner)
