// The game in a real window on a virtual X server: the pointer is dragged by xdotool, as a player's
// mouse would be, and the runner moves sideways. CTest runs it under xvfb-run with xdotool found;
// without them it fails rather than pass unseen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/input/sdl/SdlInput.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"
#include "game/player/PlayerController.h"
#include "template/controllers/GameController.h"

namespace {

TEST(WindowDrag, ADraggedMouseSteersTheRunnerSideways) {
    ASSERT_TRUE(engine::gl::HasDisplay()) << "needs a display: run it under xvfb-run";
    ASSERT_EQ(std::system("command -v xdotool > /dev/null 2>&1"), 0)
        << "needs xdotool (scripts/setup installs it)";
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    e.SetClock(std::make_unique<engine::SteadyClock>());
    engine::gl::WindowOptions wo;
    wo.vsync = false;
    std::string error;
    auto window = engine::gl::Window::Open(wo, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_EQ(window->driver(), "x11") << "xdotool moves X's pointer only";
    auto& renderer = e.GetService<engine::gl::GlRenderer>();
    ASSERT_TRUE(renderer.Attach(*window, &error)) << error;
    auto input = std::make_unique<engine::SdlInput>(e, window->sdlWindow());
    engine::SdlInput& sdl = *input;
    e.GetService<engine::TouchInputSystem>().SetBackend(std::move(input));
    const std::string save =
        (std::filesystem::temp_directory_path() / "fanus_window_drag.db").string();
    std::filesystem::remove(save);
    fanus::app::BootOptions boot{.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save};
    ASSERT_TRUE(fanus::app::Boot(e, boot, error)) << error;

    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window->sdlWindow(), &wx, &wy);
    // Once the level is announced (however long a loaded machine takes to get there): a tap to
    // start it, then a drag of 150 pixels to the right.
    const int cx = wx + window->width() / 2, cy = wy + window->height() * 2 / 3;
    const std::string script = fmt::format(
        "(sleep 0.3; xdotool mousemove {0} {1} click 1; sleep 0.6; xdotool mousedown 1;"
        " for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove_relative 15 0; sleep 0.04; done;"
        " xdotool mouseup 1) > /dev/null 2>&1 &",
        cx, cy);
    bool announced = false;
    if (auto game = TamselTemplate::Controllers::GameController::Instance())
        game->OnNewLevelLoaded.Subscribe([&announced] { announced = true; });

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start, end = start + std::chrono::seconds(30);
    bool launched = false, started = false;
    float maxX = 0.0f;
    while (Clock::now() < end) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev) != 0) sdl.Handle(ev);
        const auto now = Clock::now();
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        e.Step(dt);
        window->Present();
        if (announced && !launched) {
            launched = true;
            ASSERT_EQ(std::system(script.c_str()), 0);
            end = Clock::now() + std::chrono::seconds(4);
        }
        auto game = TamselTemplate::Controllers::GameController::Instance();
        started = started || (game && game->IsGameStarted);
        if (auto player = PlayerController::Instance())
            maxX = std::max(maxX, player->transform().position().x);
    }
    renderer.Detach();
    std::filesystem::remove(save);
    ASSERT_TRUE(launched) << "the level was not announced within 30 s";
    EXPECT_TRUE(started) << "the click started the level";
    EXPECT_GT(maxX, 0.4f) << "the drag moved the runner to the right";
}

}  // namespace
