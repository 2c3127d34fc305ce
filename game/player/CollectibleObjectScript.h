#pragma once
// A money pile: a column of coins on the track. When a stacked work table touches it, it releases
// its coins one after another onto that table as a stream, and it holds the tables' arithmetic:
// the front coin landing on a table makes the pile add, multiply or consume coins, or change the
// tier of the coins it makes from then on.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/DataCheck.h"
#include "engine/data/Template.h"

namespace engine {
template <class T>
class Reflector;
class Transform;
}  // namespace engine

class Coin;
class PlayerController;
class WorkTableObject;

class CollectibleObjectScript : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<CollectibleObjectScript>& r);

    bool isPicked = false;
    // Template of every coin the pile makes (through the object pool).
    engine::Template moneyStackObject;
    // The coin stream: the pile's coins in stream order, the front coin first; coins in the fanus
    // stay listed until they are destroyed.
    std::vector<engine::Ref<Coin>> moneyStacks;
    int startingStack = 2;
    float moneyHeight = 0.5f;
    float jumpDuration = 0.3f;
    float timeBetweenObjectJumpes = 0.05f;
    int maxStackCount = 50;
    // Tier of the coins made from now on.
    int currentUpgrade = 0;
    int substractionHappeningCount = 0;
    engine::Ref<WorkTableObject> substractionTable;
    // Heard once as a table picks the pile up (through the sound controller); may be empty.
    engine::AudioClipPtr releaseSound;

    int IndexOf(const Coin& coin) const;

    // A stacked table touched the pile: its front coin hops to objectToJumpTo (once).
    void GetPicked(engine::Transform* objectToJumpTo);
    // A tail coin starts a hop from tableObject (null when it leaves the pile).
    void SendNextCoin(Coin* lastCoin, WorkTableObject* tableObject);
    // The table of the coin just ahead in the stream; null for the front coin.
    WorkTableObject* ReturnOtherCoinJumpPlace(const Coin& coin) const;
    void CalculateMoneySpawnAmount(WorkTableObject& table);
    // True when the coin was consumed (despawned).
    bool SubstractionHappened(Coin& despawnCoin, WorkTableObject& tableObject);
    void IncreaseCurrentUpgradeAmount();
    void DecraseCurrentUpgrade();
    void RemoveCoin(Coin& coin);

    void CheckData(std::vector<std::string>& problems) const override;
    void Start() override;

private:
    Coin* GenerateColumnCoin();
    Coin* GenerateTableCoin(engine::Transform& workPlace);
    Coin* SpawnCoin(engine::Transform* parent, const engine::Vec3& position);
    void ReleaseNext(engine::Ref<Coin> lastCoin);
    // After the tail coin left the stream: the first coin waiting at a stacked table goes on.
    void ResumeStream();
    void PlayTierSound() const;
    void PlayUpgradeSound() const;
    int ClampTier(int tier) const;

    engine::Ref<PlayerController> _playerController;
    int tierCount_ = 0;  // of the coin template, learnt from the first coin made
};
