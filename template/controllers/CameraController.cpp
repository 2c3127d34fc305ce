/*
 * Chooses which camera rig is live by writing priorities. Start puts the table on StartCamera,
 * looks up the main camera and its brain, and subscribes to the game events, which from then on
 * call SetCameraStatus. SetFollowTarget and SetLookAtTarget search the same table by status but
 * leave priorities and the current status alone.
 */
#include "template/controllers/CameraController.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Application.h"
#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"

namespace TamselTemplate::Controllers {

engine::Camera* CameraController::MainCamera() const {
    return mainCamera_.Get();
}

void CameraController::Start() {
    currentStatus_ = CameraStatus::StartCamera;
    SetCameraStatus(CameraStatus::StartCamera);
    mainCamera_ = engine::Camera::main();
    if (mainCamera_) brain = mainCamera_->GetComponent<engine::CameraBrain>();
    gameController_ = GameController::Request();
    // Without a game controller the start rigs stay live until other code calls SetCameraStatus.
    if (!gameController_) return;
    gameController_->OnGameStarted.Subscribe(
        this, [this] { SetCameraStatus(CameraStatus::InGameCamera); });
    gameController_->OnGameWin.Subscribe(this,
                                         [this] { SetCameraStatus(CameraStatus::WinCamera); });
    gameController_->OnGameLost.Subscribe(this,
                                          [this] { SetCameraStatus(CameraStatus::LostCamera); });
    gameController_->OnNewLevelLoaded.Subscribe(
        this, [this] { SetCameraStatus(CameraStatus::StartCamera); });
}

void CameraController::SetCameraStatus(CameraStatus status) {
    // A rig listed under two statuses is active when either is the current one.
    for (const VirtualCamera& v : virtualCameras)
        if (v.camera) v.camera->priority = PASSIVE_VALUE;
    // Two passes are needed for a shared rig: listed under StartCamera and then WinCamera, a
    // single pass for StartCamera would raise it to 10 and lower it to 1 again at the second
    // entry. A status without entries leaves the listed rigs at 1.
    for (const VirtualCamera& v : virtualCameras)
        if (v.camera && v.cameraStatus == status) v.camera->priority = ACTIVE_VALUE;
    currentStatus_ = status;
}

// The target belongs to the rig, not to the entry, so a rig shared by two statuses gets it for
// both.
void CameraController::SetFollowTarget(CameraStatus status, engine::Transform* target) {
    for (const VirtualCamera& v : virtualCameras)
        if (v.camera && v.cameraStatus == status) v.camera->follow = target;
}

void CameraController::SetLookAtTarget(CameraStatus status, engine::Transform* target) {
    for (const VirtualCamera& v : virtualCameras)
        if (v.camera && v.cameraStatus == status) v.camera->lookAt = target;
}

bool CameraController::IsPositionInCameraField(const engine::Vec3& worldPos) {
    // Looked up afresh, since a static method has no mainCamera_. On a screen 1080 wide, x = 0 and
    // x = 1080 count as outside.
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return false;
    const engine::Vec3 p = camera->WorldToScreenPoint(worldPos);
    return p.x > 0.0f && p.x < static_cast<float>(camera->pixelWidth()) && p.y > 0.0f &&
           p.y < static_cast<float>(camera->pixelHeight());
}

void VirtualCamera::Reflect(engine::RecordReflector<VirtualCamera>& r) {
    r.Field("cameraStatus", &VirtualCamera::cameraStatus);
    r.Field("camera", &VirtualCamera::camera);
}

void CameraController::Reflect(engine::Reflector<CameraController>& r) {
    using C = CameraController;
    r.Field("virtualCameras", &C::virtualCameras);
    r.Method("SetCameraStatus", &C::SetCameraStatus);
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::CameraController)
