/*
 * Runs a glass that takes in coins, keeps their total value and shows a limited number of them.
 * CoinDropped adds a coin's amount up to ValueCapacity, and UpdateMoneyCount then spawns or
 * destroys coins to bring the number shown in line with the value. _numberOfVirtualCoins also
 * counts illusion coins still waiting for their delay, so it can run ahead of _catchedCoins. Kill
 * shrinks a glass away and Born grows one with a given value and mix of tiers, while
 * SetValueToZero empties the glass coin by coin.
 */
#include "game/player/FanusController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/services/Analytics.h"
#include "engine/tween/Tween.h"
#include "game/player/Coin.h"
#include "game/player/MoneyUpgrade.h"
#include "game/player/PlayerController.h"
#include "game/track/WorkTableObject.h"
#include "template/managers/GameManager.h"

using engine::Vec3;
using TamselTemplate::Managers::GameManager;
namespace tween = engine::tween;

namespace {
// Coins on their way into a glass at once, as a long stream brings them.
constexpr size_t kCoinsInFlight = 64;
// Coins on their way in at the level's end, when the last tables throw all theirs at once.
constexpr size_t kCoinsThrownAtEnd = 2 * kCoinsInFlight;
}  // namespace

void FanusController::OnCreate() {
    _gameManager = GameManager::Request();
}

void FanusController::Start() {
    engine::LogDataProblems(*this);
    ReserveForCapacity();
}

size_t FanusController::HeldRoom() const {
    // The larger of capacity and threshold counts, plus the coins in flight: 100 and 30 give 100 +
    // 64 = 164. The 0 keeps a negative setting from turning into a huge size in the cast.
    return static_cast<size_t>(std::max({NumberOfMoneyCapacity, illusionThreshold, 0})) +
           kCoinsInFlight;
}

void FanusController::ReserveForCapacity() {
    // The glass's lists grow to its capacity while it fills: room for it now, not mid-run.
    const size_t held = HeldRoom();
    _catchedCoins.reserve(held);
    // EmptyGlass copies the whole catch into this list, so it needs the same room.
    _emptying.reserve(held);
    _incomingCoin.reserve(kCoinsThrownAtEnd);
    // A predecessor's tiers: a smaller glass than this one as the catalogue goes.
    _bornTiers.reserve(held);
    if (illusionSpawnPosition) illusionSpawnPosition->ReserveChildren(static_cast<int>(held));
    if (jumpPosition) jumpPosition->ReserveChildren(static_cast<int>(held));
}

void FanusController::CheckData(std::vector<std::string>& problems) const {
    if (!jumpPosition) problems.push_back("the fanus has no jump position for coins to jump to");
    if (!illusionSpawnPosition) problems.push_back("the fanus has no illusion spawn position");
    if (!visualParent) problems.push_back("the fanus has no visual parent to grow and shrink");
    if (!moneyTemplate) problems.push_back("the fanus has no coin template for illusion coins");
}

void FanusController::CoinDropped(Coin& coin) {
    const int v = currentValue + coin.Amount();
    // A coin that would pass the limit fills the glass but is not listed as caught: at 95 of 100,
    // a coin worth 10 leaves the value at 100. Reaching exactly 100 is not over the limit and
    // takes the normal path below.
    if (v > ValueCapacity) {
        currentValue = ValueCapacity;
        UpdateMoneyCount();
        if (levelFanus && _gameManager) {
            _gameManager->SetLevelMoney(currentValue);
            if (_gameManager->LevelMoney() > ValueCapacity) {
                currentValue = ValueCapacity;
                _gameManager->SetLevelMoney(ValueCapacity);
            }
        }
        engine::Analytics::DesignEvent("fanus_maxed", 0.0f);
        return;
    }
    currentValue = v;
    _catchedCoins.emplace_back(&coin);
    if (levelFanus && _gameManager) _gameManager->SetLevelMoney(currentValue);
    UpdateMoneyCount();
    // The count rises after the update, so the comparison made there covers the coins before this
    // one, while the value already includes it.
    ++_numberOfVirtualCoins;
}

