/*
 * Drives the engine from an SDL window, one frame at a time. Polled events change the application
 * state and then reach the input object, so a step sees what arrived before it. The application's
 * flags are the meeting point: events set quit and focus there, and the loop reads back quit, full
 * screen and the target frame rate.
 */
#include "engine/render/gl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/input/sdl/SdlInput.h"
#include "engine/render/gl/Window.h"

namespace engine::gl {

SdlPlatform::SdlPlatform(Engine& e, Window& window) : engine_(e), window_(window) {
    // The raw pointer is taken before the move, because the touch service owns the input from then
    // on; input_ is usable only while that service keeps this backend.
    auto input = std::make_unique<SdlInput>(e, window.sdlWindow());
    input_ = input.get();
    e.GetService<TouchInputSystem>().SetBackend(std::move(input));
    e.application.fullScreen = window.fullScreen();
}

void SdlPlatform::Handle(const SDL_Event& ev) {
    if (ev.type == SDL_QUIT) engine_.application.quitRequested = true;
    if (ev.type == SDL_WINDOWEVENT) {
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.application.focused = true;
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.application.focused = false;
    }
    input_->Handle(ev);
}

void SdlPlatform::PumpEvents() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) Handle(ev);
}

bool SdlPlatform::Run(const FrameLoopOptions& o, const std::function<bool(int)>& beforePresent) {
    using Clock = std::chrono::steady_clock;
    const bool openEnded = o.frames <= 0;
    const bool realSteps = openEnded && !o.fixedSteps;
    const bool paced = openEnded || o.paced;
    // Real time drives the frames of an open-ended run; a counted run keeps the fixed step.
    if (realSteps) engine_.SetClock(std::make_unique<SteadyClock>());
    auto last = Clock::now();
    for (int frame = 1;; ++frame) {
        PumpEvents();
        if (engine_.application.quitRequested) return true;
        const auto now = Clock::now();
        double dt = realSteps ? std::chrono::duration<double>(now - last).count() : o.fixedStep;
        last = now;
        // With the default maxStep a two-second stall gives dt = 2.0 but a step of 0.1; fixed
        // steps pass uncut.
        engine_.Step(realSteps ? std::min(dt, o.maxStep) : dt);
        if (engine_.application.fullScreen != window_.fullScreen())
            window_.SetFullScreen(engine_.application.fullScreen);
        if (beforePresent && !beforePresent(frame)) return false;
        window_.Present();
        if (!openEnded && frame >= o.frames) return true;
        if (!paced) continue;

        // Pace to the target frame rate (to the step of fixed steps); a blocking swap (vsync)
        // usually does it already.
        const int fps = engine_.application.targetFrameRate > 0
                            ? engine_.application.targetFrameRate
                            : o.defaultFrameRate;
        const double period = realSteps ? 1.0 / fps : o.fixedStep;
        const auto due = now + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(period));
        // Counted from the frame's start, so its work is deducted: at 60 fps, 5 ms of work leaves
        // about 11.67 ms, which the cast cuts to an 11 ms delay. A late frame gives a negative
        // value and no delay.
        const auto left = std::chrono::duration<double, std::milli>(due - Clock::now());
        if (left.count() > 1.0) SDL_Delay(static_cast<Uint32>(left.count()));
    }
}

}  // namespace engine::gl
