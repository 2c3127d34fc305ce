// The end-game run of the player: the walk past the money doors beyond the level-end line.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Physics.h"
#include "engine/pool/Pool.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/tween/Tween.h"
#include "game/economy/LevelStartUpgradeSystem.h"
#include "game/flow/ActiveLevel.h"
#include "game/levelend/HeavenDoorScript.h"
#include "game/levelend/LevelEndBuildingBlock.h"
#include "game/levelend/LevelEndManager.h"
#include "game/player/Coin.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/FanusController.h"
#include "game/player/PlayerController.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/CameraController.h"
#include "template/controllers/GameController.h"
#include "template/controllers/HapticTimerController.h"
#include "template/managers/GameManager.h"

using engine::Vec3;
using TamselTemplate::Controllers::CameraController;
using TamselTemplate::Controllers::CameraStatus;
using TamselTemplate::Controllers::HapticTimerController;
namespace tween = engine::tween;

namespace {

void Haptic(engine::HapticPreset preset) {
    if (auto haptics = HapticTimerController::Request()) haptics->PlayPreset(preset);
}

int Saturated(double v) {
    return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// Coins still jumping into the fanus (a coin left in the list that no longer moves does not
// count).
bool HasCoinsOnTheWay(FanusController& fanus) {
    for (const auto& c : fanus.incomingCoins())
        if (c && tween::IsTweening(c->transform())) return true;
    return false;
}

// The tipped fanus pours its coins out and takes them back over and over: ~150 coins tumbling
// against each other cost several milliseconds a step and are a blur on the screen. Poured, they
// still meet the glass and the track, not each other.
void PourCoins(FanusController& fanus) {
    const int layer = engine::Physics::NameToLayer("PouredCoin");
    if (layer < 0) return;
    for (const auto& c : fanus.Coins())
        if (c) c->SetPouredLayer(layer);
    // And those the last tables threw: a full fanus leaves them uncounted, loose on the glass.
    for (const auto& c : fanus.incomingCoins())
        if (c) c->SetPouredLayer(layer);
}

// The most paper money that lies on the track at once: one a frame for its lifetime at 60 fps.
constexpr int kMostPaperMoney = 256;
constexpr int kMostGoldTexts = 64;

}  // namespace

void PlayerController::StartEndGameSequence(
    const std::vector<LevelEndBuildingBlock*>& stoppingPoints, float playerMaxMoveZ) {
    const float z = transform().position().z;
    posZValue = z;
    posZValueForGoldGain = z;
    if (isInEndGame) return;
    isInEndGame = true;
    // The run walks the character itself: one moved by its animations stops walking on its own.
    if (auto* animator = GetComponent<engine::Animator>()) animator->applyRootMotion = false;
    timer = 0.0f;
    droppedMoney_ = 0;
    endGameDoors_.assign(stoppingPoints.begin(), stoppingPoints.end());
    float farthest = playerMaxMoveZ;
    for (LevelEndBuildingBlock* b : stoppingPoints) {
        if (b != nullptr && b->dedicatedDoor)
            farthest = std::max(farthest, b->dedicatedDoor->transform().position().z);
    }
    PrepareMoney(farthest - z);
    // What the run earns and pays reaches the save only with its win.
    if (_gameController) _gameController->HoldSaves();
    endGame_ = StartRoutine(EndGameSequence(playerMaxMoveZ));
}

// The most a run can drop waits in the pools from the game's start on (pooled copies outlive the
// levels), so that no level's end builds them in the middle of its frames.
void PlayerController::PreparePools() {
    if (endGameMoneyTemplate) engine::Pool::Prewarm(endGameMoneyTemplate, kMostPaperMoney);
    if (goldText) engine::Pool::Prewarm(goldText, kMostGoldTexts);
    PrepareLandingCombo();
}

// The run's drops and the coins thrown off the tables hang under the level's root in play: it gets
// room for the most of them as it is made (the coins as many as its piles carry at most).
void PlayerController::ReserveLevelRoom() {
    engine::Transform* root = ActiveLevelRoot();
    if (root == nullptr) return;
    int coins = 0;
    for (CollectibleObjectScript* pile :
         root->sceneObject().GetComponentsInChildren<CollectibleObjectScript>(true))
        coins += std::max(pile->maxStackCount, 0);
    root->ReserveChildren(root->childCount() + kMostPaperMoney + kMostGoldTexts + coins);
    // And the run's list of doors, as many as the level has blocks.
    for (LevelEndManager* line : root->sceneObject().GetComponentsInChildren<LevelEndManager>(true))
        endGameDoors_.reserve(line->levelEndBuildingBlocks.size());
}

// The run's drops come from the pool, filled here once, so that the walk itself allocates nothing.
void PlayerController::PrepareMoney(float distance) {
    const auto fill = [](const engine::Template& t, int count) {
        if (!t) return;
        std::vector<engine::SceneObject*> made;
        for (int i = engine::Pool::PooledCount(t); i < count; ++i) {
            if (engine::SceneObject* o = engine::Pool::Spawn(t, ActiveLevelRoot()))
                made.push_back(o);
        }
        for (engine::SceneObject* o : made) engine::Pool::Despawn(*o);
    };
    const int units = static_cast<int>(std::ceil(std::max(distance, 0.0f))) + 2;
    fill(endGameMoneyTemplate, std::min(units, kMostPaperMoney));
    if (cashPerDistanceLevelEnd > 0.0f && conversionRate > 0.0f) {
        const float step = conversionRate / cashPerDistanceLevelEnd;
        fill(goldText, std::min(static_cast<int>(std::ceil(units / step)) + 2, kMostGoldTexts));
    }
}

void PlayerController::TweenLevelMoney(int end, float duration) {
    engine::Ref<TamselTemplate::Managers::GameManager> gm = _gameManager;
    if (!gm) return;
    tween::ToInt(
        *this, [gm] { return gm->LevelMoney(); }, [gm](int v) { gm->SetLevelMoney(v); }, end,
        duration)
        .SetEase(engine::Ease::OutQuad);
}

engine::Routine PlayerController::EndGameSequence(float playerMaxMoveZ) {
    if (auto camera = CameraController::Request())
        camera->SetCameraStatus(CameraStatus::SpeedCamera);
    if (moneyFieldObject) tween::LocalMoveY(moneyFieldObject->transform(), 0.5f, 0.2f);
    tween::MoveX(transform(), 0.0f, 0.2f);
    tween::MoveZ(transform(), transform().position().z + 1.5f, 0.2f);

    if (!fanusController) {
        co_await engine::NextFrame();
        fanusController = GetComponentInChildren<FanusController>();
    }
    if (FanusController* fanus = fanusController.Get()) {
        tween::LocalRotate(fanus->transform(), Vec3(160, 0, 0), 0.2f);
        tween::LocalMove(fanus->transform(), Vec3(0, 2.7f, 0), 0.2f);
        PourCoins(*fanus);
    }
    co_await engine::Seconds(0.2f);
    // Coins thrown by the last tables are still on their way into the fanus: they count too.
    for (float waited = 0.0f; waited < 1.0f; waited += engine::Time::deltaTime()) {
        FanusController* fanus = fanusController.Get();
        if (fanus == nullptr || !HasCoinsOnTheWay(*fanus)) break;
        co_await engine::NextFrame();
    }

    if (FanusController* fanus = fanusController.Get()) {
        fanus->ClosePlayerFrame();
        PourCoins(*fanus);  // with those that came in meanwhile
    }
    const int n = LevelStartUpgradeSystem::ReturnCurrentLevel(
        LevelStartUpgradeSystem::LevelStartUpgradeTypes::GoldMultiplier);
    const float goldMultiplierAmount = std::pow(levelMultiplier, static_cast<float>(n));
    int currentMoney = _gameManager ? _gameManager->LevelMoney() : 0;
    goldMoney = _gameController ? _gameController->Money : 0;
    endGameTake = {currentMoney, 0, 0};
    int doorCount = 0;
    if (!(conversionRate > 0.0f))
        engine::Log::Error(
            "The end-game run's conversion rate must be above 0, got {}; the walk "
            "earns no gold",
            conversionRate);
    // The gold that money walked through is worth, rounded up.
    const auto goldAt = [&](int money, float factor) {
        if (!(conversionRate > 0.0f) || money <= 0) return 0;
        return Saturated(std::ceil(static_cast<float>(money) / conversionRate * factor));
    };
    const auto goldFor = [&](int money) {
        const int gold = goldAt(money, goldMultiplierAmount);
        endGameTake.gold = Saturated(static_cast<double>(endGameTake.gold) + gold);
        endGameTake.extraGold =
            Saturated(static_cast<double>(endGameTake.extraGold) + gold - goldAt(money, 1.0f));
        return gold;
    };

    int previousCost = 0;
    for (const auto& blockRef : endGameDoors_) {
        LevelEndBuildingBlock* block = blockRef.Get();
        HeavenDoorScript* currentDoor =
            block ? block->sceneObject().GetComponentInChildren<HeavenDoorScript>() : nullptr;
        if (currentDoor == nullptr) continue;
        // Walking from the last door (or the line) to this one costs the money between them, and
        // that walk is what turns into gold.
        const int walk = std::max(0, block->doorCost - previousCost);
        previousCost = std::max(previousCost, block->doorCost);
        currentMoney = std::max(0, currentMoney - walk);
        ++doorCount;

        PlayContinuousLevelEndParticle(true);
        if (FanusController* fanus = fanusController.Get()) {
            tween::MoveY(fanus->transform(), 2.7f, 0.5f);
            tween::LocalRotate(fanus->transform(), Vec3(160, 0, 0), 0.5f);
        }
        tween::MoveZ(transform(), currentDoor->transform().position().z - stoppingDistanceToDoor,
                     moveToDoorTime)
            .SetEase(engine::Ease::OutQuad);
        TweenLevelMoney(currentMoney, moveToDoorTime);
        tween::ToInt(
            *this, [this] { return goldMoney; }, [this](int v) { goldMoney = v; },
            Saturated(static_cast<double>(goldMoney) + goldFor(walk)), moveToDoorTime)
            .SetEase(engine::Ease::OutQuad)
            .OnUpdate([this] { SpawnTextPopUp(); })
            .OnComplete([this] { CheckMoneyEarn(); });
        co_await engine::Seconds(moveToDoorTime);

        PlayContinuousLevelEndParticle(false);
        if (FanusController* fanus = fanusController.Get()) {
            tween::MoveY(fanus->transform(), 1.7f, 0.5f);
            tween::LocalRotate(fanus->transform(), Vec3(80, 0, 0), 0.5f).OnComplete([this] {
                MakeShotgunPayment();
            });
        }
        co_await engine::Seconds(0.5f);

        const int h = currentDoor->currentHealth;
        if (currentMoney < h) {
            TweenLevelMoney(0, doorGiveMoneyTime);
            currentDoor->DecreaseHealth(currentMoney);
            currentMoney = 0;
            co_await engine::Seconds(doorGiveMoneyTime + 0.3f);
        } else {
            currentMoney -= h;
            TweenLevelMoney(currentMoney, doorGiveMoneyTime);
            currentDoor->DecreaseHealth(h);
            co_await engine::Seconds(doorGiveMoneyTime + 0.5f);
        }
        co_await engine::Seconds(waitAfterDoorTime);
    }
    (void)doorCount;

    TweenLevelMoney(0, moveAfterDoorTime);
    if (FanusController* fanus = fanusController.Get()) fanus->SetValueToZero();
    if (currentMoney >= 1) {
        if (FanusController* fanus = fanusController.Get()) {
            tween::MoveY(fanus->transform(), 2.7f, 0.5f);
            tween::LocalRotate(fanus->transform(), Vec3(160, 0, 0), 0.5f);
        }
        co_await engine::Seconds(0.5f);
        PlayContinuousLevelEndParticle(true);
        tween::MoveZ(transform(), playerMaxMoveZ, moveAfterDoorTime).SetEase(engine::Ease::OutQuad);
        tween::ToInt(
            *this, [this] { return goldMoney; }, [this](int v) { goldMoney = v; },
            Saturated(static_cast<double>(goldMoney) + goldFor(currentMoney)), moveAfterDoorTime)
            .SetEase(engine::Ease::OutQuad)
            .OnUpdate([this] { SpawnTextPopUp(); })
            .OnComplete([this] {
                CheckMoneyEarn();
                SpawnLastMoney();
            });
        co_await engine::Seconds(moveAfterDoorTime);
        PlayContinuousLevelEndParticle(false);
    } else {
        SpawnLastMoney();
    }
    co_await engine::Seconds(0.5f);

    // The counts end here: the whole walk's gold is in the wallet before it is saved with the
    // doors and the level the win leads to; a game no longer running was ended by someone else
    // and keeps nothing of it.
    tween::Kill(*this, true);
    CheckMoneyEarn();
    endGame_ = {};
    if (_gameController) {
        if (_gameController->IsGameStarted) {
            _gameController->EarnWinMoney(0);
            _gameController->WinGame();
        } else {
            _gameController->DropHeldSaves();
        }
    }
}

// A new level arrived while the run was on its way: the run ends and what it kept back is gone.
void PlayerController::EndEndGameRun() {
    tween::Kill(*this);
    if (!endGame_) return;
    StopRoutine(endGame_);
    endGame_ = {};
    tween::Kill(transform());
    if (_gameController && _gameController->IsHoldingSaves()) _gameController->DropHeldSaves();
}

void PlayerController::Update() {
    EndGameUpdate();
}

void PlayerController::EndGameUpdate() {
    if (!isInEndGame || !_gameController || !_gameController->IsGameStarted) return;
    timer += engine::Time::deltaTime();
    if (transform().position().z - posZValue > 1.0f) {
        PlayPaperSound();
        if (timer >= endGameMoneySoundWaitTime) {
            timer = 0.0f;
            PlayPaperSound();
        }
        DropPaperMoney();
    }
}

void PlayerController::DropPaperMoney() {
    if (endGameMoneyTemplate) {
        if (engine::SceneObject* money =
                engine::Pool::Spawn(endGameMoneyTemplate, transform().position(),
                                    engine::math::Identity(), ActiveLevelRoot())) {
            money->SetActive(true);
            engine::Pool::Despawn(*money, kPaperMoneyLifetime);
        }
    }
    ++droppedMoney_;
    posZValue = transform().position().z;
    Haptic(engine::HapticPreset::SoftImpact);
}

void PlayerController::SpawnLastMoney() {
    if (transform().position().z - posZValue <= 0.5f) return;
    PlayPaperSound();
    DropPaperMoney();
}

void PlayerController::PlayContinuousLevelEndParticle(bool isStart) {
    if (!levelEndContinuousParticle) return;
    if (isStart) {
        levelEndContinuousParticle->Play();
    } else {
        levelEndContinuousParticle->Stop();
    }
}

void PlayerController::CheckMoneyEarn() {
    if (_gameController && _gameController->Money < goldMoney)
        _gameController->EarnMoney(goldMoney - _gameController->Money);
}

void PlayerController::SpawnTextPopUp() {
    CheckMoneyEarn();
    if (!(cashPerDistanceLevelEnd > 0.0f)) return;
    const float z = transform().position().z;
    if (z - posZValueForGoldGain < 1.0f / (cashPerDistanceLevelEnd / conversionRate)) return;
    posZValueForGoldGain = z;
    if (!goldText) return;
    if (engine::SceneObject* text =
            engine::Pool::Spawn(goldText, transform().position() + Vec3(1.86f, 2.0f, 2.0f),
                                engine::math::Identity(), ActiveLevelRoot())) {
        engine::Pool::Despawn(*text, kGoldTextLifetime);
    }
}

void PlayerController::MakeShotgunPayment() {
    if (!levelEndShotgunPayment) return;
    Haptic(engine::HapticPreset::MediumImpact);
    levelEndShotgunPayment->Play();
}

void PlayerController::LastOfMovement() {
    CheckMoneyEarn();
    SpawnLastMoney();
}

void PlayerController::ReflectEndGame(engine::Reflector<PlayerController>& r) {
    using C = PlayerController;
    r.Field("cashPerDistanceLevelEnd", &C::cashPerDistanceLevelEnd, engine::NonNegative);
    r.Field("endGameMoneyTemplate", &C::endGameMoneyTemplate);
    r.Field("endGameMoneySoundWaitTime", &C::endGameMoneySoundWaitTime, engine::NonNegative);
    r.Field("conversionRate", &C::conversionRate, engine::NonNegative);
    r.Field("goldText", &C::goldText);
    r.Field("levelEndContinuousParticle", &C::levelEndContinuousParticle);
    r.Field("levelEndShotgunPayment", &C::levelEndShotgunPayment);
    r.Field("levelMultiplier", &C::levelMultiplier, engine::NonNegative);
    r.Field("moveToDoorTime", &C::moveToDoorTime, engine::NonNegative);
    r.Field("doorGiveMoneyTime", &C::doorGiveMoneyTime, engine::NonNegative);
    r.Field("waitAfterDoorTime", &C::waitAfterDoorTime, engine::NonNegative);
    r.Field("moveAfterDoorTime", &C::moveAfterDoorTime, engine::NonNegative);
    r.Field("stoppingDistanceToDoor", &C::stoppingDistanceToDoor);
    r.Method("PlayContinuousLevelEndParticle", &C::PlayContinuousLevelEndParticle);
    r.Method("LastOfMovement", &C::LastOfMovement);
    r.Method("WorktableLevelEndCollision", &C::WorktableLevelEndCollision);
}
