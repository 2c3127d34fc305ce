// The game in a real window on a virtual X server: the pointer is dragged by xdotool, as a player's
// mouse would be, and the runner moves sideways. CTest runs it under xvfb-run with xdotool found;
// without them it fails rather than pass unseen. The frames keep a fixed step and the pointer one
// command a frame, so a loaded machine draws more slowly but plays the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/SdlPlatform.h"
#include "engine/render/gl/Window.h"
#include "game/player/PlayerController.h"
#include "template/controllers/GameController.h"
#include "tests/app/TempSave.h"
#include "tests/app/window/WindowPlayer.h"

namespace {

using TamselTemplate::Controllers::GameController;

TEST(WindowDrag, ADraggedMouseSteersTheRunnerSideways) {
    ASSERT_TRUE(engine::gl::HasDisplay()) << "needs a display: run it under xvfb-run";
    ASSERT_EQ(std::system("command -v xdotool > /dev/null 2>&1"), 0)
        << "needs xdotool (scripts/setup installs it)";
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    engine::gl::WindowOptions wo;
    wo.vsync = false;
    std::string error;
    auto window = engine::gl::Window::Open(wo, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_EQ(window->driver(), "x11") << "xdotool moves X's pointer only";
    auto& renderer = e.GetService<engine::gl::GlRenderer>();
    ASSERT_TRUE(renderer.Attach(*window, &error)) << error;
    // The window goes before the engine: the renderer lets go of it first, however the test ends.
    struct Detach {
        engine::gl::GlRenderer& renderer;
        ~Detach() { renderer.Detach(); }
    } detach{renderer};
    engine::gl::SdlPlatform platform(e, *window);
    apptest::TempSave save("window_drag");
    fanus::app::BootOptions boot{.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save.path()};
    ASSERT_TRUE(fanus::app::Boot(e, boot, error)) << error;

    // Once the level is announced: a tap to start it, then a drag of 150 pixels to the right.
    windowtest::WindowPlayer p(e, *window);
    auto started = [] {
        auto game = GameController::Instance();
        return game && game->IsGameStarted;
    };
    float maxX = 0.0f;
    const engine::Vec2 low{window->width() / 2.0f, window->height() / 3.0f};
    p.moves.push_back({"the level started by a tap",
                       [&p, started] { return !started() && p.Shown("TapToPlay"); },
                       [&p, low] { p.Click(low); }, started});
    p.moves.push_back({"the runner dragged to the right", [started] { return started(); },
                       [&p, low] { p.Drag(low, 15, 10); }, [&maxX] { return maxX > 0.4f; }});

    engine::gl::FrameLoopOptions loop;
    loop.frames = 30 * 60;
    platform.Run(loop, [&](int frame) {
        if (auto player = PlayerController::Instance())
            maxX = std::max(maxX, player->transform().position().x);
        return p.Frame(frame);
    });
    EXPECT_EQ(p.Waiting(), "nothing") << p.history;
}

}  // namespace
