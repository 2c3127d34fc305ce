/*
 * Joins the carried jar, the front stack, the runner and the track's triggers into one player.
 * ResetPlayer puts all of it back for a level and loads the first jar. Coins arrive through
 * EarnMoney; once the level money reaches the jar's capacity, UpgradeFanus shrinks that jar and
 * loads the next one in a callback. Between the two, replacing_, pendingValue_ and the replaced
 * lists hold the money and the coins in flight. OnTriggerEnter handles the track by tag, and pads
 * and dividers act on the runner's sideways range.
 */
#include "game/player/PlayerController.h"

#include "engine/audio/AudioSource.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/pool/Pool.h"
#include "engine/render/ParticleEffect.h"
#include "engine/tween/Tween.h"
#include "game/flow/ActiveLevel.h"
#include "game/levelend/FullEffectController.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "game/player/FanusHapticDetector.h"
#include "game/player/MoneyUpgrade.h"
#include "game/track/DoorScript.h"
#include "game/track/DownPadScript.h"
#include "game/track/FrontStackController.h"
#include "game/track/JumpPadScript.h"
#include "game/track/LevelEndCOllider.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/GameController.h"
#include "template/controllers/HapticTimerController.h"
#include "template/controllers/SimpleRunnerController.h"
#include "template/helper/AudioController.h"
#include "template/helper/SoundController.h"
#include "template/managers/GameManager.h"
#include "template/managers/LevelManager.h"

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Controllers::SimpleRunnerController;
using TamselTemplate::Managers::GameManager;

SimpleRunnerController* PlayerController::runner() const {
    return _simpleRunnerController.Get();
}

FrontStackController* PlayerController::frontStack() const {
    return _frontStackController.Get();
}

void PlayerController::Start() {
    // The components are looked up before the subscriptions below, so that a handler finds them
    // set. Any of them may be missing, which is why the handlers test for null.
    audioSource = GetComponent<engine::AudioSource>();
    _simpleRunnerController = GetComponent<SimpleRunnerController>();
    _frontStackController = GetComponent<FrontStackController>();
    fanusController = GetComponent<FanusController>();
    _gameManager = GameManager::Request();
    if (_gameManager)
        _gameManager->levelMoneyChanged.Subscribe(this, &PlayerController::LevelMoneyChanged);
    engine::TouchInput::OnFingerUpdate().Subscribe(this, &PlayerController::HandleInput);
    _gameController = GameController::Request();
    if (_gameController) {
        _gameController->OnGameStarted.Subscribe(this, &PlayerController::GameStarted);
        _gameController->OnNewLevelLoaded.Subscribe(this, &PlayerController::ResetPlayer);
        _gameController->OnGameWin.Subscribe(this, &PlayerController::StopParticleSystem);
        _gameController->OnGameWin.Subscribe(this, &PlayerController::LeaveLevel);
        _gameController->OnGameLost.Subscribe(this, &PlayerController::LeaveLevel);
    }
    // The character leaves the last level's finish, its stack and its run as soon as the next
    // level stands, not a curtain's opening later when it is announced (and reset once more).
    if (auto levels = TamselTemplate::Managers::LevelManager::Instance())
        levels->OnLevelReplaced.Subscribe(this, &PlayerController::ResetPlayer);
    PreparePools();
}

void PlayerController::GameStarted() {
    // A character moved by its animations has no runner to resume.
    if (_simpleRunnerController) _simpleRunnerController->Continue();
}

void PlayerController::HandleInput(const engine::Finger& finger) {
    if (_simpleRunnerController) _simpleRunnerController->FingerUpdate(finger.screenDelta.x);
}

