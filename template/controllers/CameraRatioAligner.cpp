/*
 * Cancels part of a target's sideways motion by offsetting the rig the other way. GameStarted
 * picks up the rig, its target and the target's starting x. Update then derives the offset from
 * that baseline while the game runs.
 */
#include "template/controllers/CameraRatioAligner.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"

namespace TamselTemplate::Controllers {

void CameraRatioAligner::Start() {
    gameController_ = GameController::Request();
    if (gameController_)
        gameController_->OnGameStarted.Subscribe(this, &CameraRatioAligner::GameStarted);
}

void CameraRatioAligner::GameStarted() {
    rig_ = GetComponent<engine::VirtualCamera>();
    if (!rig_) return;
    // The offsets shift the body and the aim alike, which only makes sense for one target.
    if (rig_->follow != rig_->lookAt) {
        engine::Log::Error("Camera follow and look at target must be equal");
        engine().Destroy(*this);
        return;
    }
    aim = rig_->follow;
    // Measured anew at each game start, so the offset begins at zero.
    if (aim) initialX_ = aim->position().x;
}

void CameraRatioAligner::Update() {
    if (!gameController_ || !gameController_->IsGameStarted || !rig_ || !aim) return;
    const float d = aim->position().x - initialX_;
    // With ratio 0.25, a start at x = 2 and the target now at 6, d is 4 and the offset -3, so the
    // rig centres on 3: one unit on instead of four.
    const float offset = -(d - d * ratio);
    rig_->body.followOffset.x = offset;
    rig_->aim.trackedObjectOffset.x = offset;
}

void CameraRatioAligner::Reflect(engine::Reflector<CameraRatioAligner>& r) {
    r.Field("ratio", &CameraRatioAligner::ratio);
    r.Field("aim", &CameraRatioAligner::aim);
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::CameraRatioAligner)
