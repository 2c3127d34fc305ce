// A whole session in a real window on a virtual X server, played with xdotool's pointer as a
// player's mouse on the screens' own buttons: three levels started, steered, converted and left for
// the next, the sound button pressed off and on, the idle area visited and left for the runner
// again. No line of the log may be an error. The window is a small phone's, 360x640, and its
// frames are 1/30 s each (a phone at 30 frames a second), drawn as fast as the machine can: some
// 2,000 of them, where the drawing costs the time.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "engine/audio/AudioSystem.h"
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

TEST(WindowSession, ThreeLevelsTheSoundButtonAndTheIdleAreaAndBackWithoutAnError) {
    ASSERT_TRUE(engine::gl::HasDisplay()) << "needs a display: run it under xvfb-run";
    ASSERT_EQ(std::system("command -v xdotool > /dev/null 2>&1"), 0)
        << "needs xdotool (scripts/setup installs it)";
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = e.log.AddSink<engine::RecordingSink>();
    engine::gl::WindowOptions wo;
    wo.vsync = false;
    wo.width = 360;
    wo.height = 640;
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
    apptest::TempSave save("window_session");
    fanus::app::BootOptions boot{.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save.path()};
    ASSERT_TRUE(fanus::app::Boot(e, boot, error)) << error;

    windowtest::WindowPlayer s(e, *window);
    auto game = [] { return GameController::Instance().Get(); };
    auto level = [game] { return game() ? game()->Level : -1; };
    auto started = [game] { return game() && game()->IsGameStarted; };
    auto money = [game] { return game() ? game()->Money : 0; };
    const engine::Vec2 middle{window->width() / 2.0f, window->height() / 3.0f};
    int gold = 0;
    float steered = 0.0f;
    for (int l = 0; l < 3; ++l) {
        const std::string n = std::to_string(l + 1);
        s.moves.push_back(
            {"level " + n + " started by a tap",
             [&s, level, started, l] { return level() == l && !started() && s.Shown("TapToPlay"); },
             [&, money] {
                 gold = money();
                 steered = 0.0f;
                 s.Click(middle);
             },
             started});
        // Out to the right and back: the runner follows, and the level is still won.
        s.moves.push_back({"level " + n + " steered",
                           [started, &steered] { return started() && steered <= 0.3f; },
                           [&s, middle] {
                               s.Drag(middle, 5, 8);
                               s.Drag(middle, -5, 8);
                           },
                           [&steered] { return steered > 0.3f; }});
        s.moves.push_back(
            {"level " + n + " won and converted",
             [&s, &gold, money] { return s.Shown("ConvertButton") && money() == gold; },
             [&s] { s.ClickOn("ConvertButton"); },
             [&s, &gold, money] {
                 engine::SceneObject* next = s.Shown("NextLevelButton");
                 return money() > gold && next && next->transform().localScale().x >= 1.0f;
             }});
        s.moves.push_back({"level " + n + " left for the next",
                           [&s, level, l] { return level() == l && s.Shown("NextLevelButton"); },
                           [&s] { s.ClickOn("NextLevelButton"); },
                           [&s, level, started, l] {
                               return level() == l + 1 && !started() && s.Shown("TapToPlay");
                           }});
    }
    auto& audio = e.GetService<engine::AudioSystem>();
    auto volume = [&audio] { return audio.listenerVolume(); };
    s.moves.push_back({"the sound switched off", [volume] { return volume() == 1.0f; },
                       [&s] { s.ClickOn("SoundButton"); },
                       [&s, volume] {
                           return volume() == 0.0f && s.Shown("SoundOffIcon") &&
                                  !s.Shown("SoundOnIcon");
                       }});
    s.moves.push_back({"the sound switched on", [volume] { return volume() == 0.0f; },
                       [&s] { s.ClickOn("SoundButton"); },
                       [&s, volume] {
                           return volume() == 1.0f && s.Shown("SoundOnIcon") &&
                                  !s.Shown("SoundOffIcon");
                       }});
    s.moves.push_back({"the idle area", [&s] { return s.Scene() == "game"; },
                       [&s] { s.ClickOn("IdleButton"); },
                       [&s] { return s.Scene() == "idle" && s.Shown("BackButton"); }});
    s.moves.push_back({"back to the runner", [&s] { return s.Scene() == "idle"; },
                       [&s] { s.ClickOn("BackButton"); },
                       [&s, level, started] {
                           return s.Scene() == "game" && level() == 3 && !started() &&
                                  s.Shown("TapToPlay");
                       }});

    // 100 s of game time at most; the session itself takes some 65.
    engine::gl::FrameLoopOptions loop;
    loop.fixedStep = 1.0 / 30.0;
    loop.frames = 100 * 30;
    int frames = 0;
    platform.Run(loop, [&](int frame) {
        frames = frame;
        if (auto player = PlayerController::Instance())
            steered = std::max(steered, player->transform().position().x);
        return s.Frame(frame);
    });
    EXPECT_EQ(s.Waiting(), "nothing") << "after " << frames << " frames:\n" << s.history;
    std::vector<std::string> errors;
    for (const auto& entry : log.entries())
        if (entry.level == engine::LogLevel::Error) errors.push_back(entry.text);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
