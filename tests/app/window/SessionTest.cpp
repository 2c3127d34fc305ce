// A whole session in a real window on a virtual X server, played with xdotool's pointer as a
// player's mouse on the screens' own buttons: three levels started, steered, converted and left for
// the next, the sound button pressed off and on, the idle area visited and left for the runner
// again. No line of the log may be an error. The window is a small phone's, 360x640, and its
// frames are 1/30 s each (a phone at 30 frames a second), drawn as fast as the machine can: some
// 2,000 of them, where the drawing costs the time.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/SceneManager.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/SdlPlatform.h"
#include "engine/render/gl/Window.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerController.h"
#include "template/controllers/GameController.h"
#include "tests/app/TempSave.h"

namespace {

using TamselTemplate::Controllers::GameController;

// One thing the player does: once ready() holds, act(), then wait for done(); acted again every
// two seconds that the screen has not answered while ready() still holds (a tap lost behind a
// closing curtain, say).
struct Move {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
    std::function<bool()> done;
};

class Session {
public:
    Session(engine::Engine& e, engine::gl::Window& window) : e_(e), window_(window) {}

    engine::SceneObject* Shown(const std::string& name) const {
        engine::SceneObject* o = e_.Find(name);
        return o != nullptr && o->ActiveInHierarchy() ? o : nullptr;
    }
    std::string Scene() const { return e_.GetService<engine::SceneManager>().activeScene().name; }

    // The pointer over a point of the window (origin bottom left, as the engine counts), then a
    // click; queued behind a drag that is still going on.
    void Click(engine::Vec2 at) {
        queue_.push_back(MoveTo(at));
        queue_.push_back("click 1");
    }
    void ClickOn(const std::string& name) {
        engine::SceneObject* o = Shown(name);
        if (o == nullptr) return;
        const engine::Rect r = o->GetComponent<engine::RectTransform>()->ScreenRect();
        Click({r.x + r.width / 2, r.y + r.height / 2});
    }
    // The button held down at from, moved dx pixels each frame for frames frames, and let go.
    void Drag(engine::Vec2 from, int dx, int frames) {
        queue_.push_back(MoveTo(from));
        queue_.push_back("mousedown 1");
        for (int i = 0; i < frames; ++i)
            queue_.push_back(fmt::format("mousemove_relative -- {} 0", dx));
        queue_.push_back("mouseup 1");
    }

    // One frame of the player: one queued pointer command, or the next move made or awaited.
    // False once every move is done.
    bool Frame(int frame) {
        if (!queue_.empty()) {
            const std::string command = "xdotool " + queue_.front() + " > /dev/null 2>&1";
            queue_.erase(queue_.begin());
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            return true;
        }
        while (next_ < moves.size() && acted_ && moves[next_].done()) {
            history += fmt::format("{} at frame {}\n", moves[next_].what, frame);
            ++next_;
            acted_ = false;
        }
        if (next_ == moves.size()) return false;
        Move& m = moves[next_];
        if ((!acted_ || frame - actedAt_ >= 120) && m.ready()) {
            m.act();
            acted_ = true;
            actedAt_ = frame;
        }
        return true;
    }
    std::string Waiting() const { return next_ < moves.size() ? moves[next_].what : "nothing"; }

    std::vector<Move> moves;
    // What was done, at which frame.
    std::string history;

private:
    std::string MoveTo(engine::Vec2 at) const {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window_.sdlWindow(), &wx, &wy);
        return fmt::format("mousemove {} {}", wx + static_cast<int>(std::lround(at.x)),
                           wy + window_.height() - 1 - static_cast<int>(std::lround(at.y)));
    }

    engine::Engine& e_;
    engine::gl::Window& window_;
    std::vector<std::string> queue_;
    size_t next_ = 0;
    bool acted_ = false;
    int actedAt_ = 0;
};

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

    Session s(e, *window);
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