int FanusController::CalculateIllusionMoneyCount(int moneyAmount) const {
    // A capacity of 0 would divide by zero below, so the threshold stands in for the result.
    if (ValueCapacity <= 0) return illusionThreshold;
    // The share of the value limit is carried over to the coin limit: 100 of 200 with
    // NumberOfMoneyCapacity 50 gives 25 coins, which a threshold of 30 then lifts to 30.
    const float r = static_cast<float>(moneyAmount) / static_cast<float>(ValueCapacity) *
                    static_cast<float>(NumberOfMoneyCapacity);
    return std::max(engine::math::RoundToInt(r), illusionThreshold);
}

int FanusController::CalculateIllusionMoneyCount() const {
    if (_numberOfVirtualCoins < illusionThreshold) return _numberOfVirtualCoins;
    return CalculateIllusionMoneyCount(currentValue);
}

void FanusController::UpdateMoneyCount() {
    int target = _numberOfVirtualCoins;
    // Below the threshold the target equals the count, so d is 0 and the real coins stay as they
    // are; from the threshold on, the value decides.
    if (_numberOfVirtualCoins >= illusionThreshold)
        target = CalculateIllusionMoneyCount(currentValue);
    const int d = target - _numberOfVirtualCoins;
    if (d == 0) return;
    if (d < 0) {
        // The oldest coins go first: a target of 30 with 33 counted removes the three at the
        // front. The list may run out before the count does, because delayed illusion coins are
        // counted but not yet listed.
        for (int i = 0; i < -d && !_catchedCoins.empty(); ++i) {
            engine::Ref<Coin> oldest = _catchedCoins.front();
            _catchedCoins.erase(_catchedCoins.begin());
            if (oldest) oldest->Destroy();
            --_numberOfVirtualCoins;
        }
    } else {
        // The coins arrive staggered: with illusionIncrementalDelta 0.05, three of them wait 0,
        // 0.05 and 0.1 seconds. A tier of -1 leaves the choice to GenerateUpgradeIndex.
        for (int i = 0; i < d; ++i)
            SpawnIllusionMoney(illusionIncrementalDelta * static_cast<float>(i), -1, 1.0f);
    }
    if (useCap && currentValue >= ValueCapacity && cap) cap->SetActive(true);
}

void FanusController::SpawnIllusionMoney(float delay, int upgradeLevel, float scaleFactor) {
    StartRoutine(IllusionMoney(delay, upgradeLevel, scaleFactor));
}

engine::Routine FanusController::IllusionMoney(float delay, int upgradeLevel, float scaleFactor) {
    // Counting comes before the wait, so an UpdateMoneyCount during the delay already includes
    // this coin and does not order it again.
    ++_numberOfVirtualCoins;
    if (delay > 0.0f) co_await engine::Seconds(delay);
    if (!illusionSpawnPosition) co_return;
    const engine::Vec2 u = engine().random.InsideUnitCircle();
    Coin* coin = engine::Pool::Spawn<Coin>(moneyTemplate, illusionSpawnPosition.Get());
    if (coin == nullptr) co_return;
    // The random point is spread over the local x and z axes: (0.5, -0.2) with illusionRadius 2
    // lands at x 1.0 and z -0.4.
    coin->transform().SetLocalPosition(Vec3(u.x * illusionRadius, 0.0f, u.y * illusionRadius));
    coin->transform().SetRotation(engine().random.Rotation());
    coin->ReleasePhysic();
    // The tier is drawn before this coin joins _catchedCoins, so the draw is made among the coins
    // already there.
    const int tier = upgradeLevel >= 0 ? upgradeLevel : GenerateUpgradeIndex();
    if (MoneyUpgrade* t = coin->moneyUpgrade()) t->StartUpgrade(tier);
    coin->transform().SetLocalScale(coin->transform().localScale() * coin->glassScaleFactor() *
                                    scaleFactor);
    coin->isSpawned = true;
    _catchedCoins.emplace_back(coin);
    coin->ownerFanus = this;
}

