/*
 * Drives a timed coin drop as a small state machine. OnTriggerEnter calls SetActive(true), which
 * fills preparedObjects and lowers the pipe; Update then follows the player and calls Drop on a
 * timer, and the Drop that empties the list calls SetActive(false). Two flags share the control:
 * _isActive spans the run from the trigger until the pipe is up again, while _isPipeAnimating
 * holds drops back during pipe movement. Start must have run first, since it records the rest
 * height both movements are measured from.
 */
#include "game/levelend/MoneyShower.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/tween/Tween.h"
#include "game/flow/ActiveLevel.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "game/player/MoneyUpgrade.h"
#include "game/player/PlayerController.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/HapticTimerController.h"

using TamselTemplate::Controllers::HapticTimerController;
namespace tween = engine::tween;

namespace {
void SoftImpact() {
    if (auto haptics = HapticTimerController::Request())
        haptics->PlayPreset(engine::HapticPreset::SoftImpact);
}
}  // namespace

void MoneyShower::Start() {
    _playerController = PlayerController::Request();
    // The rest height is read while the pipe still stands where it was placed; SetActive later
    // moves it away from there.
    if (pipeVisual) {
        pipeRestY_ = pipeVisual->localPosition().y;
        pipeVisual->sceneObject().SetActive(false);
    }
}

void MoneyShower::OnTriggerEnter(engine::Collider& other) {
    if (_isActive || !other.sceneObject().CompareTag("WorkTable")) return;
    SoftImpact();
    SetActive(true);
}

// Each round draws a tier, spawns a coin under the player and adds its value, so the last coin may
// overshoot: with a totalPrize of 1000 and coins worth 300 the sum goes 300, 600, 900, 1200 and
// four coins are prepared. A null or worthless coin ends the loop early, and whatever is in the
// list by then still drops.
void MoneyShower::PrepareObjects() {
    PlayerController* player = _playerController.Get();
    if (player == nullptr || !moneyTemplate) return;
    double sum = 0.0;
    while (sum < totalPrize) {
        FanusController* fanus = player->fanusController.Get();
        const int tier = fanus ? fanus->GenerateUpgradeIndex() : 0;
        Coin* coin = engine::Pool::Spawn<Coin>(moneyTemplate, &player->transform());
        if (coin == nullptr) return;  // the pool said why
        coin->isSpawned = true;
        preparedObjects.emplace_back(&coin->sceneObject());
        MoneyUpgrade* upgrade = coin->moneyUpgrade();
        // The comma runs StartUpgrade before CalculateValue, so the value is read after the drawn
        // tier is set.
        const int value = upgrade ? (upgrade->StartUpgrade(tier), upgrade->CalculateValue()) : 0;
        coin->sceneObject().SetActive(false);
        // A coin worth nothing would make the prize unreachable.
        if (value <= 0) {
            engine::Log::Error(
                "The money shower '{}' cannot reach its prize: its coins are worth {}", name(),
                value);
            return;
        }
        sum += value;
    }
}

void MoneyShower::SetActive(bool activate) {
    if (activate == _isActive) return;
    if (activate) {
        _isPipeAnimating = true;
        _isActive = true;
        PrepareObjects();
        // Three seconds and 60 coins give a drop every 0.05 seconds. An empty list would divide by
        // zero, so the whole duration stands in; without a pipe the first Drop then ends the
        // shower.
        spawnRate = preparedObjects.empty()
                        ? activeDuration
                        : activeDuration / static_cast<float>(preparedObjects.size());
        _spawnTimer = 0.0f;
        pipeVelocity_ = engine::Vec3(0.0f);
        if (pipeVisual) {
            pipeVisual->sceneObject().SetActive(true);
            engine::Vec3 p = pipeVisual->localPosition();
            p.y = pipeRestY_ + pipeActivationOffset;
            pipeVisual->SetLocalPosition(p);
            tween::LocalMoveY(*pipeVisual, pipeRestY_, pipeAnimationDuration).OnComplete([this] {
                _isPipeAnimating = false;
                // Nothing to drop: the shower is over as soon as the pipe is down.
                if (preparedObjects.empty()) SetActive(false);
            });
        } else {
            _isPipeAnimating = false;
        }
        // Update moves this transform along with the player, so anything still parented here would
        // be dragged along while it shrinks.
        for (const auto& ref : objectsToDisable) {
            engine::SceneObject* obj = ref.Get();
            if (obj == nullptr) continue;
            obj->transform().SetParent(ActiveLevelRoot(), true);
            engine::Ref<engine::SceneObject> held = obj;
            tween::Scale(obj->transform(), engine::Vec3(0.0f), 0.5f).OnComplete([held] {
                if (held) held->SetActive(false);
            });
        }
        return;
    }
    // Drops stop at once, but _isActive stays set until the pipe is up, so Update goes on
    // following the player meanwhile.
    _isPipeAnimating = true;
    if (pipeVisual) {
        tween::LocalMoveY(*pipeVisual, pipeRestY_ + pipeActivationOffset, pipeAnimationDuration)
            .OnComplete([this] {
                _isPipeAnimating = false;
                engine::Vec3 p = pipeVisual->localPosition();
                p.y = pipeRestY_;
                pipeVisual->SetLocalPosition(p);
                pipeVisual->sceneObject().SetActive(false);
                _isActive = false;
            });
    } else {
        _isPipeAnimating = false;
        _isActive = false;
    }
    // With the colliders off, no later work table sets off OnTriggerEnter and starts a second
    // shower.
    for (engine::Collider* c : GetComponentsInChildren<engine::Collider>()) c->SetEnabled(false);
}