void PlayerController::ResetPlayer() {
    EndEndGameRun();
    if (moneyFieldObject) engine::tween::LocalMoveY(moneyFieldObject->transform(), 0.0f, 0.2f);
    canFanusUpgrade = true;
    replacing_ = false;
    pendingValue_ = 0;
    caughtCoins_ = 0;
    if (FanusController* fanus = fanusController.Get()) {
        engine().Destroy(fanus->sceneObject());
        // Cleared here and not left to the destruction, because LoadFanus below only logs an error
        // while a jar is still set.
        fanusController.Reset();
    }
    isInEndGame = false;
    endGameTake = {};
    transform().SetPosition({0, 0, 0});
    // After the move to the origin, so that the colliders LeaveLevel switched off do not come back
    // at the old place and hit triggers there.
    SetOwnCollidersEnabled(true);
    if (_frontStackController) _frontStackController->LevelChangeClear();
    StopParticleSystem();
    // Runs before LoadFanus, so that the sweep cannot take a coin belonging to the new jar.
    for (MoneyUpgrade* coin : GetComponentsInChildren<MoneyUpgrade>()) {
        engine().Destroy(coin->sceneObject());
    }
    if (_simpleRunnerController) {
        _simpleRunnerController->ResetMoveSpeed();
        // A level that ended in a narrowed lane (a divider, a jump pad) leaves no bounds behind.
        _simpleRunnerController->ResetMovementConstraints();
    }
    if (moneyFieldObject) moneyFieldObject->SetActive(true);
    currentFanusLevel = 0;
    // The first jar is instantiated here, since PrepareFanuses starts at entry 1. It has to be
    // loaded before PrepareFanuses, which also counts the carried jar's room when it sizes the
    // replacement lists.
    LoadFanus(0);
    PrepareFanuses();
    ReserveLevelRoom();
    if (currentlyHeldObject) engine().Destroy(*currentlyHeldObject);
}

void PlayerController::SwitchOffFullEffect() {
    for (FullEffectController* effect : GetComponentsInChildren<FullEffectController>(true)) {
        // The prepared fanuses keep their effects as built.
        if (fanusHolder_ && effect->transform().IsChildOf(fanusHolder_->transform())) continue;
        effect->SetActive(false);
    }
}

TamselTemplate::Controllers::LevelFanus* PlayerController::CarriedFanus() const {
    return fanusController.Get();
}

// Makes a catalogue entry the carried jar, from its prepared copy if that can still be used,
// otherwise from the template. It logs and returns when a jar is already carried, when the index
// lies outside the catalogue or when the copy has no FanusController. Callers must therefore test
// fanusController afterwards.
void PlayerController::LoadFanus(int index) {
    if (fanusController) {
        engine::Log::Error("There is active fanus");
        return;
    }
    if (!_gameManager || index < 0 || index >= static_cast<int>(_gameManager->FanusDatas.size())) {
        engine::Log::Error("There is no fanus entry " + std::to_string(index) +
                           " in the catalogue");
        return;
    }
    const TamselTemplate::Data::FanusData& entry =
        _gameManager->FanusDatas[static_cast<size_t>(index)];
    engine::SceneObject* copy = TakePreparedFanus(index);
    if (copy == nullptr && entry.Template) copy = engine::Instantiate(entry.Template, &transform());
    FanusController* fanus = copy ? copy->GetComponent<FanusController>() : nullptr;
    if (fanus == nullptr) {
        engine::Log::Error("The fanus catalogue entry " + std::to_string(index) + " ('" +
                           entry.Name + "') has no fanus template");
        if (copy != nullptr) engine().Destroy(*copy);
        return;
    }
    fanusController = fanus;
    // Both capacities come from the catalogue and replace the template's. The count has to be set
    // before ReserveForCapacity, which makes room according to it.
    fanus->NumberOfMoneyCapacity = entry.NumberOfMoneyCapacity;
    fanus->ValueCapacity = entry.ValueCapacity;
    // Room for its coins as it is loaded, not in the first frame of play that starts it.
    fanus->ReserveForCapacity();
    fanus->transform().SetLocalPosition({0, 0, 0});
}

