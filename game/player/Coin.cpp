/*
 * Moves a coin through one trip and hands it over between tweens and physics. OnCreate keeps the
 * built state and OnSpawn restores it; StartFuntions then ties the coin to a pile with its physics
 * off. JumpToNextSpot and JumpFinished alternate, with currentTable naming the next stop and
 * Update starting each hop once isFlying is clear, until JumpToPlayer leads to Landing, where
 * physics takes over and PutInFanus counts the coin. Destroy ends the trip. The tweens started
 * here are bound to the transform, so tween::Kill(transform()) stops a hop and a delayed Destroy
 * together.
 */
#include "game/player/Coin.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "game/flow/ActiveLevel.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/FanusController.h"
#include "game/player/MoneyUpgrade.h"
#include "game/player/PlayerController.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/HapticTimerController.h"
#include "template/controllers/LevelController.h"
#include "template/data/RemoteParameters.h"
#include "template/managers/LevelManager.h"

using engine::Quat;
using engine::Vec3;
using TamselTemplate::Controllers::HapticTimerController;
using TamselTemplate::Controllers::LevelController;
using TamselTemplate::Data::RemoteParameters;
using TamselTemplate::Managers::LevelManager;
namespace tween = engine::tween;

// Takes the snapshot that OnSpawn restores, so it has to run before play changes anything. A coin
// without a body keeps the defaults of built_.
void Coin::OnCreate() {
    _rigidbody = GetComponent<engine::Rigidbody>();
    built_.layer = sceneObject().layer();
    built_.jumpDuration = jumpDuration;
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        built_.physics = body->enabled();
        built_.kinematic = body->isKinematic;
        built_.gravity = body->useGravity;
        built_.constraints = body->constraints;
        built_.detection = body->collisionDetectionMode;
    }
    built_.children.clear();
    for (const engine::Transform* child : transform().children())
        built_.children.push_back(
            {child->localPosition(), child->localRotation(), child->localScale()});
}

void Coin::Start() {
    _remoteParameters = RemoteParameters::Request();
    _levelManager = LevelManager::Request();
    moneyUpgrade_ = GetComponent<MoneyUpgrade>();
}

void Coin::OnSpawn() {
    isFirst = false;
    isJumping = false;
    isFlying = false;
    isLast = false;
    coinManager.Reset();
    ownerFanus.Reset();
    currentTable.Reset();
    _throwed = false;
    followScaleHeight = false;
    coinValueMultiplier = 1;
    isSpawned = true;
    counted = false;
    // Landing compares this number before and after counting to notice that the coin has started
    // another trip.
    ++spawnCount;
    jumpDuration = built_.jumpDuration;
    previousPosition_ = velocity_ = Vec3(0.0f);
    previousRotation_ = deltaRotation_ = engine::math::Identity();
    if (sceneObject().layer() != built_.layer) sceneObject().SetLayer(built_.layer);
    // Forgets a layer saved on an earlier trip, so that Destroy does not put a stale one back.
    ownLayer_ = -1;
    if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        body->isKinematic = built_.kinematic;
        body->useGravity = built_.gravity;
        body->constraints = built_.constraints;
        body->collisionDetectionMode = built_.detection;
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
    }
    SetPhysics(built_.physics);
    const auto& children = transform().children();
    // Children are matched by index, and the double bound keeps the loop inside both lists if
    // their number has changed since creation.
    for (size_t i = 0; i < children.size() && i < built_.children.size(); ++i) {
        const Placement& p = built_.children[i];
        children[i]->SetLocalPosition(p.position);
        children[i]->SetLocalRotation(p.rotation);
        children[i]->SetLocalScale(p.scale);
    }
}

// Whatever sent the coin back, nothing of its last trip may run on while it waits.
void Coin::OnDespawn() {
    tween::Kill(transform());
    // Destroy clears this itself; for a coin sent back another way it is cleared here, so a later
    // Destroy stops at its check instead of despawning again.
    isSpawned = false;
}

float Coin::glassScaleFactor() const {
    // Before Start has run the coin has no reference of its own, so the shared instance is asked;
    // without a tuning record the scale is 0.75.
    auto params = _remoteParameters ? _remoteParameters : RemoteParameters::Instance();
    return params ? params->glassCoinScaleFactor : 0.75f;
}

MoneyUpgrade* Coin::moneyUpgrade() {
    if (!moneyUpgrade_) moneyUpgrade_ = GetComponent<MoneyUpgrade>();
    return moneyUpgrade_.Get();
}