void MoneyShower::Update() {
    if (!_isActive) return;
    if (PlayerController* player = _playerController.Get()) {
        const engine::Vec3 p = player->transform().position();
        const engine::Vec3 was = transform().position();
        transform().SetPosition({p.x, was.y, p.z});
        const float dt = engine::Time::deltaTime();
        // The height is kept, so this velocity has no vertical part. A move of 0.2 in a frame of
        // 0.02 seconds gives 10 units per second; a frame that took no time gives zero instead of
        // a division by zero.
        pipeVelocity_ = dt > 0.0f ? (transform().position() - was) / dt : engine::Vec3(0.0f);
    }
    if (_isPipeAnimating) return;
    _spawnTimer += engine::Time::deltaTime();
    // Drop sets the timer back to zero, so a frame lets out one coin at most.
    if (_spawnTimer > spawnRate) Drop();
}

void MoneyShower::Drop() {
    engine::SceneObject* obj = nullptr;
    // Entries whose object has gone are passed over, so one call may use up several of them to
    // find a live coin.
    while (!preparedObjects.empty() && obj == nullptr) {
        obj = preparedObjects.front().Get();
        preparedObjects.erase(preparedObjects.begin());
    }
    if (obj != nullptr) {
        obj->SetActive(true);
        // Out of the player's hierarchy: a falling coin is its own body, not dragged along by the
        // runner. It leaves the pipe at the pipe's speed, so it falls into the jar below as the
        // runner carries the jar on, and one that misses stays where it fell.
        obj->transform().SetParent(ActiveLevelRoot(), true);
        const engine::Vec2 c = engine().random.InsideUnitCircle();
        obj->transform().SetPosition(transform().position() + _spawnOffset +
                                     engine::Vec3(c.x * spawnRadius, 0.0f, c.y * spawnRadius));
        obj->transform().SetRotation(engine().random.Rotation());
        if (Coin* coin = obj->GetComponent<Coin>()) {
            // This comes first so that the velocity goes to a body that is switched on and no
            // longer kinematic.
            coin->ReleasePhysic();
            if (auto* body = obj->GetComponent<engine::Rigidbody>())
                body->SetVelocity(pipeVelocity_);
            obj->transform().SetLocalScale(obj->transform().localScale() *
                                           coin->glassScaleFactor());
            // Counting goes by time, not by contact: 0.75 seconds after leaving the pipe the coin
            // is added even if it missed the jar.
            engine::Ref<Coin> counted = coin;
            tween::DelayedCall(
                *coin, 0.75f,
                [counted] {
                    if (counted) counted->PutInFanus();
                },
                true);
        }
    }
    _spawnTimer = 0.0f;
    SoftImpact();
    if (preparedObjects.empty()) SetActive(false);
}

void MoneyShower::OnDestroy() {
    // Dropped coins have left the list, so this touches just the ones still waiting.
    for (const auto& ref : preparedObjects) {
        if (engine::SceneObject* obj = ref.Get()) {
            if (Coin* coin = obj->GetComponent<Coin>()) coin->Destroy();
        }
    }
    preparedObjects.clear();
}

void MoneyShower::Reflect(engine::Reflector<MoneyShower>& r) {
    using C = MoneyShower;
    r.Field("pipeVisual", &C::pipeVisual);
    r.Field("activeDuration", &C::activeDuration, engine::NonNegative);
    r.Field("pipeActivationOffset", &C::pipeActivationOffset);
    r.Field("pipeAnimationDuration", &C::pipeAnimationDuration, engine::NonNegative);
    r.Field("_spawnOffset", &C::_spawnOffset);
    // Zero is allowed: PrepareObjects then makes no coin, and the pipe comes down and goes
    // straight back up.
    r.Field("totalPrize", &C::totalPrize, engine::NonNegative);
    r.Field("spawnRadius", &C::spawnRadius, engine::NonNegative);
    r.Field("objectsToDisable", &C::objectsToDisable);
    r.Field("moneyTemplate", &C::moneyTemplate);
    r.Method("SetActive", &C::SetActive);
}

ENGINE_REFLECT(MoneyShower)
