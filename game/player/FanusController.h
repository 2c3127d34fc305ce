#pragma once
// The glass jar that catches the coins. It counts the value of every coin that drops in, reports
// it as the level money, and keeps the number of coin objects in the glass in proportion to its
// value: from a threshold on it adds illusion coins (objects that only show money) or removes
// surplus ones, so that a full jar shows its count capacity.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/data/DataCheck.h"
#include "engine/data/Template.h"
#include "template/controllers/LevelFanus.h"
#include "template/helper/TamselCallback.h"

namespace engine {
template <class T>
class Reflector;
class Transform;
}  // namespace engine
namespace TamselTemplate::Managers {
class GameManager;
}

class Coin;

class FanusController : public TamselTemplate::Controllers::LevelFanus, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<FanusController>& r);

    // Parent and aim point of the coins jumping in.
    engine::Ref<engine::Transform> jumpPosition;
    float jumpRadius = 1.0f;
    // Where illusion coins appear and escaped coins are put back.
    engine::Ref<engine::Transform> illusionSpawnPosition;
    float illusionRadius = 1.0f;
    // Horizontal distance beyond which a caught coin is put back.
    float scopeRadius = 5.0f;
    int NumberOfMoneyCapacity = 0;
    int ValueCapacity = 100;
    int illusionThreshold = 40;
    engine::Template moneyTemplate;
    float illusionIncrementalDelta = 0.2f;
    bool levelFanus = true;
    int currentValue = 0;
    bool useCap = false;
    engine::Ref<engine::SceneObject> cap;
    std::vector<engine::Ref<engine::SceneObject>> playerFrames;
    float fanusScaleAnimationDuration = 0.2f;
    float coinScaleAnimationDuration = 0.2f;
    // Root of the visuals that grows and shrinks.
    engine::Ref<engine::Transform> visualParent;

    // Coin objects in the glass, real and illusion, oldest first.
    const std::vector<engine::Ref<Coin>>& Coins() const { return _catchedCoins; }
    std::vector<engine::Ref<Coin>>& incomingCoins() { return _incomingCoin; }
    bool IsFull() const { return currentValue >= ValueCapacity; }
    // Makes room in the glass's lists for NumberOfMoneyCapacity coins: Start does, and code that
    // raises the capacity later calls it again, before play.
    void ReserveForCapacity();
    int NumberOfSpawnedCoins() const override { return static_cast<int>(_catchedCoins.size()); }
    int numberOfVirtualCoins() const { return _numberOfVirtualCoins; }

    void CoinDropped(Coin& coin);
    void AddCoinToIncomingStack(Coin& coinToAdd);
    void RemoveCoinFromIncomingStack(Coin& coinToRemove);
    // Takes over another fanus's incoming list (a replacement).
    void SetIncomingCoins(const std::vector<engine::Ref<Coin>>& coins) { _incomingCoin = coins; }
    std::vector<int> GetCoinUpgrades() const;
    // The same into out, which keeps its storage.
    void GetCoinUpgrades(std::vector<int>& out) const;
    // Coins the glass's lists make room for: its capacity and a stream's coins in flight.
    size_t HeldRoom() const;
    // Destroys the caught coins, shrinks and destroys the fanus, then runs callback.
    void Kill(TamselTemplate::Helper::TamselCallback callback);
    // Grows in with value and shows its illusion coins, of tiers drawn from upgradeTypes.
    void Born(int value, const std::vector<int>& upgradeTypes);
    // upgradeLevel below 0 draws the tier from the caught coins.
    void SpawnIllusionMoney(float delay, int upgradeLevel, float scaleFactor) override;
    int GenerateUpgradeIndex() override;
    int CalculateIllusionMoneyCount() const;
    int CalculateIllusionMoneyCount(int moneyAmount) const;
    void UpdateMoneyCount();
    void SetValueToZero();
    void ClosePlayerFrame() override;
    void SetCaughtCoinsFollowScaleHeight() override;

    void CheckData(std::vector<std::string>& problems) const override;
    void OnCreate() override;
    void Start() override;

private:
    engine::Routine IllusionMoney(float delay, int upgradeLevel, float scaleFactor);
    engine::Routine EmptyGlass();

    std::vector<engine::Ref<Coin>> _catchedCoins;
    // What an emptying destroys one by one: the caught coins as it began, in a list kept for its
    // room.
    std::vector<engine::Ref<Coin>> _emptying;
    bool _emptyingBusy = false;
    std::vector<engine::Ref<Coin>> _incomingCoin;
    // What Kill and Born hold until their shrink or growth ends, kept here so that their tweens'
    // callbacks capture no more than this.
    TamselTemplate::Helper::TamselCallback _killed;
    std::vector<int> _bornTiers;
    int _numberOfVirtualCoins = 0;
    engine::Ref<TamselTemplate::Managers::GameManager> _gameManager;
};
