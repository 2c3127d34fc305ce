#include "game/player/PlayerController.h"

#include "engine/audio/AudioSource.h"
#include "engine/data/Reflect.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleEffect.h"
#include "engine/tween/Tween.h"
#include "game/flow/ActiveLevel.h"
#include "game/track/DoorScript.h"
#include "game/track/FrontStackController.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/GameController.h"
#include "template/controllers/SimpleRunnerController.h"
#include "template/managers/GameManager.h"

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
    audioSource = GetComponent<engine::AudioSource>();
    _simpleRunnerController = GetComponent<SimpleRunnerController>();
    _frontStackController = GetComponent<FrontStackController>();
    _gameManager = GameManager::Request();
    engine::TouchInput::OnFingerUpdate().Subscribe(this, &PlayerController::HandleInput);
    _gameController = GameController::Request();
    if (_gameController) {
        _gameController->OnGameStarted.Subscribe(this, &PlayerController::GameStarted);
        _gameController->OnNewLevelLoaded.Subscribe(this, &PlayerController::ResetPlayer);
        _gameController->OnGameWin.Subscribe(this, &PlayerController::StopParticleSystem);
    }
}

void PlayerController::GameStarted() {
    _simpleRunnerController->Continue();
}

void PlayerController::HandleInput(const engine::Finger& finger) {
    if (_simpleRunnerController) _simpleRunnerController->FingerUpdate(finger.screenDelta.x);
}

void PlayerController::ResetPlayer() {
    if (moneyFieldObject) engine::tween::LocalMoveY(moneyFieldObject->transform(), 0.0f, 0.2f);
    canFanusUpgrade = true;
    isInEndGame = false;
    transform().SetPosition({0, 0, 0});
    if (_frontStackController) _frontStackController->LevelChangeClear();
    StopParticleSystem();
    if (_simpleRunnerController) _simpleRunnerController->ResetMoveSpeed();
    if (moneyFieldObject) moneyFieldObject->SetActive(true);
    currentFanusLevel = 0;
    if (currentlyHeldObject) engine().Destroy(*currentlyHeldObject);
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& obj = other.sceneObject();
    if (obj.CompareTag("WorkTable")) {
        WorkTableObject* table = obj.GetComponentInParent<WorkTableObject>();
        if (table == nullptr || !table->isPickable) return;
        engine::Vec3 p = table->transform().position();
        p.y = transform().position().y;
        table->transform().SetPosition(p);
        if (_frontStackController) _frontStackController->CollisionHappened(*table);
    } else if (obj.CompareTag("Door")) {
        DoorScript* door = obj.GetComponent<DoorScript>();
        if (door == nullptr) return;
        if (WorkTableObject* table = door->table.Get()) {
            table->transform().SetParent(ActiveLevelRoot(), true);
            if (_frontStackController) _frontStackController->CollisionHappened(*table);
        } else {
            engine::Log::Error("The door '" + obj.name + "' has no work table to hand over");
        }
        door->ScaleDownAndGetDestroyed();
    }
}

void PlayerController::StopParticleSystem() {
    if (levelEndContinuousParticle) levelEndContinuousParticle->Stop();
}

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
    r.Field("punchDuration", &C::punchDuration);
    r.Field("punchAmount", &C::punchAmount);
    r.Field("_audioClips", &C::_audioClips);
    r.Field("moneyFieldObject", &C::moneyFieldObject);
    r.Field("fanusLevelUpParticle", &C::fanusLevelUpParticle);
    r.Field("canFanusUpgrade", &C::canFanusUpgrade);
    r.Field("levelEndContinuousParticle", &C::levelEndContinuousParticle);
    r.Method("ResetPlayer", &C::ResetPlayer);
}

ENGINE_REFLECT(PlayerController)