// A tier worth 20 with a multiplier of 3 counts as 60; a coin without a tier counts as zero.
int Coin::Amount() {
    MoneyUpgrade* tier = moneyUpgrade();
    return (tier ? tier->CalculateValue() : 0) * coinValueMultiplier;
}

PlayerController* Coin::Player() {
    if (!_playerController) _playerController = PlayerController::Instance();
    return _playerController.Get();
}

FanusController* Coin::CarriedFanus() {
    PlayerController* player = Player();
    return player ? player->fanusController.Get() : nullptr;
}

// From here on tweens move the coin, so the body is made kinematic and switched off along with the
// colliders. The multiplier starts again at 1 for the new pile.
void Coin::StartFuntions(CollectibleObjectScript* manager, float jumpDur, bool isFirstCoin,
                         bool isLastCoin) {
    coinManager = manager;
    jumpDuration = jumpDur;
    isFirst = isFirstCoin;
    isLast = isLastCoin;
    if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody>();
    if (_rigidbody) _rigidbody->isKinematic = true;
    coinValueMultiplier = 1;
    SetPhysics(false);
    _playerController = PlayerController::Request();
}

// Reaches the body and the colliders on the coin's own object, not those on its children.
// Comparing first makes repeated calls cheap, as nothing is switched that already has the wanted
// state.
void Coin::SetPhysics(bool on) {
    if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody>();
    if (_rigidbody && _rigidbody->enabled() != on) _rigidbody->SetEnabled(on);
    for (const auto& c : sceneObject().components()) {
        if (auto* collider = dynamic_cast<engine::Collider*>(c.get());
            collider && collider->enabled() != on)
            collider->SetEnabled(on);
    }
}

// Per frame: start the next hop, bring back a coin that left its glass, grow a poured coin once.
void Coin::Update() {
    // Fallen below the world's kill height, off the camera: the physics lets the body go, and the
    // coin keeps its place, its owner and its count with its physics off until it is put back
    // above its glass or despawned.
    if (_rigidbody && _rigidbody->enabled() && _rigidbody->HasFallenOut()) SetPhysics(false);
    // isJumping marks a coin on its way and isFlying a hop in progress, so this runs between two
    // hops. A table without a workPlace leaves both flags alone, and the coin tries again next
    // frame.
    if (isJumping && !isFlying) {
        WorkTableObject* table = currentTable.Get();
        if (table != nullptr && table->workPlace) {
            isFlying = true;
            JumpToNextSpot(*table->workPlace);
        }
    }
    if (FanusController* fanus = ownerFanus.Get()) {
        LevelController* level =
            _levelManager ? _levelManager->ActiveLevelController.Get() : nullptr;
        if (level != nullptr && !level->LevelEndSequenceActive && fanus->illusionSpawnPosition) {
            // Only the horizontal distance counts, compared in squares to save a root: with a
            // scopeRadius of 0.5, an offset of 0.6 and 0.8 gives 1.0 against 0.25 and the coin is
            // put back. One that is merely too low is left alone. The coin was counted before it
            // got an owner, so moving it adds no money.
            const Vec3 d = transform().position() - fanus->transform().position();
            if (d.x * d.x + d.z * d.z > fanus->scopeRadius * fanus->scopeRadius) {
                const engine::Vec2 u = engine().random.InsideUnitCircle();
                transform().SetPosition(fanus->illusionSpawnPosition->position() +
                                        Vec3(u.x, 0, u.y) * fanus->illusionRadius);
                // A caught coin is a physical one: one that had fallen out drops in again.
                if (_rigidbody && !_rigidbody->enabled()) SetPhysics(true);
            }
        }
    }
    if (followScaleHeight) {
        LevelController* level =
            _levelManager ? _levelManager->ActiveLevelController.Get() : nullptr;
        if (level != nullptr && level->coinScalerPoint &&
            transform().position().y < level->coinScalerPoint->position().y) {
            // The goal is worked out from the current scale, so the flag must be cleared with it:
            // otherwise each frame would start another growth from an already larger coin.
            tween::Scale(transform(), transform().localScale() * level->coinScaleFactor(), 0.5f);
            followScaleHeight = false;
        }
    }
}

// The table is found through the parent, so callers must ask before they reparent the coin for its
// next jump.
WorkTableObject* Coin::LeavingTable() const {
    engine::Transform* parent = transform().parent();
    return parent ? parent->sceneObject().GetComponentInParent<WorkTableObject>() : nullptr;
}

