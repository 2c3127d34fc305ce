/*
 * Reads the in-game field of view from the tuning record on each call, falling back to 65, and
 * looks up the camera rig on its object once at start.
 */
#include "template/controllers/FoVSetter.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/data/Reflect.h"
#include "template/data/RemoteParameters.h"

namespace TamselTemplate::Controllers {

float FoVSetter::fov() const {
    auto params = Data::RemoteParameters::Instance();
    return params ? params->inGameCameraFov : 65.0f;
}

void FoVSetter::Start() {
    rig_ = GetComponent<engine::VirtualCamera>();
}

void FoVSetter::Reflect(engine::Reflector<FoVSetter>& r) {
    (void)r;
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::FoVSetter)