// Builds the jars after the first ahead of play, so that a replacement only has to move one under
// the player. It can be run again for each level: a slot whose copy still stands and whose
// template is unchanged is kept, the others are built anew. With four catalogue entries, 1 to 3
// are prepared.
void PlayerController::PrepareFanuses() {
    if (!_gameManager) return;
    if (!fanusHolder_) {
        engine::SceneObject& holder = engine().CreateObject("Prepared fanuses", &transform());
        // Switched off before the first copy goes below it, so that the copies stay inactive while
        // they wait.
        holder.SetActive(false);
        fanusHolder_ = &holder;
    }
    const std::vector<TamselTemplate::Data::FanusData>& catalogue = _gameManager->FanusDatas;
    preparedFanuses_.resize(catalogue.size());
    for (size_t i = 1; i < catalogue.size(); ++i) {
        PreparedFanus& prepared = preparedFanuses_[i];
        const engine::Template& source = catalogue[i].Template;
        if (prepared.fanus && prepared.source == source) continue;
        if (prepared.fanus) engine().Destroy(prepared.fanus->sceneObject());
        prepared = {source, nullptr};
        engine::SceneObject* copy =
            source ? engine::Instantiate(source, &fanusHolder_->transform()) : nullptr;
        if (copy == nullptr) continue;
        FanusController* fanus = copy->GetComponent<FanusController>();
        // Without a fanus on it, LoadFanus builds it again in play to report the entry.
        if (fanus == nullptr) {
            engine().Destroy(*copy);
            continue;
        }
        prepared.fanus = fanus;
        // Its lists get their room now, with the capacity LoadFanus gives it, so its Start
        // in play finds them made.
        fanus->NumberOfMoneyCapacity = catalogue[i].NumberOfMoneyCapacity;
        fanus->ValueCapacity = catalogue[i].ValueCapacity;
        fanus->ReserveForCapacity();
        for (FanusHapticDetector* detector :
             copy->GetComponentsInChildren<FanusHapticDetector>(true))
            detector->EnsureBody();
    }
    // A full glass's tiers and incoming coins pass through the player to the next one.
    size_t room = fanusController ? fanusController->HeldRoom() : 0;
    // The lists are sized once for the largest need, so that a later replacement does not have to
    // grow them: rooms of 40, 60 and 90 reserve 90.
    for (const PreparedFanus& prepared : preparedFanuses_)
        if (prepared.fanus) room = std::max(room, prepared.fanus->HeldRoom());
    replacedTiers_.reserve(room);
    replacedIncoming_.reserve(room);
    replacedTrips_.reserve(room);
}

// Hands out a prepared copy once: its slot is emptied whether or not the copy can be used. It can
// be used while its template is still the catalogue's and it still hangs below the holder;
// otherwise the result is null and LoadFanus instantiates the template. It relies on LoadFanus
// having checked the index and _gameManager.
engine::SceneObject* PlayerController::TakePreparedFanus(int index) {
    const auto i = static_cast<size_t>(index);
    if (i >= preparedFanuses_.size()) return nullptr;
    PreparedFanus& prepared = preparedFanuses_[i];
    FanusController* fanus = prepared.fanus.Get();
    const bool current = fanus && fanusHolder_ &&
                         prepared.source == _gameManager->FanusDatas[i].Template &&
                         fanus->transform().parent() == &fanusHolder_->transform();
    prepared.fanus.Reset();
    if (!current) return nullptr;
    // Placed as a fresh copy under the player would be, and brought to life there.
    fanus->transform().SetParent(&transform(), false);
    return &fanus->sceneObject();
}

void PlayerController::LevelMoneyChanged(int levelMoney) {
    // At a capacity of 100, a level money of exactly 100 already starts the upgrade. While a
    // replacement runs, fanusController is empty, so further money cannot start a second one.
    if (FanusController* fanus = fanusController.Get(); fanus && levelMoney >= fanus->ValueCapacity)
        UpgradeFanus();
}

