#pragma once
// Keeps a table of camera rigs keyed by a camera status and gives the rigs of the current status
// the higher priority, so the camera brain films them; switches the status with the game events.
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"
#include "template/helper/Singleton.h"

namespace engine {
template <class T>
class Reflector;
template <class R>
class RecordReflector;
class Camera;
class CameraBrain;
class Transform;
class VirtualCamera;
}  // namespace engine

namespace TamselTemplate::Controllers {

class GameController;

enum class CameraStatus {
    StartCamera = 0,
    InGameCamera = 1,
    WinCamera = 2,
    LostCamera = 3,
    SpeedCamera = 4,
    None = 5
};
ENGINE_ENUM(CameraStatus, StartCamera, InGameCamera, WinCamera, LostCamera, SpeedCamera, None)

// One entry of the rig table; several entries may share a status.
struct VirtualCamera {
    static void Reflect(engine::RecordReflector<VirtualCamera>& r);
    CameraStatus cameraStatus = CameraStatus::StartCamera;
    engine::Ref<engine::VirtualCamera> camera;
};

class CameraController : public Helper::Singleton<CameraController> {
public:
    static void Reflect(engine::Reflector<CameraController>& r);
    static constexpr int ACTIVE_VALUE = 10;
    static constexpr int PASSIVE_VALUE = 1;

    std::vector<VirtualCamera> virtualCameras;
    engine::Ref<engine::CameraBrain> brain;

    CameraStatus CurrentStatus() const { return currentStatus_; }
    engine::Camera* MainCamera() const;

    // Rigs with an entry of status get ACTIVE_VALUE, every other rig PASSIVE_VALUE.
    void SetCameraStatus(CameraStatus status);
    void SetFollowTarget(CameraStatus status, engine::Transform* target);
    void SetLookAtTarget(CameraStatus status, engine::Transform* target);
    // Whether worldPos projects strictly inside the main camera's screen (depth not tested);
    // false without a main camera.
    static bool IsPositionInCameraField(const engine::Vec3& worldPos);

    void Start() override;

private:
    CameraStatus currentStatus_ = CameraStatus::StartCamera;
    engine::Ref<engine::Camera> mainCamera_;
    engine::Ref<GameController> gameController_;
};

}  // namespace TamselTemplate::Controllers
