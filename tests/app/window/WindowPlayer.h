#pragma once
// A player at a real window on a virtual X server: xdotool's pointer taps the screens' buttons and
// drags, one command a frame, so that what it does keeps pace with the frames however slowly the
// machine draws them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/SceneManager.h"
#include "engine/render/gl/Window.h"
#include "engine/ui/RectTransform.h"

namespace windowtest {

// One thing the player does: once ready() holds, act(), then wait for done(); acted again every
// 120 frames that the screen has not answered while ready() still holds (a tap lost behind a
// closing curtain, say).
struct Move {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
    std::function<bool()> done;
};

class WindowPlayer {
public:
    WindowPlayer(engine::Engine& e, engine::gl::Window& window) : e_(e), window_(window) {}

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

}  // namespace windowtest
