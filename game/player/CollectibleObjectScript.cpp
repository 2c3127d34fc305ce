/*
 * Keeps a pile's coins as one ordered stream and drives it from the first touch onwards. Start
 * builds the column, GetPicked sends off the front coin, and then SendNextCoin schedules
 * ReleaseNext, which passes the isLast mark one coin back, so that the coins leave one after
 * another. Tables lengthen or shorten the same list and change the tier of later coins. RemoveCoin
 * passes the front mark on and, when the tail drops out, has ResumeStream look for a coin that can
 * go on.
 */
#include "game/player/CollectibleObjectScript.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/pool/Pool.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAnimation.h"
#include "game/player/Coin.h"
#include "game/player/MoneyUpgrade.h"
#include "game/player/PlayerController.h"
#include "game/track/WorkTableObject.h"
#include "template/helper/SoundController.h"

using engine::Vec3;
namespace tween = engine::tween;

namespace {
// Coins a level has out of the pool at once at its busiest (streams, a full glass, the jars of its
// end), with room to spare.
constexpr int kCoinsAtOnce = 256;
}  // namespace

int CollectibleObjectScript::IndexOf(const Coin& coin) const {
    for (size_t i = 0; i < moneyStacks.size(); ++i)
        if (moneyStacks[i] == &coin) return static_cast<int>(i);
    return -1;
}

void CollectibleObjectScript::Start() {
    // The loop walks a copy, so it stays valid even if destroying a coin leads back to RemoveCoin
    // and shortens moneyStacks.
    const std::vector<engine::Ref<Coin>> left = moneyStacks;
    for (const auto& c : left)
        if (c) c->Destroy();
    moneyStacks.clear();
    engine::LogDataProblems(*this);
    // The stream grows to maxStackCount coins as tables add to it: room for them now.
    moneyStacks.reserve(static_cast<size_t>(std::max(startingStack, maxStackCount)));
    for (int i = 0; i < startingStack; ++i) {
        if (GenerateColumnCoin() == nullptr) break;
    }
    // Behind the level's curtain: the coins that tables, glasses and jars take during the run
    // wait in the pool, so that the run builds none.
    if (moneyStackObject) engine::Pool::Prewarm(moneyStackObject, kCoinsAtOnce);
    _playerController = PlayerController::Instance();
}

void CollectibleObjectScript::CheckData(std::vector<std::string>& problems) const {
    if (startingStack <= 0) problems.push_back("the pile has no coins (startingStack 0)");
    if (!moneyStackObject) problems.push_back("the pile has no coin template (moneyStackObject)");
}

int CollectibleObjectScript::ClampTier(int tier) const {
    // With 3 tiers the result stays within 0 to 2. Until a coin has told the tier count, only the
    // lower bound can be kept.
    return tierCount_ > 0 ? std::clamp(tier, 0, tierCount_ - 1) : std::max(tier, 0);
}

Coin* CollectibleObjectScript::SpawnCoin(engine::Transform* parent, const Vec3& position) {
    Coin* coin =
        engine::Pool::Spawn<Coin>(moneyStackObject, position, engine::math::Identity(), parent);
    if (coin == nullptr) return nullptr;
    // The clamp comes before the callers apply currentUpgrade to this coin: with 3 tiers and a
    // starting value of 5, the very first coin is already made at tier 2.
    if (MoneyUpgrade* tier = coin->moneyUpgrade(); tier && tierCount_ == 0) {
        tierCount_ = tier->TierCount();
        currentUpgrade = ClampTier(currentUpgrade);
    }
    return coin;
}

// The first coin of the column is both the front of the stream and its tail: its hop releases
// the next coin, whose hop releases the one after, and so on up the column.
Coin* CollectibleObjectScript::GenerateColumnCoin() {
    // The height comes from the coins listed so far, so it must be worked out before this one is
    // appended: with moneyHeight 0.5 the third coin sits 1.0 above the pile's origin.
    const Vec3 at = transform().position() +
                    Vec3(0, 1, 0) * moneyHeight * static_cast<float>(moneyStacks.size());
    Coin* coin = SpawnCoin(&transform(), at);
    if (coin == nullptr) return nullptr;
    coin->transform().SetLocalScale(Vec3(1.0f));
    if (MoneyUpgrade* tier = coin->moneyUpgrade()) tier->StartUpgrade(currentUpgrade);
    moneyStacks.emplace_back(coin);
    coin->isSpawned = true;
    for (engine::Transform* child : coin->transform().children())
        child->SetRotation(engine::math::Euler(90, 0, 0));
    const bool first = moneyStacks.size() == 1;
    coin->StartFuntions(this, jumpDuration, false, false);
    // The marks are written after StartFuntions, so these values stand whatever that call does to
    // them.
    coin->isFirst = first;
    coin->isLast = first;
    return coin;
}

