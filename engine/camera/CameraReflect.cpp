// Data-file fields of the cameras, the rigs and the brain.
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/data/Reflect.h"

namespace engine {

// The text is the name in data and the second argument the value it stands for; a binding added to
// the enum needs its own line here.
void ReflectEnum(EnumReflector<RigBody::Binding>& r) {
    r.Value("World", RigBody::Binding::World);
    r.Value("TargetLocal", RigBody::Binding::TargetLocal);
}

void ReflectEnum(EnumReflector<CameraBlendDefinition::Style>& r) {
    r.Value("Cut", CameraBlendDefinition::Style::Cut);
    r.Value("EaseInOut", CameraBlendDefinition::Style::EaseInOut);
    r.Value("Linear", CameraBlendDefinition::Style::Linear);
}

// Pairs names with pointers to members, so no Camera is needed here. The names are plain strings:
// renaming a member leaves its data name as it was.
void Camera::Reflect(Reflector<Camera>& r) {
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane);
    r.Field("backgroundColor", &Camera::backgroundColor);
    r.Field("skyGradient", &Camera::skyGradient);
    r.Field("horizonColor", &Camera::horizonColor);
    r.Field("fogStart", &Camera::fogStart);
    r.Field("fogEnd", &Camera::fogEnd);
    r.Field("depth", &Camera::depth);
}

void LensSettings::Reflect(RecordReflector<LensSettings>& r) {
    r.Field("fieldOfView", &LensSettings::fieldOfView);
    r.Field("nearClipPlane", &LensSettings::nearClipPlane);
    r.Field("farClipPlane", &LensSettings::farClipPlane);
}

// A record inside VirtualCamera, reached through that class's "body" field.
void RigBody::Reflect(RecordReflector<RigBody>& r) {
    r.Field("enabled", &RigBody::enabled);
    r.Field("followOffset", &RigBody::followOffset);
    r.Field("binding", &RigBody::binding);
    r.Field("damping", &RigBody::damping);
}

void RigAim::Reflect(RecordReflector<RigAim>& r) {
    r.Field("enabled", &RigAim::enabled);
    r.Field("trackedObjectOffset", &RigAim::trackedObjectOffset);
    r.Field("damping", &RigAim::damping);
}

// Lists the settings alone. The computed pose, hasState_ and the sequence numbers are left out, as
// OnEnable and the updates set them while running.
void VirtualCamera::Reflect(Reflector<VirtualCamera>& r) {
    r.Field("priority", &VirtualCamera::priority);
    r.Field("follow", &VirtualCamera::follow);
    r.Field("lookAt", &VirtualCamera::lookAt);
    r.Field("lens", &VirtualCamera::lens);
    r.Field("body", &VirtualCamera::body);
    r.Field("aim", &VirtualCamera::aim);
}

void CameraBlendDefinition::Reflect(RecordReflector<CameraBlendDefinition>& r) {
    r.Field("style", &CameraBlendDefinition::style);
    r.Field("time", &CameraBlendDefinition::time);
}

// The blend under way is run-time state and is left out; defaultBlend brings in its own style and
// time.
void CameraBrain::Reflect(Reflector<CameraBrain>& r) {
    r.Field("defaultBlend", &CameraBrain::defaultBlend);
    r.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

}  // namespace engine

// Placed after the namespace closes, hence the qualified names.
ENGINE_REFLECT(engine::Camera)
ENGINE_REFLECT(engine::VirtualCamera)
ENGINE_REFLECT(engine::CameraBrain)
