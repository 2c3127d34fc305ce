#pragma once
// Input events from SDL. Touches: the left mouse button is finger 0 (down, drag, up; the lowest
// free index should a touch-screen finger hold 0) and touch-screen fingers take the lowest free
// indices; positions are drawable pixels with y up; the touch-input system polls the queued
// touches. Keys and the mouse pointer go to the key input. The platform (gl/SdlPlatform.h) hands
// every SDL event to Handle; what a key does is the game's business.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/input/InputBackend.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class Engine;

class SdlInput final : public InputBackend {
public:
    // Coordinates are scaled from window points to the window's drawable pixels.
    SdlInput(Engine& e, SDL_Window* window);

    // True when the event was an input event it took.
    bool Handle(const SDL_Event& event);
    void Poll(std::vector<TouchEvent>& out) override;

private:
    Vec2 ToPixels(float windowX, float windowY) const;
    int FreeIndex() const;
    bool Mouse(TouchEvent::Kind kind, int x, int y);

    Engine& engine_;
    SDL_Window* window_;
    std::vector<TouchEvent> pending_;
    bool mouseDown_ = false;
    int mouseIndex_ = 0;
    Vec2 lastMouse_{0.0f};
    std::map<int64_t, int> touches_;  // SDL finger id -> finger index
};

}  // namespace engine