Coin* CollectibleObjectScript::GenerateTableCoin(engine::Transform& workPlace) {
    Coin* coin = SpawnCoin(&workPlace, workPlace.position());
    if (coin == nullptr) return nullptr;
    // At zero scale the new coin waits unseen at the table; ReleaseNext or ResumeStream grows it
    // when its turn comes.
    coin->transform().SetLocalScale(Vec3(0.0f));
    moneyStacks.emplace_back(coin);
    coin->isSpawned = true;
    coin->ownerFanus.Reset();
    if (MoneyUpgrade* tier = coin->moneyUpgrade()) tier->StartUpgrade(currentUpgrade);
    coin->StartFuntions(this, jumpDuration, false, false);
    return coin;
}

void CollectibleObjectScript::GetPicked(engine::Transform* objectToJumpTo) {
    if (isPicked) return;
    // This return comes before isPicked is set, so a later touch by another table can still pick
    // the pile up.
    if (objectToJumpTo == nullptr) {
        engine::Log::Error("The money pile '" + name() +
                           "' was touched by a table without a work place");
        return;
    }
    // The coins are children of the pile and would go on moving with its animations, so these end
    // before the rotations are reset.
    for (engine::TweenAnimation* a : sceneObject().GetComponents<engine::TweenAnimation>())
        a->Stop();
    tween::Kill(transform());
    transform().SetRotation(engine::math::Identity());
    for (const auto& c : moneyStacks)
        if (c) c->SetRotationsToZero();
    isPicked = true;
    TamselTemplate::Helper::SoundController::PlayEffect(releaseSound);
    if (moneyStacks.empty() || !moneyStacks.front()) return;
    Coin& first = *moneyStacks.front();
    first.JumpToNextSpot(*objectToJumpTo);
    // ReleaseNext reads this table from the front coin to choose where the coin behind it hops.
    first.currentTable = objectToJumpTo->sceneObject().GetComponentInParent<WorkTableObject>();
    first.transform().SetLocalScale(Vec3(1.0f));
}

void CollectibleObjectScript::SendNextCoin(Coin* lastCoin, WorkTableObject* tableObject) {
    if (lastCoin == nullptr) return;
    const int i = IndexOf(*lastCoin);
    // Only the tail may release a coin; a call for any other listed coin, or for one no longer in
    // the stream, does nothing.
    if (i < 0 || !lastCoin->isLast) return;
    if (i + 1 >= static_cast<int>(moneyStacks.size())) return;
    Coin* next = moneyStacks[static_cast<size_t>(i) + 1].Get();
    if (next == nullptr) return;
    engine::Transform* parent = next->transform().parent();
    WorkTableObject* waitingAt =
        parent ? parent->sceneObject().GetComponentInParent<WorkTableObject>() : nullptr;
    // The follower must be waiting where the tail starts from. A coin with no table above it gives
    // null, which matches the null passed for a hop off the pile itself.
    if (waitingAt != tableObject) return;
    // The mark is cleared now and not in the delayed call, so a second call for this coin during
    // the delay cannot release another follower.
    lastCoin->isLast = false;
    // The coin may be gone when the delay ends, so the call holds a ref that ReleaseNext can test.
    engine::Ref<Coin> last = lastCoin;
    tween::DelayedCall(
        *this, timeBetweenObjectJumpes, [this, last] { ReleaseNext(last); }, false);
}

void CollectibleObjectScript::ReleaseNext(engine::Ref<Coin> lastCoin) {
    Coin* last = lastCoin.Get();
    // The position is looked up anew because coins may have joined or left the stream during the
    // delay.
    const int i = last ? IndexOf(*last) : -1;
    // The releasing coin left the stream while the release waited: the waiting coin goes on alone.
    if (i < 0) {
        ResumeStream();
        return;
    }
    if (i + 1 >= static_cast<int>(moneyStacks.size())) return;
    Coin* next = moneyStacks[static_cast<size_t>(i) + 1].Get();
    if (next == nullptr) return;
    next->isLast = true;
    next->transform().SetLocalScale(Vec3(0.0f));
    next->sceneObject().SetActive(true);
    engine::Ref<Coin> grown = next;
    tween::Scale(next->transform(), Vec3(1.0f), 0.1f).OnComplete([grown] {
        if (grown) grown->transform().SetLocalScale(Vec3(1.0f));
    });
    next->SetRotationsToZero();
    // The follower goes where the releasing coin is bound. If that coin has no table, the follower
    // jumps to the player.
    WorkTableObject* table = last->currentTable.Get();
    if (table == nullptr) {
        next->JumpToPlayer();
    } else if (table->workPlace) {
        next->JumpToNextSpot(*table->workPlace);
        next->currentTable = table;
    }
}

