#pragma once
// A perspective camera. The main camera is the first enabled camera, on an active object tagged
// "MainCamera", in the order the cameras were enabled.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

template <class T>
class Reflector;

class Camera : public Component {
public:
    static void Reflect(Reflector<Camera>& r);

    // Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // With skyGradient the background is a sky: backgroundColor at the top of the screen,
    // blending to horizonColor at the horizon and horizonColor below it.
    bool skyGradient = false;
    Color horizonColor{0.84f, 0.94f, 1.0f, 1.0f};
    // Meshes fade into the sky's horizon (or the background) colour between these distances;
    // none while fogEnd is not beyond fogStart.
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    // Cameras draw in ascending depth; a higher one draws over a lower one.
    float depth = 0.0f;

    // Null when there is none (or no engine).
    static Camera* main();
    // Every enabled camera on an active object, in enable order.
    static std::vector<Camera*> allCameras();

    // Screen size in pixels, from the application state.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    // Pixels with the origin at the bottom left, y up; z is the distance in front of the camera
    // (negative behind it, where x and y come out mirrored).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // x and y in [0, 1] across the screen; z as above.
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    // The point z world units in front of the camera under screen pixel (x, y).
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Ray ScreenPointToRay(const Vec2& screen) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