// An authored curve eases the hop; without one the library's default does.
tween::Tween Coin::EaseHop(tween::Tween t) const {
    if (curve.keys.empty()) return t;
    const engine::AnimationCurve* c = &curve;
    // Progress from 0 to 1 is stretched over the curve's own length: halfway through a hop, a
    // curve 2 long is read at 1. The ease points into this coin, so it must not outlive it.
    return t.SetEase([c](float p) { return c->Evaluate(p * c->duration()); });
}

// The coin is reparented with its world place kept, then tweened to local zero, which is the new
// spot even if that spot moves meanwhile. The last coin of a group also tells the pile to send the
// next one, passing the table it has just left. The half turn shares the hop's duration and ease,
// so both end together.
void Coin::JumpToNextSpot(engine::Transform& placeToJump) {
    WorkTableObject* leaving = LeavingTable();
    isJumping = true;
    isFlying = true;
    transform().SetParent(&placeToJump, true);
    if (isLast && coinManager) coinManager->SendNextCoin(this, leaving);
    EaseHop(tween::LocalJump(transform(), Vec3(0.0f), 1.0f, 1, jumpDuration)).OnComplete([this] {
        JumpFinished();
    });
    EaseHop(tween::LocalAxisAdd(transform(), {-180, 0, 0}, jumpDuration));
}

// Settles what the table does, then picks the next stop. The order matters: the pile's arithmetic
// comes first, then this coin's own tier, then the choice between player and next table.
void Coin::JumpFinished() {
    if (!IsAlive()) return;
    WorkTableObject* table = currentTable.Get();
    if (table == nullptr) return;
    table->TriggerJumpAnimation();
    CollectibleObjectScript* pile = coinManager.Get();
    // Only the first coin works on the pile, so a table's operation is applied once for the stream
    // and not once per coin.
    if (isFirst && pile != nullptr) {
        if (auto haptics = HapticTimerController::Request())
            haptics->PlayPreset(engine::HapticPreset::Selection);
        if (table->isUpgrade) {
            pile->IncreaseCurrentUpgradeAmount();
        } else if (table->isDownGrade) {
            pile->DecraseCurrentUpgrade();
        } else if (table->mathOperation != WorkTableObject::mathSystem::Substract) {
            pile->CalculateMoneySpawnAmount(*table);
        } else if (table->mathNumber > 0) {
            // When the pile reports true, the coin's handling ends here: it changes no tier and
            // gets no next stop.
            if (pile->SubstractionHappened(*this, *table)) return;
        }
    }
    // Unlike the pile's arithmetic, this runs for each coin that lands, since each carries its own
    // tier.
    if (MoneyUpgrade* tier = moneyUpgrade()) {
        if (table->isUpgrade) {
            tier->UpgradeMaterial();
        } else if (table->isDownGrade) {
            tier->DownGradeMaterial();
        }
    }
    if (table->isPLayerConstantTable) {
        if (isFirst) currentTable.Reset();
        JumpToPlayer();
        return;
    }
    // The first coin follows the chain of tables itself; the others ask the pile where to go.
    if (isFirst) {
        currentTable = table->ReturnNextTable();
    } else {
        currentTable = pile ? pile->ReturnOtherCoinJumpPlace(*this) : nullptr;
    }
    // Without a next table isFlying stays set, which keeps Update from starting another hop.
    if (currentTable) isFlying = false;
}

void Coin::JumpToPlayer() {
    WorkTableObject* leaving = LeavingTable();
    currentTable.Reset();
    isJumping = true;
    isFlying = true;
    FanusController* fanus = CarriedFanus();
    // With nowhere to land, the coin's value is still credited before it is destroyed.
    if (fanus == nullptr || !fanus->jumpPosition) {
        PurgeForBug();
        return;
    }
    transform().SetParent(fanus->jumpPosition.Get(), true);
    if (isLast && coinManager) coinManager->SendNextCoin(this, leaving);
    // The baseline is taken after reparenting and before the jump starts, so the first TrackMotion
    // measures this jump alone.
    previousPosition_ = transform().position();
    velocity_ = Vec3(0.0f);
    previousRotation_ = transform().rotation();
    deltaRotation_ = engine::math::Identity();
    const engine::Vec2 u = engine().random.InsideUnitCircle();
    // Landing takes the coin off this stack again once it has been counted.
    fanus->AddCoinToIncomingStack(*this);
    tween::LocalJump(transform(), Vec3(u.x * fanus->jumpRadius, 1.0f, u.y * fanus->jumpRadius),
                     2.0f, 1, jumpDuration)
        .OnUpdate([this] { TrackMotion(); })
        .OnComplete([this] { Landing(); });
    Vec3 spin = engine::math::ToEuler(engine().random.Rotation());
    tween::LocalAxisAdd(transform(), spin, jumpDuration);
    // The scale changes in the second half of the jump: with a jumpDuration of 0.3 it starts at
    // 0.15 and takes 0.15.
    tween::Scale(transform(), Vec3(glassScaleFactor()), jumpDuration * 0.5f)
        .SetDelay(jumpDuration * 0.5f);
}