// Searches from the front and starts at most one coin; the rest follow through SendNextCoin. Coins
// in mid-hop are passed over, as are those whose table is not picked or has nothing to follow,
// because they have nowhere to go on to yet.
void CollectibleObjectScript::ResumeStream() {
    for (const auto& ref : moneyStacks) {
        Coin* coin = ref.Get();
        if (coin == nullptr || !coin->isSpawned) continue;
        if (coin->isLast) return;  // a tail still runs
        if (coin->isJumping) continue;
        engine::Transform* parent = coin->transform().parent();
        WorkTableObject* at =
            parent ? parent->sceneObject().GetComponentInParent<WorkTableObject>() : nullptr;
        if (at == nullptr || !at->isPicked || !at->ReturnCurrentlyFollowingTransform()) continue;
        coin->isLast = true;
        coin->transform().SetLocalScale(Vec3(0.0f));
        coin->sceneObject().SetActive(true);
        tween::Scale(coin->transform(), Vec3(1.0f), 0.1f);
        coin->SetRotationsToZero();
        // A constant table is the last stop before the player; from the others the coin goes to
        // the next table in line.
        if (at->isPLayerConstantTable) {
            coin->JumpToPlayer();
        } else if (WorkTableObject* next = at->ReturnNextTable(); next && next->workPlace) {
            coin->currentTable = next;
            coin->JumpToNextSpot(*next->workPlace);
        }
        return;
    }
}

WorkTableObject* CollectibleObjectScript::ReturnOtherCoinJumpPlace(const Coin& coin) const {
    const int i = IndexOf(coin);
    // Index 0 has no coin ahead and -1 means the coin is not listed; both give null.
    if (i <= 0) return nullptr;
    Coin* ahead = moneyStacks[static_cast<size_t>(i) - 1].Get();
    return ahead ? ahead->currentTable.Get() : nullptr;
}

void CollectibleObjectScript::PlayTierSound() const {
    PlayerController* player = _playerController.Get();
    if (player == nullptr) return;
    if (currentUpgrade < 2) {
        player->PlayCoinSounds();
    } else {
        player->PlayPaperSound();
    }
}

void CollectibleObjectScript::CalculateMoneySpawnAmount(WorkTableObject& table) {
    PlayTierSound();
    const int count = static_cast<int>(moneyStacks.size());
    int n = 0;
    switch (table.mathOperation) {
        case WorkTableObject::mathSystem::Additive:
            n = table.mathNumber;
            break;
        case WorkTableObject::mathSystem::Multiply:
            // n is the number of coins to add, not the new total: 6 coins times 3 gives 18 - 6 =
            // 12. A factor of 1 gives 0 and ends at the check below.
            n = count * table.mathNumber - count;
            break;
        case WorkTableObject::mathSystem::Substract:
            // A positive mathNumber turns negative here and ends at the check below, so no coin is
            // made; SubstractionHappened takes the coins away one at a time.
            n = -table.mathNumber;
            break;
        default:
            engine::Log::Warning("This Shouldnt Be Happening");
            return;
    }
    if (n <= 0) {
        engine::Log::Warning("This Shouldnt Be Happening");
        return;
    }
    if (!table.workPlace) {
        engine::Log::Error("The work table '" + table.name() + "' has no work place for new coins");
        return;
    }
    int k = 0;
    for (int j = 0; j < n; ++j) {
        // What does not fit under maxStackCount goes into the value of the listed coins, dealt out
        // from the front. With 48 coins, a limit of 50 and n = 5, two coins are made and then the
        // first three gain 1 each; a longer deal wraps round to the front.
        if (static_cast<int>(moneyStacks.size()) < maxStackCount) {
            GenerateTableCoin(*table.workPlace);
        } else if (!moneyStacks.empty()) {
            Coin* c = moneyStacks[static_cast<size_t>(k) % moneyStacks.size()].Get();
            if (c != nullptr) ++c->coinValueMultiplier;
            ++k;
        }
    }
}

