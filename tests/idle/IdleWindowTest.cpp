// The idle area in a real window under the virtual X server: the mouse pressed and dragged up
// through SDL's event queue, as fanus play receives it, shows the joystick's knob where the
// pointer is and walks the character up the screen, its legs swinging, while the view follows.
// With FANUS_IDLE_SHOTS set the frames are also written there as PNG files, to be looked at.
// And the program itself opens the idle area straight away with --scene idle.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Boot.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/input/sdl/SdlInput.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/RunCycle.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"
#include "idle/JoystickController.h"
#include "idle/MoneyStack.h"
#include "template/controllers/GameController.h"
#include "tests/app/TempSave.h"

namespace {

using engine::Vec3;

struct IdleWindow : ::testing::Test {
    std::unique_ptr<engine::gl::Window> window;
    std::unique_ptr<engine::Engine> e;
    engine::SdlInput* input = nullptr;
    apptest::TempSave save{"idle_window"};

    void SetUp() override {
        engine::gl::WindowOptions o;
        o.title = "idle window test";
        o.resizable = false;
        o.vsync = false;
        std::string error;
        window = engine::gl::Window::Open(o, &error);
        ASSERT_TRUE(window) << error;
        e = std::make_unique<engine::Engine>(engine::EngineOptions{.consoleLog = false});
        ASSERT_TRUE(e->GetService<engine::gl::GlRenderer>().Attach(*window, &error)) << error;
        auto sdl = std::make_unique<engine::SdlInput>(*e, window->sdlWindow());
        input = sdl.get();
        e->GetService<engine::TouchInputSystem>().SetBackend(std::move(sdl));
        ASSERT_TRUE(fanus::app::Boot(
            *e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save.path(), .scene = "idle"},
            error))
            << error;
    }
    void TearDown() override {
        if (e) e->GetService<engine::gl::GlRenderer>().Detach();
        e.reset();
        window.reset();
    }
    // One frame as fanus play runs it: SDL's events to the input, the step, the picture.
    void Frame() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev) != 0) input->Handle(ev);
        e->Step(1.0 / 60.0);
        window->Present();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Mouse events in window points (y down), queued as SDL queues the pointer's.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEMOTION) {
            ev.motion.windowID = SDL_GetWindowID(window->sdlWindow());
            ev.motion.x = x;
            ev.motion.y = y;
            ev.motion.state = SDL_BUTTON_LMASK;
        } else {
            ev.button.windowID = SDL_GetWindowID(window->sdlWindow());
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.clicks = 1;
            ev.button.x = x;
            ev.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    }
    engine::RgbaImage Picture(const char* name) {
        engine::RgbaImage img;
        EXPECT_TRUE(e->GetService<engine::RenderWorld>().ReadFrame(img));
        if (const char* dir = std::getenv("FANUS_IDLE_SHOTS"); dir != nullptr && *dir != '\0') {
            std::string error;
            EXPECT_TRUE(engine::WritePng(std::string(dir) + "/" + name + ".png", img, &error))
                << error;
        }
        return img;
    }
};

float Brightness(const engine::Color& c) {
    return (c.r + c.g + c.b) / 3.0f;
}

