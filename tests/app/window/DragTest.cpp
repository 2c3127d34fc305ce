// The game in a real window on a virtual X server: the pointer is dragged by xdotool, as a player's
// mouse would be, and the runner moves sideways. Needs a display and xdotool; skipped otherwise.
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
    if (!engine::gl::HasDisplay() || std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs a display and xdotool";
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    e.SetClock(std::make_unique<engine::SteadyClock>());
    engine::gl::WindowOptions wo;
    wo.vsync = false;
    std::string error;
    auto window = engine::gl::Window::Open(wo, &error);
    ASSERT_TRUE(window) << error;
    if (window->driver() != "x11") GTEST_SKIP() << "the pointer is X's only on x11";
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
    // A tap to start once the curtain is open, then a drag of 150 pixels to the right.
    const int cx = wx + window->width() / 2, cy = wy + window->height() * 2 / 3;
    std::string script = fmt::format(
        "(sleep 2.5; xdotool mousemove {0} {1} click 1; sleep 0.6; xdotool mousedown 1;"
        " for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove_relative 15 0; sleep 0.04; done;"
        " xdotool mouseup 1) > /dev/null 2>&1 &",
        cx, cy);
    ASSERT_EQ(std::system(script.c_str()), 0);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now(), end = start + std::chrono::seconds(6);
    auto last = start;
    bool started = false;
    float maxX = 0.0f;
    while (Clock::now() < end) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev) != 0) sdl.Handle(ev);
        const auto now = Clock::now();
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        e.Step(dt);
        window->Present();
        auto game = TamselTemplate::Controllers::GameController::Instance();
        started = started || (game && game->IsGameStarted);
        if (auto player = PlayerController::Instance())
            maxX = std::max(maxX, player->transform().position().x);
    }
    renderer.Detach();
    std::filesystem::remove(save);
    EXPECT_TRUE(started) << "the click started the level";
    EXPECT_GT(maxX, 0.4f) << "the drag moved the runner to the right";
}

}  // namespace