// Replaces a full jar in two steps. At once it notes the tiers and the coins in flight and lets go
// of the old jar. When that jar has shrunk and is destroyed, the callback loads the next one,
// fills it and gives it the coins still in flight.
void PlayerController::UpgradeFanus() {
    if (!canFanusUpgrade) return;
    const int count = _gameManager ? static_cast<int>(_gameManager->FanusDatas.size()) : 0;
    // With four entries, level 3 is the last: 3 + 1 is not below 4, so the full jar stays in use.
    if (currentFanusLevel + 1 >= count) {
        engine::Log::Warning("No more fanus left!");
        return;
    }
    FanusController* old = fanusController.Get();
    if (old == nullptr) return;
    // Copied now, because the old jar is destroyed before the callback runs.
    const int carriedValue = old->ValueCapacity;
    // Held here until the next fanus is born, in lists that keep their room from one
    // replacement to the next.
    old->GetCoinUpgrades(replacedTiers_);
    // Ends tweens still running on the jar, so that they do not work against the shrink Kill is
    // about to start.
    engine::tween::Kill(old->transform());
    fanusController.Reset();
    replacing_ = true;
    pendingValue_ = 0;
    replacedIncoming_ = old->incomingCoins();
    replacedTrips_.clear();
    // Coins in flight hang below the old jar and would be destroyed with it, so they are detached
    // with their world position kept. The spawn count marks the trip each one is on. An empty
    // reference still adds a 0, which keeps both lists in step by index.
    for (const auto& c : replacedIncoming_) {
        replacedTrips_.push_back(c ? c->spawnCount : 0);
        if (c) c->transform().SetParent(nullptr, true);
    }
    old->Kill([this, carriedValue] {
        const std::vector<int>& tiers = replacedTiers_;
        const std::vector<engine::Ref<Coin>>& incoming = replacedIncoming_;
        ++currentFanusLevel;
        LoadFanus(currentFanusLevel);
        replacing_ = false;
        // Taken out and cleared before the next jar is filled, so that money which landed during
        // this replacement cannot be counted again in a later one.
        const int pending = pendingValue_;
        pendingValue_ = 0;
        FanusController* next = fanusController.Get();
        if (next == nullptr) return;
        // A carried capacity of 100 and coins worth 15 that landed meanwhile give the new jar a
        // value of 115.
        next->Born(carriedValue + pending, tiers);
        if (fanusLevelUpParticle) fanusLevelUpParticle->Play();
        TamselTemplate::Helper::SoundController::PlayEffect(fanusReplacedSound);
        next->SetIncomingCoins(incoming);
        engine::InlineList<Coin*, 64> gone;  // room for a stream's coins in flight
        // Walks the player's own copy of the list, whose indexes must match replacedTrips_. Coins
        // that drop out are gathered in gone and leave the new jar's list after the loop.
        for (size_t k = 0; k < incoming.size(); ++k) {
            Coin* coin = incoming[k].Get();
            if (coin == nullptr) continue;
            // A coin already back in the pool is dropped, not brought back to life; nor is one
            // taken out again since, which a pile or a jar has made a coin of its own.
            if (!coin->isSpawned || coin->spawnCount != replacedTrips_[k]) {
                gone.push_back(coin);
                continue;
            }
            coin->transform().SetParent(next->jumpPosition.Get(), true);
            coin->ownerFanus = next;
            // A coin found inactive does not travel on to the new jar: it ends through its own
            // Destroy and leaves the incoming list.
            if (!coin->sceneObject().activeSelf()) {
                coin->sceneObject().SetActive(true);
                coin->Destroy();
                gone.push_back(coin);
            }
        }
        for (Coin* coin : gone) next->RemoveCoinFromIncomingStack(*coin);
        // Coins that landed between the jars went into pendingValue_ without passing through a
        // jar, so the level money is brought into line with the new jar's value. With nothing
        // pending it is left alone.
        if (pending > 0 && next->levelFanus && _gameManager)
            _gameManager->SetLevelMoney(next->currentValue);
    });
}