// Keeps the speed and the turn of the latest frame, for Landing to pass on to the body. A frame
// that took no time leaves the last speed in place, and the turn is the rotation that leads from
// the previous pose to the current one.
void Coin::TrackMotion() {
    const float dt = engine().time.deltaTime;
    const Vec3 p = transform().position();
    if (dt > 0.0f) velocity_ = (p - previousPosition_) / dt;
    previousPosition_ = p;
    const Quat r = transform().rotation();
    deltaRotation_ = r * engine::math::Inverse(previousRotation_);
    previousRotation_ = r;
}

void Coin::Landing() {
    FanusController* fanus = CarriedFanus();
    if (fanus == nullptr) {
        PurgeForBug();
        return;
    }
    ReleasePhysic();
    // A full fanus takes no more, so the coin is left to fall loose and this landing does not
    // count it.
    if (fanus->IsFull()) return;
    const int trip = spawnCount;
    PutInFanus();
    // Counting can fill the fanus, whose replacement sends this coin back to the pool, and may
    // take it out again as an illusion coin: that one is another coin now. A pooled coin is
    // thrown no more; a thrown one would leave the pool with that motion.
    if (spawnCount != trip) return;
    if (isSpawned && _rigidbody) {
        // The direction is dropped and half the speed kept, straight down: a velocity of (0, -6,
        // 8) has length 10 and becomes (0, -5, 0).
        _rigidbody->SetVelocity(Vec3(0, -1, 0) * engine::math::Magnitude(velocity_) * 0.5f);
        const float dt = engine().time.deltaTime;
        Quat q = deltaRotation_;
        // A quaternion and its negative are the same rotation; a positive w picks the shorter way
        // round, at most half a turn.
        if (q.w < 0.0f) q = -q;
        // A w of 0.966 gives about 0.52 radians, or 30 degrees, which over 0.02 seconds is some 26
        // radians per second. The clamp matters because rounding can push w just above 1, where
        // acos has no result.
        const float angle = 2.0f * std::acos(std::min(q.w, 1.0f));
        const float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
        // With almost no turn s is near zero and the axis has no meaning, so the division is
        // skipped.
        if (dt > 0.0f && s > 1e-6f) {
            _rigidbody->SetAngularVelocity(Vec3(q.x, q.y, q.z) / s * (angle / dt));
        }
    }
    // The fanus is asked for again, as counting may have replaced the one held above.
    if (FanusController* now = CarriedFanus()) {
        now->RemoveCoinFromIncomingStack(*this);
    } else {
        PurgeForBug();
    }
}

void Coin::PutInFanus() {
    PlayerController* player = Player();
    if (player == nullptr) return;
    player->EarnMoney(*this);
    // Read after EarnMoney, which can change the carried fanus. From now on Update keeps the coin
    // within this owner's radius.
    ownerFanus = player->fanusController;
}

void Coin::PurgeForBug() {
    if (PlayerController* player = Player()) player->EarnMoney(*this);
    engine::Log::Warning(
        "Money destroyed directly to prevent null reference but value added to calculations!");
    Destroy();
}

void Coin::ReleasePhysic() {
    SetPhysics(true);
    if (_rigidbody) _rigidbody->isKinematic = false;
}

void Coin::TriggerJumpToPlayer() {
    // The running hop has to stop first, or two jumps would move the transform at once.
    tween::Kill(transform());
    JumpToPlayer();
}

void Coin::ThrowCoinToAir(const Vec3& force) {
    if (_throwed) return;
    // This must come before the rest: it switches on the body that takes the force, and its Kill
    // would also cancel the delayed Destroy set up below.
    RemoveFromStack();
    if (_rigidbody) _rigidbody->AddForce(force, engine::ForceMode::Force);
    // On the transform, so that a despawn before it falls due stops it.
    tween::DelayedCall(
        transform(), 6.0f, [this] { Destroy(); }, false);
    _throwed = true;
}

