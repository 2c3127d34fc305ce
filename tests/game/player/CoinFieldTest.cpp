// The components that act on coins from the outside: the spawner that fills a jar, the vacuum
// that pulls flying coins away, the zone that rescales coins and the one that throws them off.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "game/player/Coin.h"
#include "game/player/CoinPhysicActivator.h"
#include "game/player/CoinScalar.h"
#include "game/player/CoinZone.h"
#include "game/player/FanusController.h"
#include "game/player/MoneySpawner.h"
#include "game/player/MoneyUpgrade.h"
#include "game/player/VacuumController.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;

// The test framework builds a new fixture for each test, so zones, spawners and the coins made
// here do not carry over from one test to the next.
struct CoinFieldTest : ::testing::Test {
    RoadWorld w{false};
    // Loaded through w, so it has to be declared after it: members are initialised in the order
    // they are declared.
    engine::Template coinTemplate = w.Load("templates/coin.json");

    // The coin belongs to the pool. The reference stays readable after the coin is despawned, but
    // the same object may be handed out again as a new coin.
    Coin& NewCoin(engine::Vec3 at = {}) {
        Coin* c = engine::Pool::Spawn<Coin>(coinTemplate, at, engine::math::Identity(), nullptr);
        return *c;
    }
    // A coin in the middle of a hop.
    Coin& FlyingCoin(engine::Vec3 at = {}) {
        Coin& c = NewCoin(at);
        c.isJumping = true;
        c.isFlying = true;
        return c;
    }
    // A zone whose coins the test hands over itself (it has no box of its own to look in).
    template <class T>
    T& Zone(engine::Vec3 at = {}) {
        engine::SceneObject& o = w.Object("Zone");
        // Moved before the component is added, so the zone starts at its final place.
        o.transform().SetPosition(at);
        return o.AddComponent<T>();
    }
    // Builds a spawner with a fanus of its own to drop into. The fields are filled while the
    // creation batch is open, and the batch closes on return; callers then run a frame to start
    // the pair.
    MoneySpawner& Spawner(std::vector<int> weights, float rate = 1.0f) {
        engine::Engine::CreationBatch batch(w.engine);
        auto& fanus = w.Place<FanusController>("templates/fanus.json", {0, 0, 0});
        // A fanus that is not the level's leaves the level money alone, so a test can set that
        // money itself.
        fanus.levelFanus = false;
        // High enough never to fill: 2000 coins of the dearest tier, worth 20 each, come to 40000.
        fanus.ValueCapacity = 1000000;
        auto& s = w.Object("Spawner").AddComponent<MoneySpawner>();
        s.transform().SetPosition({0, 3, 0.6f});
        s.moneyTemplate = coinTemplate;
        s.fanusController = &fanus;
        s.upgradesProbabilities = std::move(weights);
        s.spawnRate = rate;
        return s;
    }
};

// Weights are relative, not percentages: {3, 1} gives tier 0 three coins in four, and {0, 2, 2}
// splits evenly between tiers 1 and 2. The tolerance of 0.03 allows 60 coins out of 2000 either
// way.
TEST_F(CoinFieldTest, ASpawnerDrawsTiersByTheirWeights) {
    struct Case {
        std::vector<int> weights;
        std::vector<double> share;
    };
    for (const Case& c : {Case{{3, 1}, {0.75, 0.25}}, Case{{0, 2, 2}, {0, 0.5, 0.5}}}) {
        MoneySpawner& s = Spawner(c.weights);
        w.Frames(1);
        std::vector<int> count(c.weights.size(), 0);
        const int n = 2000;
        for (int i = 0; i < n; ++i) {
            // Called directly, past the timer, so 2000 draws need no game time. The new coin is at
            // the back of the list, and its tier serves as the index to count.
            s.SpawnMoney();
            ++count[size_t(s.spawnedObjects.back()->GetComponent<MoneyUpgrade>()->currentUpgrade)];
        }
        for (size_t t = 0; t < c.weights.size(); ++t)
            EXPECT_NEAR(count[t] / double(n), c.share[t], 0.03) << "tier " << t;
        if (c.weights[0] == 0) {
            EXPECT_EQ(count[0], 0) << "a weight of 0 never yields its tier";
        }
        // Equal to the direct calls alone: the one frame run before them is too short for the
        // timer to add a coin.
        EXPECT_EQ(s.numberOfSpawnedCoin, n);
    }
}