// Lands one coin, with feedback first and the count after. The counted flag lets a coin raise
// caughtCoins_ or pendingValue_ only once, even if it lands again. With neither a jar nor a
// replacement under way, the coin gives feedback only.
void PlayerController::EarnMoney(Coin& coin) {
    // Coins landing during a punch start no second one, so that punches do not stack on a scale
    // already in motion. The flag falls when the tween completes.
    if (!isMoneyCounterPunching && moneyFieldObject) {
        isMoneyCounterPunching = true;
        engine::tween::PunchScale(moneyFieldObject->transform(), engine::Vec3(punchAmount),
                                  punchDuration, 10, 1.0f)
            .OnComplete([this] { isMoneyCounterPunching = false; });
    }
    if (moneyEarnParticle) moneyEarnParticle->Play();
    if (!_audioClips.empty()) {
        MoneyUpgrade* tier = coin.moneyUpgrade();
        // The booster is part of this value: an amount of 40 at a booster of 1.5 is worth 60 and
        // gets the paper sound, while 40 at 1.0 gets a coin sound. A coin without a tier counts as
        // 0.
        if ((tier ? tier->CalculateValue() : 0) < 50) {
            PlayCoinSounds();
        } else {
            PlayPaperSound();
        }
    }
    PlayCoinLandingCombo();
    if (FanusController* fanus = fanusController.Get()) {
        if (!coin.counted) ++caughtCoins_;
        fanus->CoinDropped(coin);
        coin.counted = true;
    } else if (replacing_ && !coin.counted) {
        // Landed between the full fanus and its replacement: the next one counts it.
        pendingValue_ += coin.Amount();
        coin.counted = true;
        ++caughtCoins_;
    }
}

void PlayerController::PlayCoinSounds() {
    if (!audioSource || _audioClips.size() < 2) return;
    // Clip 0 is kept for PlayPaperSound, so the draw starts at 1: four clips give 1, 2 or 3. With
    // fewer than two clips there is nothing to draw from, hence the return above.
    const int i = engine().random.Range(1, static_cast<int>(_audioClips.size()));
    audioSource->PlayOneShot(_audioClips[static_cast<size_t>(i)], 1.0f);
}

void PlayerController::PlayPaperSound() {
    if (!audioSource || _audioClips.empty()) return;
    audioSource->PlayOneShot(_audioClips[0], 0.5f);
}

void PlayerController::PlayCoinLandingCombo() {
    if (!coinLandingSound || !TamselTemplate::Helper::SoundController::EffectsOn()) return;
    // Returns at once when the controller exists, and otherwise makes it now, so landingCombo_ can
    // be used below without a test.
    PrepareLandingCombo();
    // After its quiet second a combo starts over from the start pitch.
    if (landingCombo_->timer > landingCombo_->maxPassiveDuration ||
        landingCombo_->currentPitch > coinLandingTopPitch + 1e-4f) {
        // A pitch past its top starts over as well. The small margin keeps rounding from cutting
        // off the top step: at a top of 2.0, a pitch of 2.00005 still plays and 2.001 resets.
        landingCombo_->ResetPitch();
    }
    landingCombo_->Play(0.0f);
}

// One combo controller kept below the player, and its clips waiting in the pool, made before the
// run: a landing builds nothing.
void PlayerController::PrepareLandingCombo() {
    if (!coinLandingSound || landingCombo_) return;
    using TamselTemplate::Helper::AudioController;
    landingCombo_ = &AudioController::Create(coinLandingSound);
    landingCombo_->removeWhenIdle = false;
    landingCombo_->transform().SetParent(&transform(), false);
    landingCombo_->Initialize();
    engine::Pool::Prewarm(coinLandingSound, kMostLandingClips);
}