void Coin::RemoveFromStack() {
    if (CollectibleObjectScript* pile = coinManager.Get()) pile->RemoveCoin(*this);
    if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody>();
    tween::Kill(transform());
    sceneObject().SetActive(true);
    transform().SetParent(ActiveLevelRoot(), true);
    // A jump cut short may have left the coin partly shrunk, so its full size is put back.
    transform().SetLocalScale(Vec3(1.0f));
    SetPhysics(true);
    if (_rigidbody) _rigidbody->isKinematic = false;
}

void Coin::Destroy() {
    // Leaving the pile comes before the check, so a coin that is already despawned is still taken
    // off its pile's books.
    if (CollectibleObjectScript* pile = coinManager.Get()) pile->RemoveCoin(*this);
    if (!isSpawned) return;
    isSpawned = false;
    transform().SetParent(nullptr, true);
    if (_rigidbody) {
        _rigidbody->isKinematic = true;
        _rigidbody->SetVelocity(Vec3(0.0f));
        _rigidbody->SetAngularVelocity(Vec3(0.0f));
    }
    transform().SetRotation(engine::math::Identity());
    transform().SetLocalScale(Vec3(1.0f));
    SetPhysics(false);
    // A saved layer means SetPouredLayer was used; the layer and the detection mode go back
    // together.
    if (ownLayer_ >= 0) {
        sceneObject().SetLayer(ownLayer_);
        ownLayer_ = -1;
        if (_rigidbody) _rigidbody->collisionDetectionMode = ownDetection_;
    }
    ownerFanus.Reset();
    // Also cancels a pending delayed Destroy, which would otherwise hit the coin on its next trip.
    tween::Kill(transform());
    // A coin that did not come from the pool cannot go back into it, so its object is destroyed
    // outright.
    if (engine::Pool::IsSpawned(sceneObject())) {
        engine::Pool::Despawn(sceneObject());
    } else {
        engine().Destroy(sceneObject());
    }
}

void Coin::SetPouredLayer(int layer) {
    // Only the first call saves the own layer: moved from 0 to 9 and then to 10, the coin still
    // returns to 0.
    if (ownLayer_ < 0) {
        ownLayer_ = sceneObject().layer();
        if (_rigidbody) ownDetection_ = _rigidbody->collisionDetectionMode;
    }
    sceneObject().SetLayer(layer);
    // Poured coins fall a metre or two onto the track, too slow to pass through it: the swept
    // test of every one of them each step would cost more than all the rest of their physics.
    if (_rigidbody) _rigidbody->collisionDetectionMode = engine::CollisionDetectionMode::Discrete;
}

void Coin::Destroy(float delay) {
    tween::DelayedCall(
        transform(), delay, [this] { Destroy(); }, false);
}

// The Kill has to come before the delayed Destroy, which it would cancel. With the fallback force
// the coin flies up at 15 with a random sideways speed between -2 and 2, and is gone a second
// later.
void Coin::RejectJump() {
    tween::Kill(transform());
    ReleasePhysic();
    auto params = _remoteParameters ? _remoteParameters : RemoteParameters::Instance();
    const Vec3 f = params ? params->coinRejectedForce : Vec3(2.0f, 15.0f, 0.0f);
    if (_rigidbody) _rigidbody->SetVelocity({engine().random.Range(-f.x, f.x), f.y, f.z});
    Destroy(1.0f);
    transform().SetParent(ActiveLevelRoot(), true);
}

void Coin::SetRotationsToZero() {
    // World rotation is set, so the visuals stand straight however the coin itself is turned.
    for (engine::Transform* child : transform().children())
        child->SetRotation(engine::math::Identity());
}

// Stops the coin where it is and takes it off the pile, but leaves it spawned and its physics
// unchanged.
void Coin::TableDestroyed() {
    if (CollectibleObjectScript* pile = coinManager.Get()) pile->RemoveCoin(*this);
    tween::Kill(transform());
}

void Coin::Reflect(engine::Reflector<Coin>& r) {
    using C = Coin;
    r.Field("curve", &C::curve);
    r.Field("coinValueMultiplier", &C::coinValueMultiplier);
    r.Method("JumpToPlayer", &C::JumpToPlayer);
    r.Method("TriggerJumpToPlayer", &C::TriggerJumpToPlayer);
    r.Method("ReleasePhysic", &C::ReleasePhysic);
    r.Method("RemoveFromStack", &C::RemoveFromStack);
    r.Method("RejectJump", &C::RejectJump);
    r.Method("SetRotationsToZero", &C::SetRotationsToZero);
    r.Method("IncreaseCoinMultiplier", &C::IncreaseCoinMultiplier);
    r.Method("TableDestroyed", &C::TableDestroyed);
}

ENGINE_REFLECT(Coin)