TEST_F(CoinFieldTest, ASpawnerDropsACoinOnceMoreThanItsPeriodHasPassed) {
    MoneySpawner& s = Spawner({1}, 1.0f);
    // A frame of no length starts the components while the timer stays at 0.
    w.Frames(1, 0.0);
    // Quarters add up to exactly 1.0 in binary, so this meets the strict comparison with no
    // rounding error. The next frame makes 1.25 and drops a coin, and the timer restarts at 0
    // without keeping the extra 0.25.
    w.Frames(4, 0.25);
    EXPECT_EQ(s.numberOfSpawnedCoin, 0) << "exactly one period: not yet";
    w.Frames(1, 0.25);
    EXPECT_EQ(s.numberOfSpawnedCoin, 1);
    EXPECT_FLOAT_EQ(s.timer, 0.0f);
    Coin& coin = *s.spawnedObjects[0]->GetComponent<Coin>();
    EXPECT_EQ(coin.transform().parent(), s.fanusController->jumpPosition.Get());
    EXPECT_FALSE(coin.GetComponent<engine::Rigidbody>()->isKinematic) << "it falls in";
    EXPECT_EQ(s.fanusController->currentValue, 1);
    const engine::Vec3 d = coin.transform().position() - s.transform().position();
    // Only x and z are compared, as squares against the radius of 0.1, with a little slack for
    // rounding.
    EXPECT_LE(d.x * d.x + d.z * d.z, 0.1f * 0.1f + 1e-6f) << "within the jump circle";

    s.stopSpawnWhenGlassFull = true;
    // The fanus itself holds a value of 1 out of 50, so the pause can only come from comparing the
    // level money with the capacity.
    s.fanusController->ValueCapacity = 50;
    w.gameManager->SetLevelMoney(50);
    w.Seconds(3.0);
    EXPECT_EQ(s.numberOfSpawnedCoin, 1) << "paused while the level money fills the glass";
    EXPECT_FLOAT_EQ(s.timer, 0.0f) << "and the timer does not run";
}

// An empty list leaves no total to draw from, so the spawner falls back to tier 0 and reports it
// once.
TEST_F(CoinFieldTest, ASpawnerWithoutWeightsDropsFirstTierCoinsAndSaysSo) {
    MoneySpawner& s = Spawner({});
    w.Frames(1);
    s.SpawnMoney();
    EXPECT_EQ(s.spawnedObjects.back()->GetComponent<MoneyUpgrade>()->currentUpgrade, 0);
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              std::vector<std::string>{"MoneySpawner on 'Spawner': 'upgradesProbabilities' gives "
                                       "no tier any weight; every coin is of tier 0"});
}

// Only flying coins out of a jar are pulled; each contact is felt, also with coins it leaves.
TEST_F(CoinFieldTest, AVacuumPullsFlyingCoinsToItsOriginAndDespawnsThemUncounted) {
    auto& vacuum = Zone<VacuumController>({0, 1, 10});
    vacuum.vacuuumStrength = 2;
    auto& fanus = w.Place<FanusController>("templates/fanus.json", {5, 0, 0});
    w.Frames(1);
    Coin& resting = NewCoin({0, 1, 11});
    Coin& inJar = FlyingCoin({0, 1, 11});
    inJar.ownerFanus = &fanus;
    Coin& flying = FlyingCoin({0, 1, 11});
    // The flying coin comes last, so no time passes between its catch and the position check
    // further down.
    for (Coin* c : {&resting, &inJar, &flying}) {
        w.Seconds(0.3);  // the haptics limiter's interval
        vacuum.OnCoinEnter(*c);
    }
    // A second contact at once: the coin is not listed twice, and the haptics limiter swallows the
    // fourth pulse, which leaves three.
    vacuum.OnCoinEnter(flying);
    EXPECT_EQ(w.Played(engine::HapticPreset::HeavyImpact), 3);
    ASSERT_EQ(vacuum.catchedMoneys.size(), 1u);
    EXPECT_EQ(vacuum.catchedMoneys[0].Get(), &flying);
    // Physics is switched off so that gravity and contacts do not work against the pull.
    EXPECT_TRUE(flying.GetComponent<engine::Rigidbody>()->isKinematic);
    // From z 11 towards the origin at z 10, 0.25 s at 2 units a second covers half a unit. The
    // whole unit takes 0.5 s, which the next wait passes.
    w.Seconds(0.25);
    EXPECT_NEAR(flying.transform().position().z, 10.5f, 0.05f) << "2 units a second";
    w.Seconds(0.3);
    EXPECT_FALSE(flying.isSpawned) << "despawned at the origin";
    EXPECT_TRUE(vacuum.catchedMoneys.empty());
    EXPECT_TRUE(resting.isSpawned);
    EXPECT_EQ(w.gameManager->LevelMoney(), 0);

    // Its area starts at its origin and reaches forward.
    auto& sized = Zone<VacuumController>();
    sized.forceAreaLength = 3;
    // The centre lies at half the length, 1.5, so the box runs from 0 to 3 along its forward axis.
    sized.OnValidate();
    EXPECT_TRUE(engine::math::VecEqual(sized._collider->size, {1, 1, 3}));
    EXPECT_TRUE(engine::math::VecEqual(sized._collider->center, {0, 0, 1.5f}));
}