// Tells the triggers apart by tag, then looks for the script that belongs to it. A tag without its
// script ends the call with no effect, so a new trigger object needs both.
void PlayerController::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& obj = other.sceneObject();
    if (obj.CompareTag("WorkTable")) {
        WorkTableObject* table = obj.GetComponentInParent<WorkTableObject>();
        if (table == nullptr || !table->isPickable) return;
        engine::Vec3 p = table->transform().position();
        // Only the height changes: the table is brought level with the player before it joins the
        // stack.
        p.y = transform().position().y;
        table->transform().SetPosition(p);
        if (_frontStackController) _frontStackController->CollisionHappened(*table);
    } else if (obj.CompareTag("Door")) {
        DoorScript* door = obj.GetComponent<DoorScript>();
        if (door == nullptr) return;
        if (WorkTableObject* table = door->table.Get()) {
            // Moved to the level root before the door shrinks and is destroyed, so that a table
            // hanging below the door does not go with it.
            table->transform().SetParent(ActiveLevelRoot(), true);
            if (_frontStackController) _frontStackController->CollisionHappened(*table);
        } else {
            engine::Log::Error("The door '" + obj.name + "' has no work table to hand over");
        }
        door->ScaleDownAndGetDestroyed();
    } else if (obj.CompareTag("JumpPad")) {
        JumpPadScript* pad = obj.GetComponentInParent<JumpPadScript>();
        if (pad == nullptr) return;
        // The stack and its front table react once per pad. The haptic, the narrowed range and the
        // player's own jump below follow on later contacts too. With an empty stack, first is null
        // and the stack is still told.
        if (pad->isFirst) {
            pad->isFirst = false;
            FrontStackController* stack = _frontStackController.Get();
            WorkTableObject* first =
                stack && !stack->frontStack.empty() ? stack->frontStack.front().Get() : nullptr;
            if (stack != nullptr) stack->JumppadFirstCollisionHappened(first, *pad);
            if (first != nullptr) first->JumppadJumpFunction(other, *pad);
        }
        if (auto haptics = TamselTemplate::Controllers::HapticTimerController::Request())
            haptics->PlayPreset(engine::HapticPreset::RigidImpact);
        LockUnlockInput(true, pad->box());
        engine::tween::MoveY(transform(), transform().position().y + pad->jumpHeight,
                             pad->jumpDuration)
            .SetEase(engine::Ease::OutCubic);
    } else if (obj.CompareTag("DownPad")) {
        DownPadScript* pad = obj.GetComponentInParent<DownPadScript>();
        if (pad == nullptr) return;
        LockUnlockInput(false, pad->GetComponent<engine::BoxCollider>());
        // The drop is taken from the height at this moment, so it undoes a finished jump only if
        // both pads have the same jumpHeight: up 3 and down 3 end where the jump began.
        engine::tween::MoveY(transform(), transform().position().y - pad->jumpHeight,
                             pad->jumpDuration)
            .SetEase(engine::Ease::InCubic);
    } else if (obj.CompareTag("LevelEndDoor")) {
        // The door's model is taken on and the one carried from the last door stays behind; a
        // door that holds no model leaves the player's as it is.
        auto* holder = obj.GetComponentInParent<LevelEndCOllider>();
        if (holder == nullptr) return;
        if (engine::SceneObject* held = currentlyHeldObject.Get()) {
            held->transform().SetParent(ActiveLevelRoot(), true);
            engine::tween::MoveZ(held->transform(), held->transform().position().z - 2.0f, 0.5f);
        }
        engine::SceneObject* model = holder->ReturnModelObject();
        currentlyHeldObject = model;
        if (model != nullptr) {
            model->transform().SetParent(&transform(), true);
            engine::tween::LocalMoveZ(model->transform(), 0.0f, 0.5f);
        }
    }
}

