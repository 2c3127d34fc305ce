/*
 * Converts points between world, viewport and screen space for a camera and finds the cameras in
 * use. Cameras register with the CameraSystem service while enabled, and main and allCameras read
 * that list. The conversions build their matrices afresh from the transform, the lens fields and
 * the current screen size, so no cached state can go stale.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"

namespace engine {

Camera* Camera::main() {
    Engine* e = Engine::CurrentOrNull();
    if (e == nullptr) return nullptr;
    auto* system = e->FindService<CameraSystem>();
    if (system == nullptr) return nullptr;
    for (Camera* c : system->cameras()) {
        // The first match in the system's order wins if several cameras carry the tag.
        if (c->CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    Engine* e = Engine::CurrentOrNull();
    auto* system = e ? e->FindService<CameraSystem>() : nullptr;
    return system ? system->cameras() : std::vector<Camera*>{};
}

void Camera::OnEnable() {
    engine().GetService<CameraSystem>().Add(*this);
}

void Camera::OnDisable() {
    if (auto* system = engine().FindService<CameraSystem>()) system->Remove(*this);
}

int Camera::pixelWidth() const {
    return engine().application.screenWidth;
}
int Camera::pixelHeight() const {
    return engine().application.screenHeight;
}

float Camera::aspect() const {
    const int h = pixelHeight();
    // A screen of zero height counts as square, which avoids a division by zero.
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    // Camera space keeps the engine's axes: +x right, +y up, +z forward.
    return glm::inverse(math::TRS(transform().position(), transform().rotation(), Vec3(1.0f)));
}

// Maps depth to -1 at the near plane and 1 at the far plane after the division by w. With planes
// at 1 and 3 the terms are 2 and -3: depth 1 gives (2 - 3) / 1 = -1, depth 3 gives (6 - 3) / 3 =
// 1.
Mat4 Camera::projectionMatrix() const {
    const float f = 1.0f / std::tan(fieldOfView * math::kDeg2Rad * 0.5f);
    const float n = nearClipPlane;
    const float fa = farClipPlane;
    Mat4 p(0.0f);
    p[0][0] = f / aspect();
    p[1][1] = f;
    p[2][2] = (fa + n) / (fa - n);
    p[3][2] = -2.0f * fa * n / (fa - n);
    p[2][3] = 1.0f;  // w = depth in front of the camera
    return p;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec4 view = worldToCameraMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = projectionMatrix() * view;
    float w = clip.w;
    // A point in the camera's plane has no projection; keep it finite and far off screen.
    if (std::fabs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
    // x and y run from 0 to 1 across the view, while z is the undivided depth in world units,
    // negative behind the camera.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Ray r = ScreenPointToRay({screen.x, screen.y});
    // The ray's direction has unit length; scale it so that its forward part is z.
    const float along = math::Dot(r.direction, transform().forward());
    // Depth is measured along forward, not along the ray: with along 0.8 and z 8, the point lies
    // 10 units down the ray.
    return r.origin + r.direction * (along > 1e-6f ? screen.z / along : screen.z);
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    const float w = static_cast<float>(std::max(1, pixelWidth()));
    const float h = static_cast<float>(std::max(1, pixelHeight()));
    const float ndcX = screen.x / w * 2.0f - 1.0f;
    const float ndcY = screen.y / h * 2.0f - 1.0f;
    const float tanHalf = std::tan(fieldOfView * math::kDeg2Rad * 0.5f);
    // At a forward distance of 1 the view reaches tanHalf up and tanHalf times the aspect
    // sideways, so the screen's centre gives the forward axis itself.
    const Vec3 local{ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f};
    Ray r;
    r.origin = transform().position();
    r.direction = math::Normalize(math::Rotate(transform().rotation(), local));
    return r;
}

}  // namespace engine
