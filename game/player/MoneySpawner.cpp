/*
 * Drops pooled coins into a jar on a timer. Start expands the tier weights into a flat list of
 * samples. Update gathers time and calls SpawnMoney, which places a coin, draws its tier, sizes
 * it, releases its physics and hands it to the jar. SpawnMoney resets the timer itself, so a call
 * from elsewhere also restarts the period.
 */
#include "game/player/MoneySpawner.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/pool/Pool.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "game/player/MoneyUpgrade.h"
#include "game/track/WorkTableObject.h"
#include "template/managers/GameManager.h"

using TamselTemplate::Managers::GameManager;

void MoneySpawner::Start() {
    probabilitySamples.clear();
    // Weights of 2, 0 and 1 give the samples 0, 0, 2, so an even draw picks tier 0 two times in
    // three. A weight below 0 adds nothing.
    for (size_t tier = 0; tier < upgradesProbabilities.size(); ++tier)
        for (int n = 0; n < upgradesProbabilities[tier]; ++n)
            probabilitySamples.push_back(static_cast<int>(tier));
    _gameManager = GameManager::Request();
    // A steady stream of coins grows the list without a new allocation each time.
    spawnedObjects.reserve(256);
    engine::LogDataProblems(*this);
}

void MoneySpawner::Update() {
    FanusController* fanus = fanusController.Get();
    if (fanus == nullptr || !moneyTemplate) return;
    if (stopSpawnWhenGlassFull && _gameManager &&
        _gameManager->LevelMoney() >= fanus->ValueCapacity)
        return;
    // The pause above returns before this line, so a wait resumes where it stopped.
    timer += engine().time.deltaTime;
    // At most one coin drops per frame, and time beyond the period is not carried over. When no
    // coin could be spawned the timer is not reset, so the next frame tries again.
    if (timer > spawnRate) SpawnMoney();
}

void MoneySpawner::SpawnMoney() {
    FanusController* fanus = fanusController.Get();
    if (fanus == nullptr) return;
    Coin* coin = engine::Pool::Spawn<Coin>(moneyTemplate, fanus->jumpPosition.Get());
    if (coin == nullptr) return;
    const engine::Vec2 u = engine().random.InsideUnitCircle();
    coin->transform().SetPosition(transform().position() +
                                  engine::Vec3(u.x, 0, u.y) * fanus->jumpRadius);
    coin->transform().SetLocalRotation(engine().random.Rotation());
    coin->isSpawned = true;
    spawnedObjects.emplace_back(&coin->sceneObject());
    timer = 0.0f;
    // Weights that give no tier at all leave the coin at the first one.
    const int tier = probabilitySamples.empty()
                         ? 0
                         : probabilitySamples[static_cast<size_t>(engine().random.Range(
                               0, static_cast<int>(probabilitySamples.size())))];
    // Set before CoinDropped, because the jar counts the coin's value and that follows from its
    // tier.
    if (MoneyUpgrade* upgrade = coin->moneyUpgrade()) upgrade->StartUpgrade(tier);
    coin->transform().SetLocalScale(coin->transform().localScale() * coin->glassScaleFactor());
    coin->ReleasePhysic();
    ++numberOfSpawnedCoin;
    fanus->CoinDropped(*coin);
}

void MoneySpawner::CheckData(std::vector<std::string>& problems) const {
    if (!fanusController) problems.push_back("'fanusController' is not set: no fanus to fill");
    if (!moneyTemplate) problems.push_back("'moneyTemplate' is not set: there is no coin to drop");
    int total = 0;
    for (int w : upgradesProbabilities) {
        if (w < 0) problems.push_back("a weight of 'upgradesProbabilities' is below 0");
        // A negative weight counts as 0, as it does in Start, so that it cannot cancel out a
        // positive one.
        total += std::max(w, 0);
    }
    if (total == 0)
        problems.push_back(
            "'upgradesProbabilities' gives no tier any weight; every coin is of tier 0");
    if (spawnRate <= 0.0f)
        problems.push_back("'spawnRate' is not above 0: a coin would drop every frame");
}

void MoneySpawner::Reflect(engine::Reflector<MoneySpawner>& r) {
    using C = MoneySpawner;
    r.Field("spawnRate", &C::spawnRate, engine::NonNegative);
    r.Field("timer", &C::timer);
    r.Field("moneyTemplate", &C::moneyTemplate);
    r.Field("fanusController", &C::fanusController);
    r.Field("stopSpawnWhenGlassFull", &C::stopSpawnWhenGlassFull);
    r.Field("upgradesProbabilities", &C::upgradesProbabilities);
    r.Field("numberOfSpawnedCoin", &C::numberOfSpawnedCoin);
    r.Method("SpawnMoney", &C::SpawnMoney);
}

ENGINE_REFLECT(MoneySpawner)