// Factors multiply: 2 from the first zone, nothing from meeting it again, then 2 times 1.5 is 3.
// Each wait lets the change of scale finish before it is read or built upon.
TEST_F(CoinFieldTest, AScalarRescalesACoinOncePerTripAndAnotherScalarAgain) {
    auto& a = Zone<CoinScalar>();
    a.scaleFactor = 2;
    auto& b = Zone<CoinScalar>();
    b.scaleFactor = 1.5f;
    w.Frames(1);
    Coin& coin = NewCoin();
    a.OnCoinEnter(coin);
    w.Seconds(0.6);
    a.OnCoinEnter(coin);
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(coin.transform().localScale().x, 2.0f) << "the same zone once";
    b.OnCoinEnter(coin);
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(coin.transform().localScale().x, 3.0f) << "another zone again";
    coin.Destroy();
    Coin& again = NewCoin();
    // The checks below mean something only for the same object: a zone that remembered coins by
    // address alone would skip this one.
    ASSERT_EQ(&again, &coin) << "the pool hands the same object out again";
    a.OnCoinEnter(again);
    w.Seconds(0.6);
    // 2 and not 6, so the old scale of 3 was cleared along with the memory of the zones.
    EXPECT_FLOAT_EQ(again.transform().localScale().x, 2.0f) << "back from the pool: a new coin";
}

TEST_F(CoinFieldTest, AnActivatorThrowsOnlyFlyingCoinsAlongItsForward) {
    auto& fan = Zone<CoinPhysicActivator>();
    // A quarter turn about y points the zone's forward, +z, along +x.
    fan.transform().SetRotation(engine::math::Euler(0, 90, 0));
    w.Frames(1);
    Coin& resting = NewCoin();
    fan.OnCoinEnter(resting);
    EXPECT_FALSE(resting._throwed) << "a coin that is not flying passes unchanged";
    EXPECT_TRUE(resting.GetComponent<engine::Rigidbody>()->isKinematic);
    Coin& flying = FlyingCoin();
    fan.OnCoinEnter(flying);
    EXPECT_TRUE(flying._throwed);
    // The push shows as velocity only once physics has stepped.
    w.Frames(2);
    EXPECT_GT(flying.GetComponent<engine::Rigidbody>()->velocity().x, 1.0f) << "pushed along +x";
    w.Seconds(6.5);
    EXPECT_FALSE(flying.isSpawned) << "despawned 6 s later";
}

// A zone finds the coins in its box itself, each once as it comes in, again after it has left.
TEST_F(CoinFieldTest, AZoneMeetsEachCoinOnceAsItComesIntoItsBox) {
    // Records each call in order, repeats included, so the list shows how often a coin was met as
    // well as which one.
    struct Counting : CoinZone {
        std::vector<Coin*> met;
        void OnCoinEnter(Coin& coin) override { met.push_back(&coin); }
    };
    engine::SceneObject& o = w.Object("Zone");
    o.transform().SetPosition({0, 1, 10});
    // Turned, the box covers x -2 to 2 and z 9.5 to 10.5. With the turn ignored it would reach
    // from z 8 to 12 and wrongly take in the second coin at z 11.
    o.transform().SetRotation(engine::math::Euler(0, 90, 0));
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {1, 1, 4};  // along the road once turned
    auto& zone = o.AddComponent<Counting>();
    Coin& coin = FlyingCoin({-5, 1, 10});
    FlyingCoin({0, 1, 11});  // beside the turned box: never in it
    w.Frames(1);
    EXPECT_FALSE(box.enabled()) << "the box is the zone's, not the physics world's";
    EXPECT_EQ(zone.met, std::vector<Coin*>{});
    // In at -1, still inside at 0 and 1, out at 5, in again at 1.5: two entries. Each place is
    // held for two frames so that the zone gets to look.
    for (float x : {-1.0f, 0.0f, 1.0f, 5.0f, 1.5f}) {
        coin.transform().SetPosition({x, 1, 10});
        w.Frames(2);
    }
    EXPECT_EQ(zone.met, (std::vector<Coin*>{&coin, &coin})) << "in, out, in again";
    // Just inside the long side, which ends at x 2; the next point is just outside the short one,
    // which ends at z 10.5.
    EXPECT_TRUE(zone.Contains({1.9f, 1, 10}));
    EXPECT_FALSE(zone.Contains({0, 1, 10.6f}));
}

// A zone with no trigger box to be its area says so when it starts, and meets no coin.
TEST_F(CoinFieldTest, AZoneWithoutATriggerBoxSaysSo) {
    // A missing box and a solid one count alike as no area. Each kind of zone names its own lost
    // effect, and the lines come in the order the zones were made.
    Zone<VacuumController>({0, 1, 10});
    Zone<CoinScalar>({0, 1, 10});
    engine::SceneObject& solid = w.Object("Zone");
    solid.AddComponent<engine::BoxCollider>();  // not a trigger
    auto& fan = solid.AddComponent<CoinPhysicActivator>();
    w.Frames(1);
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              (std::vector<std::string>{
                  "VacuumController on 'Zone': it has no trigger box collider to be its area, so "
                  "it pulls no coin in",
                  "CoinScalar on 'Zone': it has no trigger box collider to be its area, so it "
                  "rescales no coin",
                  "CoinPhysicActivator on 'Zone': it has no trigger box collider to be its area, "
                  "so it throws no coin"}));
    Coin& coin = FlyingCoin({0, 0, 0});  // inside the solid box
    w.Frames(2);
    EXPECT_FALSE(coin._throwed) << "no area, no throw";
    EXPECT_FALSE(fan.Contains({0, 0, 0}));
}

}  // namespace
