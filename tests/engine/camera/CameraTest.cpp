/*
 * Checks which camera counts as the main one and how a perspective camera maps between world and
 * screen. The tests make cameras in a live engine through one helper, and the static camera
 * queries find them without being handed that engine. Results are read straight after a change,
 * with no engine step between, so they must come from the current pose, lens, screen size and
 * enabled state. The pixel figures rest on a default screen of 540 by 960.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
protected:
    Engine e{EngineOptions{.consoleLog = false}};
    Camera& MakeCamera(const char* name = "Main Camera", const char* tag = "MainCamera") {
        auto& obj = e.CreateObject(name);
        obj.SetTag(tag);
        return obj.AddComponent<Camera>();
    }
};

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& other = MakeCamera("UI Camera", "Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& first = MakeCamera();
    Camera& second = MakeCamera("Second");
    EXPECT_EQ(Camera::main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    second.sceneObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The tag plays no part in this list. The first camera is disabled and the second sits on an
    // inactive object, so only the untagged one is left.
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{&other});
    e.DestroyImmediate(other.sceneObject());
    EXPECT_TRUE(Camera::allCameras().empty());
}

struct ScreenCase {
    Vec3 world;
    Vec3 screen;
};

TEST_F(CameraTest, WorldToScreenIsInPixelsFromTheBottomLeft) {
    Camera& cam = MakeCamera();
    cam.fieldOfView = 90.0f;  // tan(45) = 1: at depth 10 the screen spans y in [-10, 10]
    const float halfWidth = 10.0f * 540.0f / 960.0f;
    const ScreenCase cases[] = {
        {{0, 0, 10}, {270, 480, 10}},
        {{0, 10, 10}, {270, 960, 10}},
        {{0, -5, 10}, {270, 240, 10}},
        {{halfWidth, 0, 10}, {540, 480, 10}},
        {{-halfWidth / 2, 5, 10}, {135, 720, 10}},
        {{0, 0, 20}, {270, 480, 20}},
        {{0, 10, 20}, {270, 720, 20}},
    };
    // The fifth row by hand: halfWidth is 5.625, so x = -2.8125 at depth 10 is half way to the
    // left edge, 270 - 135 = 135, and y = 5 is half way to the top, 480 + 240 = 720.
    for (const auto& c : cases) {
        const Vec3 s = cam.WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
        // The screen z carries the depth; without it a pixel would fix only a ray, not a point.
        const Vec3 back = cam.ScreenToWorldPoint(s);
        EXPECT_NEAR(math::Distance(back, c.world), 0.0f, 1e-3f);
    }
}

TEST_F(CameraTest, ProjectionFollowsTheCameraPoseAndScreenSize) {
    Camera& cam = MakeCamera();
    cam.transform().SetPosition({3, 2, 1});
    cam.transform().SetRotation(math::Euler(0, 90, 0));  // looking along +x
    const Vec3 ahead = cam.WorldToScreenPoint({13, 2, 1});
    EXPECT_NEAR(ahead.x, 270, 1e-3f);
    EXPECT_NEAR(ahead.y, 480, 1e-3f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    // +z world is to the camera's left once it looks along +x.
    EXPECT_LT(cam.WorldToScreenPoint({13, 2, 3}).x, 270);
    // Behind the camera the depth is negative.
    EXPECT_LT(cam.WorldToScreenPoint({-7, 2, 1}).z, 0);

    e.application.screenWidth = 1080;
    e.application.screenHeight = 1920;
    const Vec3 big = cam.WorldToScreenPoint({13, 2, 1});
    EXPECT_NEAR(big.x, 540, 1e-3f);
    EXPECT_NEAR(big.y, 960, 1e-3f);
    // A point in the camera's own plane stays finite.
    const Vec3 side = cam.WorldToScreenPoint({3, 2, 5});
    EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
}

TEST_F(CameraTest, RayThroughTheCentreIsTheForwardAxis) {
    Camera& cam = MakeCamera();
    cam.transform().SetRotation(math::Euler(30, 0, 0));
    const Ray r = cam.ScreenPointToRay({270, 480});
    EXPECT_NEAR(math::Angle(r.direction, cam.transform().forward()), 0.0f, 1e-2f);
    // The top edge lies half the vertical field of view from the centre, so the 30 degrees below
    // depend on a default of 60.
    const Ray top = cam.ScreenPointToRay({270, 960});
    EXPECT_NEAR(math::Angle(r.direction, top.direction), 30.0f, 1e-2f);
}

}  // namespace
}  // namespace engine