int FanusController::GenerateUpgradeIndex() {
    if (_catchedCoins.empty()) return 0;
    // Drawing a coin and not a tier keeps the mix of the glass: if three of four caught coins are
    // at tier 1, tier 1 comes up three times in four.
    const int i = engine().random.Range(0, static_cast<int>(_catchedCoins.size()));
    Coin* c = _catchedCoins[static_cast<size_t>(i)].Get();
    MoneyUpgrade* tier = c ? c->moneyUpgrade() : nullptr;
    return tier ? tier->currentUpgrade : 0;
}

std::vector<int> FanusController::GetCoinUpgrades() const {
    std::vector<int> out;
    GetCoinUpgrades(out);
    return out;
}

void FanusController::GetCoinUpgrades(std::vector<int>& out) const {
    // Clearing keeps the vector's capacity, so a caller that passes the same one again can avoid a
    // new allocation.
    out.clear();
    out.reserve(_catchedCoins.size());
    for (const auto& c : _catchedCoins) {
        MoneyUpgrade* tier = c ? c->moneyUpgrade() : nullptr;
        // A coin that is gone or has no tier still adds an entry, 0, so out is as long as
        // _catchedCoins.
        out.push_back(tier ? tier->currentUpgrade : 0);
    }
}

void FanusController::AddCoinToIncomingStack(Coin& coinToAdd) {
    // Each coin is listed once at most, which lets RemoveCoinFromIncomingStack stop at the first
    // match.
    for (const auto& c : _incomingCoin)
        if (c == &coinToAdd) return;
    _incomingCoin.emplace_back(&coinToAdd);
}

void FanusController::RemoveCoinFromIncomingStack(Coin& coinToRemove) {
    for (auto it = _incomingCoin.begin(); it != _incomingCoin.end(); ++it) {
        if (*it == &coinToRemove) {
            _incomingCoin.erase(it);
            return;
        }
    }
}

void FanusController::Kill(TamselTemplate::Helper::TamselCallback callback) {
    // The list is lent out rather than copied, and given back empty with its room: an illusion
    // coin still on its way in lands in it without an allocation.
    std::vector<engine::Ref<Coin>> caught;
    caught.swap(_catchedCoins);
    for (const auto& c : caught)
        if (c) c->Destroy();
    _catchedCoins.swap(caught);
    _catchedCoins.clear();
    if (!visualParent) {
        engine::Log::Error("There is no visual parent assinged");
        return;
    }
    _killed = std::move(callback);
    tween::Scale(*visualParent, Vec3(0.0f), fanusScaleAnimationDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] {
            // The order matters: the player's link is dropped first, so a callback that sets a new
            // glass does not have it cleared afterwards. The callback is moved to a local and run
            // before this object is given up for destruction.
            if (auto player = PlayerController::Instance()) player->fanusController.Reset();
            const TamselTemplate::Helper::TamselCallback done = std::move(_killed);
            if (done) done();
            engine().Destroy(sceneObject());
        });
}

void FanusController::Born(int value, const std::vector<int>& upgradeTypes) {
    currentValue = value;
    if (!visualParent) return;
    // The tiers are copied because the tween's completion reads them after this call has returned,
    // when the caller's vector may be gone.
    _bornTiers.assign(upgradeTypes.begin(), upgradeTypes.end());
    tween::Scale(*visualParent, Vec3(0.0f), fanusScaleAnimationDuration)
        .From()
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] {
            const std::vector<int>& tiers = _bornTiers;
            // This form does not go below illusionThreshold, so even a small value asks for that
            // many coins.
            const int n = CalculateIllusionMoneyCount(currentValue);
            for (int i = 0; i < n; ++i) {
                // A predecessor that held no coin gives no tier to draw: the lowest is taken.
                int tier = 0;
                if (!tiers.empty()) {
                    tier = tiers[static_cast<size_t>(
                        engine().random.Range(0, static_cast<int>(tiers.size())))];
                }
                // With no delay, IllusionMoney runs through without a suspension; the loop below
                // scales up the coins that are listed by then.
                SpawnIllusionMoney(0.0f, tier, 1.0f);
            }
            for (const auto& c : _catchedCoins) {
                if (c) tween::Scale(c->transform(), Vec3(0.0f), coinScaleAnimationDuration).From();
            }
        });
}