bool CollectibleObjectScript::SubstractionHappened(Coin& despawnCoin,
                                                   WorkTableObject& tableObject) {
    int remaining = substractionHappeningCount;
    // A change of table opens a new debt of mathNumber, and the coins that follow at that table
    // pay it off by their multipliers. For a debt of 5 and multipliers 2, 2 and 3, the first two
    // coins are consumed (5 to 3 to 1), and the third pays the last 1 and stays with 2.
    if (substractionTable != &tableObject) {
        substractionTable = &tableObject;
        remaining = tableObject.mathNumber;
        substractionHappeningCount = remaining;
    }
    if (remaining <= 0) return false;
    const int m = despawnCoin.coinValueMultiplier;
    if (remaining < m) {
        despawnCoin.coinValueMultiplier = m - remaining;
        substractionHappeningCount = 0;
        return false;
    }
    substractionHappeningCount = remaining - m;
    const int i = IndexOf(despawnCoin);
    if (i >= 0) moneyStacks.erase(moneyStacks.begin() + i);
    // A tween left running would carry on into the object's next use from the pool.
    tween::Kill(despawnCoin.transform());
    despawnCoin.transform().SetParent(nullptr, true);
    despawnCoin.isSpawned = false;
    if (engine::Pool::IsSpawned(despawnCoin.sceneObject())) {
        engine::Pool::Despawn(despawnCoin.sceneObject());
    } else {
        engine().Destroy(despawnCoin.sceneObject());
    }
    // If the front coin was consumed, the one behind has moved to index 0 and takes over the front
    // mark.
    if (!moneyStacks.empty() && moneyStacks.front()) moneyStacks.front()->isFirst = true;
    return true;
}

// The tier tables sound by the tier before their change.
void CollectibleObjectScript::PlayUpgradeSound() const {
    PlayerController* player = _playerController.Get();
    if (player == nullptr) return;
    // The same border as in PlayTierSound: tiers 0 and 1 sound as coins, 2 and above as paper.
    if (currentUpgrade > 1) {
        player->PlayPaperSound();
    } else {
        player->PlayCoinSounds();
    }
}

void CollectibleObjectScript::IncreaseCurrentUpgradeAmount() {
    PlayUpgradeSound();
    currentUpgrade = ClampTier(currentUpgrade + 1);
}

void CollectibleObjectScript::DecraseCurrentUpgrade() {
    PlayUpgradeSound();
    currentUpgrade = ClampTier(currentUpgrade - 1);
}

void CollectibleObjectScript::RemoveCoin(Coin& coin) {
    const int i = IndexOf(coin);
    if (i < 0) return;
    moneyStacks.erase(moneyStacks.begin() + i);
    // The tail releases the coins that wait at the tables it leaves. Thrown off (alone or with its
    // table) or pulled away before it left one, it would leave them waiting for good; once the
    // tables knocked off with it are gone (later in the frame), the first one left waiting goes on.
    if (coin.isLast && isPicked) {
        tween::DelayedCall(
            *this, 0.0f, [this] { ResumeStream(); }, false);
    }
    // The marks are read from the coin itself, which the erase above leaves untouched.
    if (coin.isFirst && !moneyStacks.empty() && moneyStacks.front()) {
        moneyStacks.front()->isFirst = true;
    }
    // The coin ahead of the first inactive one becomes the tail. With five coins left, of which
    // the fourth is the first inactive one, the third gets the mark. If ResumeStream meets that
    // mark before a coin it could start, it leaves the stream alone.
    if (coin.isLast && moneyStacks.size() >= 2) {
        for (size_t j = 0; j + 1 < moneyStacks.size(); ++j) {
            Coin* c = moneyStacks[j].Get();
            if (c != nullptr && !c->isActiveAndEnabled()) {
                if (j >= 1 && moneyStacks[j - 1]) moneyStacks[j - 1]->isLast = true;
                break;
            }
        }
    }
}

void CollectibleObjectScript::Reflect(engine::Reflector<CollectibleObjectScript>& r) {
    using C = CollectibleObjectScript;
    r.Field("moneyStackObject", &C::moneyStackObject);
    r.Field("startingStack", &C::startingStack, engine::NonNegative);
    r.Field("moneyHeight", &C::moneyHeight, engine::NonNegative);
    r.Field("jumpDuration", &C::jumpDuration, engine::NonNegative);
    r.Field("timeBetweenObjectJumpes", &C::timeBetweenObjectJumpes, engine::NonNegative);
    r.Field("maxStackCount", &C::maxStackCount, engine::NonNegative);
    // No bound is set here because the upper one depends on the coin template; SpawnCoin clamps
    // the value once the tier count is known.
    r.Field("currentUpgrade", &C::currentUpgrade);
    r.Field("releaseSound", &C::releaseSound);
}

ENGINE_REFLECT(CollectibleObjectScript)
