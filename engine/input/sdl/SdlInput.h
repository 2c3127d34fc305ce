#pragma once
// Touch events from SDL: the left mouse button is finger 0 (down, drag, up; the lowest free index
// should a touch-screen finger hold 0) and touch-screen fingers take the lowest free indices;
// positions are drawable pixels with y up. Escape toggles the pause (time scale 0, remembered scale
// restored) and F12 asks for a screenshot. The frame loop hands every SDL event to Handle; the
// touch-input system polls the queued touches.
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

    bool paused() const { return paused_; }
    // False between the window losing and regaining the keyboard focus.
    bool focused() const { return focused_; }
    void SetPaused(bool paused);
    // True once per F12 press.
    bool TakeScreenshotRequest();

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
    bool paused_ = false;
    bool focused_ = true;
    float scaleBeforePause_ = 1.0f;
    bool screenshot_ = false;
};

}  // namespace engine