void FanusController::SetValueToZero() {
    StartRoutine(EmptyGlass());
}

engine::Routine FanusController::EmptyGlass() {
    // The value drops at once, before the first wait, while the coins disappear one at a time.
    currentValue = 0;
    const size_t n = _catchedCoins.size();
    // The division is between integers: one coin waits 3 seconds, two or three coins wait 1 second
    // each, and from four on the wait is 0, which the loop below turns into one coin per frame.
    const float wait = n == 0 ? 0.1f : static_cast<float>(3 / static_cast<int>(n));
    // The coins as they stand now go into the kept list; an emptying that starts while another
    // runs takes a copy of its own.
    std::vector<engine::Ref<Coin>> own;
    const bool kept = !_emptyingBusy;
    std::vector<engine::Ref<Coin>>& caught = kept ? _emptying : own;
    caught.assign(_catchedCoins.begin(), _catchedCoins.end());
    // The destructor clears the flag even if the routine is destroyed during a wait, so the kept
    // list becomes free again. A run with its own list holds null and leaves the other run's flag
    // alone.
    struct Busy {
        bool* flag;
        ~Busy() {
            if (flag != nullptr) *flag = false;
        }
    } busy{kept ? &_emptyingBusy : nullptr};
    if (kept) _emptyingBusy = true;
    // By index: the kept list may move to a larger room (a reservation) while this waits.
    for (size_t i = 0; i < caught.size(); ++i) {
        if (Coin* c = caught[i].Get()) c->Destroy();
        if (wait > 0.0f) {
            co_await engine::Seconds(wait);
        } else {
            co_await engine::NextFrame();
        }
    }
    _catchedCoins.clear();
}

void FanusController::ClosePlayerFrame() {
    for (const auto& f : playerFrames)
        if (f) f->SetActive(false);
}

void FanusController::SetCaughtCoinsFollowScaleHeight() {
    for (const auto& c : _catchedCoins)
        if (c) c->followScaleHeight = true;
}

void FanusController::Reflect(engine::Reflector<FanusController>& r) {
    using C = FanusController;
    r.Field("jumpPosition", &C::jumpPosition);
    r.Field("jumpRadius", &C::jumpRadius, engine::NonNegative);
    r.Field("illusionSpawnPosition", &C::illusionSpawnPosition);
    r.Field("illusionRadius", &C::illusionRadius, engine::NonNegative);
    r.Field("scopeRadius", &C::scopeRadius, engine::NonNegative);
    r.Field("NumberOfMoneyCapacity", &C::NumberOfMoneyCapacity, engine::NonNegative);
    // Zero passes this check, which is why CalculateIllusionMoneyCount tests for it before
    // dividing.
    r.Field("ValueCapacity", &C::ValueCapacity, engine::NonNegative);
    r.Field("illusionThreshold", &C::illusionThreshold, engine::NonNegative);
    r.Field("moneyTemplate", &C::moneyTemplate);
    r.Field("illusionIncrementalDelta", &C::illusionIncrementalDelta, engine::NonNegative);
    r.Field("levelFanus", &C::levelFanus);
    r.Field("useCap", &C::useCap);
    r.Field("cap", &C::cap);
    r.Field("playerFrames", &C::playerFrames);
    r.Field("fanusScaleAnimationDuration", &C::fanusScaleAnimationDuration, engine::NonNegative);
    r.Field("coinScaleAnimationDuration", &C::coinScaleAnimationDuration, engine::NonNegative);
    r.Field("visualParent", &C::visualParent);
    r.Method("SetValueToZero", &C::SetValueToZero);
    r.Method("ClosePlayerFrame", &C::ClosePlayerFrame);
}

ENGINE_REFLECT(FanusController)
