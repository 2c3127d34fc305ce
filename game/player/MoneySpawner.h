#pragma once
// Drops coins into a fanus at a fixed period, their tiers drawn from designer weights; a display
// jar in the level fills up on its own.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/DataCheck.h"
#include "engine/data/Template.h"

namespace engine {
template <class T>
class Reflector;
class SceneObject;
}  // namespace engine
namespace TamselTemplate::Managers {
class GameManager;
}

class FanusController;

class MoneySpawner : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<MoneySpawner>& r);

    // Seconds between two coins.
    float spawnRate = 1.0f;
    // Seconds since the last coin.
    float timer = 0.0f;
    // Spawned through the object pool.
    engine::Template moneyTemplate;
    engine::Ref<TamselTemplate::Managers::GameManager> _gameManager;
    // Every coin spawned, in order.
    std::vector<engine::Ref<engine::SceneObject>> spawnedObjects;
    engine::Ref<FanusController> fanusController;
    // Pause while the level money has reached the fanus's value capacity.
    bool stopSpawnWhenGlassFull = false;
    // Entry i is the weight of tier i.
    std::vector<int> upgradesProbabilities;
    // Tier i repeated upgradesProbabilities[i] times (built on the first frame).
    std::vector<int> probabilitySamples;
    int numberOfSpawnedCoin = 0;

    void SpawnMoney();

    void Start() override;
    void Update() override;
    void CheckData(std::vector<std::string>& problems) const override;
};
