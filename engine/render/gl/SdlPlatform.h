#pragma once
// The SDL side of a run in a window. Each frame it hands the window's events to the engine:
// touches, the mouse and the keys to the SDL input (which it installs as the touch backend), the
// window's keyboard focus to the application state, a close request to Application::Quit; then
// it steps the engine, makes the window follow the application's full-screen flag and shows the
// frame. What the keys mean is the game's business.
#include <functional>

union SDL_Event;

namespace engine {
class Engine;
class SdlInput;
}  // namespace engine

namespace engine::gl {

class Window;

struct FrameLoopOptions {
    // 0 runs until a quit is asked; N runs N frames of fixedStep seconds each (a capture run).
    int frames = 0;
    double fixedStep = 1.0 / 60.0;
    // Longest step taken from real time: a stall (a dragged window, a breakpoint) must not throw
    // the game a second's worth of motion in one frame.
    double maxStep = 0.1;
    // The pace of an open-ended run when the application sets no target frame rate.
    int defaultFrameRate = 60;
    // An open-ended run of fixedStep frames with the engine's clock left as it is, paced to the
    // step: a recorded run, whose frames must be alike on every replay.
    bool fixedSteps = false;
    // A counted run paced to its step as well (a replay watched in the window).
    bool paced = false;
};

class SdlPlatform {
public:
    // The window must outlive the platform; e owns the installed input.
    SdlPlatform(Engine& e, Window& window);
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    SdlInput& input() const { return *input_; }

    // Hands every event SDL holds over (Run does it before each frame).
    void PumpEvents();
    // Frames until a quit is asked or o.frames have run. An open-ended run takes the engine's
    // clock and its steps from real time and paces itself to the target frame rate (with
    // o.fixedSteps it keeps the fixed step and paces itself to that). After each
    // step, before the frame is shown, beforePresent(frame) runs (frames count from 1); when it
    // returns false the run ends and Run returns false.
    bool Run(const FrameLoopOptions& o, const std::function<bool(int frame)>& beforePresent = {});

private:
    void Handle(const SDL_Event& event);

    Engine& engine_;
    Window& window_;
    SdlInput* input_;
};

}  // namespace engine::gl
