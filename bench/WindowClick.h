#pragma once
// Input for the window benchmarks as fanus play gets it: a left click pushed into SDL's event
// queue at a screen point (y up, as the engine's screen points are), turned into a finger by the
// SDL input backend on the frames that pass it on.
#include <SDL.h>

#include "engine/core/Math.h"
#include "engine/render/gl/Window.h"

namespace bench {

// Pushes the button's down and up, running frame() after each so that each is seen in a frame
// of its own.
template <class Frame>
void ClickAt(engine::gl::Window& window, engine::Vec2 p, Frame&& frame) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.windowID = SDL_GetWindowID(window.sdlWindow());
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = static_cast<int>(p.x);
        ev.button.y = window.height() - 1 - static_cast<int>(p.y);
        SDL_PushEvent(&ev);
        frame();
    }
}

}  // namespace bench
