#pragma once
// Keeps bills lying about the idle area: startCount at once, then one more every spawnInterval
// seconds while fewer than maxCount lie uncollected, each at a random spot of a size.x by size.y
// rectangle of ground centred on this object, turned at random about y. Bills come from the
// object pool and go back to it when spent.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/DataCheck.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/Template.h"

namespace ActionIdleMovement {

class CollectableMoney;

class MoneySpawner : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<MoneySpawner>& r);

    engine::Template moneyTemplate;
    // Width along world x and depth along world z.
    engine::Vec2 size{10.0f, 10.0f};
    int startCount = 20;
    int maxCount = 30;
    float spawnInterval = 1.0f;

    // Bills lying uncollected now.
    int LyingCount() const;
    // One more bill; null when the template cannot be built.
    CollectableMoney* Spawn();

    void CheckData(std::vector<std::string>& problems) const override;

    void Start() override;
    void Update() override;

private:
    void Prune();
    std::vector<engine::Ref<CollectableMoney>> lying_;
    float timer_ = 0.0f;
};

}  // namespace ActionIdleMovement