// Locking narrows the runner's sideways range to a jump pad; unlocking restores it and does not
// look at the collider. A pad marked isFullArea leaves the range as it is.
void PlayerController::LockUnlockInput(bool isLock, engine::BoxCollider* collider) {
    SimpleRunnerController* run = _simpleRunnerController.Get();
    if (run == nullptr) return;
    if (!isLock) {
        run->ResetMovementConstraints();
        return;
    }
    JumpPadScript* pad = collider ? collider->GetComponent<JumpPadScript>() : nullptr;
    if (pad == nullptr) {
        engine::Log::Warning(
            "The player's range cannot be narrowed to a collider without a jump pad");
        return;
    }
    if (pad->isFullArea) return;
    const float x = collider->transform().position().x;
    const float half = collider->size.x / 2;
    // The offset pulls both edges inward: a box at x = 2 with a width of 3 and an offset of 0.5
    // gives the range 1 to 3.
    run->SetMovementConstraints(x - half + pad->rightLeftOffset, x + half - pad->rightLeftOffset);
}

// The next level is built around the player where this one ended, before the player is put back
// at its start: its own triggers there (a finish line at the same place) must not count.
void PlayerController::LeaveLevel() {
    SetOwnCollidersEnabled(false);
}

// Touches the colliders on the player's own object, not those of its children such as the jar.
// LeaveLevel switches them off and ResetPlayer on again.
void PlayerController::SetOwnCollidersEnabled(bool enabled) {
    for (engine::Collider* c : sceneObject().GetComponents<engine::Collider>())
        if (c->enabled() != enabled) c->SetEnabled(enabled);
}

void PlayerController::LevelUpParticle() {
    if (_frontStackController) _frontStackController->PlayLevelUpParticle();
}

void PlayerController::StopParticleSystem() {
    if (levelEndContinuousParticle) levelEndContinuousParticle->Stop();
}

// Keeps the player on one side of edge, with half the movementRange as the outer bound. For a
// range of 6 and an edge at 0.5, the right side is 0.5 to 3 and the left side -3 to 0.5. A player
// already there is bound at once; one on the wrong side is first moved to the edge and bound when
// that move completes.
void PlayerController::ClampToSide(bool isRight, float edge, float moveTime) {
    SimpleRunnerController* run = _simpleRunnerController.Get();
    if (run == nullptr) return;
    const float half = run->movementRange * 0.5f;
    const float lo = isRight ? edge : -half;
    const float hi = isRight ? half : edge;
    const float x = transform().position().x;
    const bool outside = isRight ? x < edge : x > edge;
    if (!outside) {
        run->SetMovementConstraints(lo, hi);
        return;
    }
    // The callback holds a Ref and tests it, because the runner may be gone by the time the tween
    // completes.
    engine::Ref<SimpleRunnerController> target = run;
    engine::tween::MoveX(transform(), edge, moveTime).OnComplete([target, lo, hi] {
        if (auto* r = target.Get()) r->SetMovementConstraints(lo, hi);
    });
}

void PlayerController::StackEnteredRoadDivider(bool isRight, float movementCheck) {
    ClampToSide(isRight, movementCheck, 0.2f);
}

void PlayerController::MidRoadSeperatorCollision(bool isRight, float movementConstraint,
                                                 float moveTime) {
    ClampToSide(isRight, movementConstraint, moveTime);
}

void PlayerController::Reflect(engine::Reflector<PlayerController>& r) {
    using C = PlayerController;
    r.Field("moneyEarnParticle", &C::moneyEarnParticle);
    r.Field("punchDuration", &C::punchDuration, engine::NonNegative);
    r.Field("punchAmount", &C::punchAmount);
    r.Field("_audioClips", &C::_audioClips);
    r.Field("moneyFieldObject", &C::moneyFieldObject);
    r.Field("fanusLevelUpParticle", &C::fanusLevelUpParticle);
    r.Field("canFanusUpgrade", &C::canFanusUpgrade);
    r.Field("fanusReplacedSound", &C::fanusReplacedSound);
    r.Field("coinLandingSound", &C::coinLandingSound);
    r.Field("coinLandingTopPitch", &C::coinLandingTopPitch);
    ReflectEndGame(r);
    r.Method("ResetPlayer", &C::ResetPlayer);
    r.Method("LevelUpParticle", &C::LevelUpParticle);
}

ENGINE_REFLECT(PlayerController)
