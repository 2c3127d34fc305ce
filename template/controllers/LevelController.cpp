/*
 * Plays the end of a level as a chain of tweens and delayed calls. CompleteLevel turns the cameras
 * to the win view, stops the player and moves its fanus to the display point; the end of that
 * slide starts RiseStep, whose end starts PourStep. A separate timer calls WinGame after
 * LevelEndDelay, so the win does not wait for the pour. The steps share activeFanus,
 * nextLevelFanus and the progress fields, and look the references up again because the objects may
 * be gone by then. OnDestroy gives the win cameras their own targets back.
 */
#include "template/controllers/LevelController.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tween.h"
#include "template/controllers/CameraController.h"
#include "template/controllers/GameController.h"
#include "template/controllers/LevelFanus.h"
#include "template/controllers/LevelMoneySource.h"
#include "template/controllers/LevelTable.h"
#include "template/controllers/PlayerCharacter.h"
#include "template/controllers/SimpleRunnerController.h"
#include "template/data/RemoteParameters.h"

namespace TamselTemplate::Controllers {

namespace tween = engine::tween;

namespace {

PlayerCharacter* Player() {
    return engine::Engine::Current().FindObjectOfType<PlayerCharacter>();
}

}  // namespace

float LevelController::coinScaleFactor() const {
    // Prefers the record requested in StartUp and asks for the current instance only while that
    // reference is empty; the number is the fallback when neither exists.
    auto params = remoteParameters_ ? remoteParameters_ : Data::RemoteParameters::Instance();
    return params ? params->levelEndCoinScaleFactor : 2.0f;
}

std::string LevelController::PercentageText(float fraction) {
    return std::to_string(engine::math::RoundToInt(fraction * 100.0f)) + "%";
}

void LevelController::Start() {
    StartRoutine(StartUp());
}

engine::Routine LevelController::StartUp() {
    remoteParameters_ = Data::RemoteParameters::Request();
    // The player is looked up two frames after the start. If none is found by then, activeFanus
    // keeps its value and CompleteLevel tries again when it is empty.
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    if (PlayerCharacter* player = Player()) activeFanus = player->CarriedFanus();
}

void LevelController::OnDestroy() {
    // Without this, a rig that outlives the level would go on pointing at a target that belonged
    // to it. Rigs already gone are skipped.
    for (const RigTargets& saved : winRigTargets_) {
        if (!saved.rig) continue;
        saved.rig->follow = saved.follow;
        saved.rig->lookAt = saved.lookAt;
    }
    winRigTargets_.clear();
}

void LevelController::CompleteLevel() {
    const LevelMoneySource* money = engine().FindObjectOfType<LevelMoneySource>();
    engine::Log::Info("TotalMoneyEarned is =" + std::to_string(money ? money->LevelMoney() : 0));
    LevelEndSequenceActive = true;
    if (auto cameras = CameraController::Instance()) {
        if (engine::Transform* target = winCameraTarget.Get(); target && winRigTargets_.empty()) {
            for (const auto& entry : cameras->virtualCameras) {
                if (entry.cameraStatus != CameraStatus::WinCamera || !entry.camera) continue;
                winRigTargets_.push_back(
                    {entry.camera, entry.camera->follow, entry.camera->lookAt});
            }
            cameras->SetFollowTarget(CameraStatus::WinCamera, target);
            cameras->SetLookAtTarget(CameraStatus::WinCamera, target);
        }
        cameras->SetCameraStatus(CameraStatus::WinCamera);
    }

    PlayerCharacter* player = Player();
    if (player != nullptr) {
        // The runner and animator are reached through the component side of the player. If the
        // cast fails both are left alone, and the rest of the sequence still runs.
        auto* body = dynamic_cast<engine::Component*>(player);
        if (auto* runner = body ? body->GetComponent<SimpleRunnerController>() : nullptr)
            runner->Pause();
        // A character moved by its animations stops as the runner does.
        if (auto* animator = body ? body->GetComponent<engine::Animator>() : nullptr)
            animator->applyRootMotion = false;
        player->SwitchOffFullEffect();
        if (engine::SceneObject* field = player->MoneyField()) field->SetActive(false);
        // A fanus replaced since the level started is gone: the one carried now is poured.
        if (!activeFanus) activeFanus = player->CarriedFanus();
    }

    LevelFanus* fanus = activeFanus.Get();
    if (fanus != nullptr) {
        fanus->ClosePlayerFrame();
        fanus->transform().SetParent(levelEndFanusPoint.Get(), true);
    }

    if (engine::Text3D* label = percentageField.Get()) {
        engine::Ref<engine::Text3D> shown = label;
        // The text is set right away below, so the label already reads progressStart when it
        // appears a second later.
        tween::DelayedCall(
            *this, 1.0f,
            [shown] {
                if (auto* l = shown.Get()) l->sceneObject().SetActive(true);
            },
            true);
        label->text = PercentageText(progressStart);
    }

    auto params = remoteParameters_ ? remoteParameters_ : Data::RemoteParameters::Instance();
    if (fanus != nullptr) {
        const float slide = params ? params->levelEndFirstDuration : 1.0f;
        // Read after the change of parent, so y is a height relative to levelEndFanusPoint. The
        // slide brings x and z onto the point and keeps that height.
        const float y = fanus->transform().localPosition().y;
        tween::LocalMove(fanus->transform(), {0, y, 0}, slide).OnComplete([this] { RiseStep(); });
    }

    // Coins still lacking in the next fanus: an aim of 100 with 60 present and 25 spawned gives
    // 15. A zero or negative result spawns none.
    const int k = fakeFanusAimMoneyCount - fakeFanusCurrentMoneyCount -
                  (fanus != nullptr ? fanus->NumberOfSpawnedCoins() : 0);
    if (LevelFanus* next = nextLevelFanus.Get()) {
        for (int i = 0; i < k; ++i) {
            const int tier = fanus != nullptr ? fanus->GenerateUpgradeIndex() : 0;
            // The first argument grows by 0.02 per coin, from 3.0 for the first to 3.28 for the
            // fifteenth.
            next->SpawnIllusionMoney(3.0f + 0.02f * static_cast<float>(i), tier, 1.0f);
        }
    }

    // Started even without a fanus, when the slide and the steps after it never run, so the level
    // is still won.
    tween::DelayedCall(
        *this, LevelEndDelay, [this] { WinGame(); }, true);
}

void LevelController::WinGame() {
    // The win panel shows the jar's progress itself; the label in the world would clash with it.
    if (engine::Text3D* label = percentageField.Get()) label->sceneObject().SetActive(false);
    if (auto game = GameController::Instance()) game->WinGame();
}

void LevelController::RiseStep() {
    LevelFanus* next = nextLevelFanus.Get();
    LevelFanus* fanus = activeFanus.Get();
    // With either fanus missing there is nothing to raise or pour, so the win comes at once
    // instead of waiting for the timer.
    if (next == nullptr || fanus == nullptr) {
        WinGame();
        return;
    }
    auto params = remoteParameters_ ? remoteParameters_ : Data::RemoteParameters::Instance();
    const float duration = params ? params->levelEndSecondDuration : 0.3f;
    // Both values are added to the height, so positive numbers raise the fanus: from 1.5 with 2.0
    // it ends at 3.5.
    const float nextRise = params ? params->levelEndFanusHeightDecreaseNext : 2.0f;
    const float rise = params ? params->levelEndFanusHeightDecrease : 2.0f;
    tween::MoveY(next->transform(), next->transform().position().y + nextRise, duration);
    // Both moves start together and last equally long; only this one leads on to the pour.
    tween::MoveY(fanus->transform(), fanus->transform().position().y + rise, duration)
        .OnComplete([this] { PourStep(); });
}

void LevelController::PourStep() {
    LevelFanus* fanus = activeFanus.Get();
    if (fanus == nullptr) return;
    fanus->SetCaughtCoinsFollowScaleHeight();
    // The half turn is multiplied on the left, so it goes about the fixed right axis and not the
    // fanus's own, whichever way the fanus faces.
    const engine::Quat turned =
        engine::math::AngleAxis(180.0f, engine::math::kRight) * fanus->transform().rotation();
    tween::Rotate(fanus->transform(), turned, 0.5f);
    engine::Ref<LevelFanus> poured = fanus;
    // The delay equals the turning time, so the mesh colliders hold the coins until the fanus is
    // upside down and then let them through.
    tween::DelayedCall(
        *this, 0.5f,
        [poured] {
            if (LevelFanus* f = poured.Get()) {
                for (auto* glass : f->GetComponentsInChildren<engine::MeshCollider>())
                    glass->SetEnabled(false);
            }
        },
        true);
    if (percentageField) {
        tween::DelayedCall(
            *this, 1.0f,
            [this] {
                // progressStart is only read as the starting value and never written by the tween.
                // From 0.2 to 0.35 the label counts from 20% to 35% in one second.
                tween::ToFloat(
                    *this, [this] { return progressStart; },
                    [this](float v) {
                        if (percentageField) percentageField->text = PercentageText(v);
                    },
                    progressEnd, 1.0f);
            },
            false);
    }
}

void LevelController::DestroyWorktable(engine::Ref<engine::SceneObject> tableObject) {
    engine::SceneObject* obj = tableObject.Get();
    if (obj == nullptr) return;
    // Climbs from the object itself towards the root, so the nearest table wins; without one
    // nothing happens. The return right after the call keeps the loop from touching components of
    // a table that is being removed.
    for (const engine::Transform* t = &obj->transform(); t != nullptr; t = t->parent()) {
        for (const auto& c : t->sceneObject().components()) {
            if (auto* table = dynamic_cast<LevelTable*>(c.get())) {
                table->ThrowMoniesToPlayerAndDestroyThisTable();
                return;
            }
        }
    }
}

void LevelController::Reflect(engine::Reflector<LevelController>& r) {
    using C = LevelController;
    r.Field("levelEndFanusPoint", &C::levelEndFanusPoint);
    r.Field("coinScalerPoint", &C::coinScalerPoint);
    r.Field("nextLevelFanus", &C::nextLevelFanus);
    r.Field("activeFanus", &C::activeFanus);
    r.Field("fakeFanusCurrentMoneyCount", &C::fakeFanusCurrentMoneyCount);
    r.Field("fakeFanusAimMoneyCount", &C::fakeFanusAimMoneyCount);
    r.Field("LevelEndDelay", &C::LevelEndDelay, engine::NonNegative);
    r.Field("progressStart", &C::progressStart);
    r.Field("progressEnd", &C::progressEnd);
    r.Field("newFanusUnlocked", &C::newFanusUnlocked);
    r.Field("LevelEndSequenceActive", &C::LevelEndSequenceActive);
    r.Field("percentageField", &C::percentageField);
    r.Field("endPos", &C::endPos);
    r.Field("winCameraTarget", &C::winCameraTarget);
    r.Method("CompleteLevel", &C::CompleteLevel);
    r.Method("DestroyWorktable", &C::DestroyWorktable);
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::LevelController)