TEST_F(IdleWindow, DraggingTheJoystickWalksTheCharacterUpTheScreen) {
    ASSERT_EQ(window->width(), 540);
    Frames(20);
    auto* game = e->FindObjectOfType<TamselTemplate::Controllers::GameController>();
    auto* stack = e->FindObjectOfType<ActionIdleMovement::MoneyStack>();
    auto* joystick = e->FindObjectOfType<ActionIdleMovement::JoystickController>();
    auto* legs = e->FindObjectOfType<engine::RunCycle>();
    ASSERT_TRUE(game && stack && joystick && legs);
    ASSERT_TRUE(game->IsGameStarted);
    engine::Transform& character = stack->transform();
    const Vec3 start = character.position();
    const engine::RgbaImage before = Picture("idle_before");

    // Pressed at (270, 700) of the window, then dragged 60 points up and held there.
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 700);
    Frames(2);
    EXPECT_TRUE(joystick->knob->sceneObject().activeSelf());
    for (int y = 690; y >= 640; y -= 10) {
        Mouse(SDL_MOUSEMOTION, 270, y);
        Frame();
    }
    Frames(40);
    EXPECT_NEAR(joystick->joystickVector.x, 0.0f, 0.5f);
    EXPECT_NEAR(joystick->joystickVector.y, 60.0f, 0.5f);
    const engine::RgbaImage walking = Picture("idle_walking");

    // It walks up the screen, along world +z, facing that way, its legs swinging.
    const Vec3 walked = character.position() - start;
    EXPECT_GT(walked.z, 3.0f);
    EXPECT_NEAR(walked.x, 0.0f, 0.05f);
    EXPECT_GT(character.forward().z, 0.99f);
    EXPECT_GT(legs->weight(), 0.9f);
    EXPECT_GT(std::fabs(legs->LegAngle()) + std::fabs(legs->phase()), 0.0f);

    // The knob is drawn under the pointer (picture rows count from the top, as window points
    // do), light against the ground it hid before; the view followed the character, which is
    // still near the middle of the picture.
    const engine::Color knob = walking.At(270, 640);
    EXPECT_GT(Brightness(knob), 0.85f) << knob.r << " " << knob.g << " " << knob.b;
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vec3 onScreen = camera->WorldToScreenPoint(character.position());
    EXPECT_NEAR(onScreen.x, 270.0f, 30.0f);
    EXPECT_GT(onScreen.y, 300.0f);
    EXPECT_LT(onScreen.y, 700.0f);
    EXPECT_LT(Brightness(before.At(270, 640)), 0.85f);

    // Let go: the joystick hides and the character stops where it is.
    Mouse(SDL_MOUSEBUTTONUP, 270, 640);
    Frames(2);
    EXPECT_FALSE(joystick->knob->sceneObject().activeSelf());
    const Vec3 stopped = character.position();
    Frames(20);
    EXPECT_LT(engine::math::Distance(character.position(), stopped), 1e-4f);
    Picture("idle_stopped");
}

#ifdef FANUS_PROGRAM
// The share of a picture's lower half that is the grass of the idle area (green well above red
// and blue); the runner's first frames show its sky-blue loading screen instead.
float GrassShare(const engine::RgbaImage& img) {
    int grass = 0, all = 0;
    for (int y = img.height / 2; y < img.height; y += 4) {
        for (int x = 0; x < img.width; x += 4, ++all) {
            const engine::Color c = img.At(x, y);
            grass += c.g > c.r + 0.15f && c.g > c.b + 0.15f;
        }
    }
    return static_cast<float>(grass) / static_cast<float>(all);
}

// Runs fanus play for 20 frames in a window of the display the test has, with its arguments
// and a screenshot of the last frame; the picture, empty when the program failed.
engine::RgbaImage Play(const std::string& args, const std::string& shot) {
    const std::string command = std::string("'") + FANUS_PROGRAM + "' play --frames 20 --data '" +
                                FANUS_SOURCE_DIR "/data' --screenshot '" + shot + "' " + args +
                                " >/dev/null 2>&1";
    engine::RgbaImage img;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    EXPECT_TRUE(engine::ReadPng(shot, img, &error)) << error;
    std::filesystem::remove(shot);
    return img;
}

TEST(IdlePlay, FanusPlayWithSceneIdleOpensTheIdleArea) {
    apptest::TempSave save{"idle_play"};
    const std::string dir = ::testing::TempDir();
    const engine::RgbaImage idle = Play("--scene idle --save '" + save.path() + "'",
                                        dir + "/idle_play-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(idle.width, 540);
    ASSERT_EQ(idle.height, 960);
    EXPECT_GT(GrassShare(idle), 0.4f);
}
#endif

}  // namespace
