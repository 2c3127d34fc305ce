/*
 * Translates SDL events into the engine's input. Handle takes one event at a time: fingers and the
 * left mouse button become TouchEvents that wait in pending_ until Poll hands them over, while
 * keys and the pointer's position go to KeyInput at once. The mouse acts as one more finger, so
 * FreeIndex serves both from one range of indices.
 */
#include "engine/input/sdl/SdlInput.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/input/KeyInput.h"

namespace engine {

namespace {

// Letters, digits and function keys are mapped by offset, so KeyCode must keep each of these runs
// consecutive and in SDL's order: SDLK_c is 2 past SDLK_a and gives A + 2. A key without a match
// gives None, which Handle ignores.
KeyCode ToKeyCode(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

}  // namespace

SdlInput::SdlInput(Engine& e, SDL_Window* window) : engine_(e), window_(window) {}

// Scales window units to drawable pixels, which differ on high-density screens, and turns y to run
// upwards. With a 540x960 window drawn at 1080x1920, (100, 0) becomes (200, 1919).
Vec2 SdlInput::ToPixels(float windowX, float windowY) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
    }
    // A window size of zero would divide by zero, so the scale falls back to 1.
    const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    return {windowX * sx, static_cast<float>(dh) - 1.0f - windowY * sy};
}

// Remembers the position as well, because the up made on a loss of focus has no coordinates of its
// own.
bool SdlInput::Mouse(TouchEvent::Kind kind, int x, int y) {
    lastMouse_ = ToPixels(static_cast<float>(x), static_cast<float>(y));
    pending_.push_back({kind, mouseIndex_, lastMouse_});
    return true;
}

// Returns the lowest index that neither the held mouse nor a touch is using: with the mouse on 0
// and a touch on 1 it gives 2.
int SdlInput::FreeIndex() const {
    for (int i = 0;; ++i) {
        bool used = mouseDown_ && i == mouseIndex_;
        for (const auto& [id, index] : touches_) used = used || index == i;
        if (!used) return i;
    }
}

bool SdlInput::Handle(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report touches as mouse events under this id; they are skipped because
            // the finger events already cover them.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                mouseDown_)
                return false;
            // Finger 0 unless a touch-screen finger already holds it.
            mouseIndex_ = FreeIndex();
            // Set after FreeIndex, which would otherwise count the index of the previous press as
            // taken.
            mouseDown_ = true;
            return Mouse(TouchEvent::Kind::Down, ev.button.x, ev.button.y);
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
            // The pointer is followed with or without a button, for the developer tools.
            engine_.GetService<KeyInput>().SetMousePosition(
                ToPixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
            if (!mouseDown_) return false;
            return Mouse(TouchEvent::Kind::Move, ev.motion.x, ev.motion.y);
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                return false;
            mouseDown_ = false;
            return Mouse(TouchEvent::Kind::Up, ev.button.x, ev.button.y);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions come normalised to the window.
            int ww = 1, wh = 1;
            if (window_ != nullptr) SDL_GetWindowSize(window_, &ww, &wh);
            const Vec2 p = ToPixels(ev.tfinger.x * static_cast<float>(ww),
                                    ev.tfinger.y * static_cast<float>(wh));
            const int64_t id = ev.tfinger.fingerId;
            auto it = touches_.find(id);
            if (ev.type == SDL_FINGERDOWN) {
                // A second down for a finger already tracked is dropped, so it keeps its index
                // until it lifts.
                if (it != touches_.end()) return false;
                const int index = FreeIndex();
                touches_[id] = index;
                pending_.push_back({TouchEvent::Kind::Down, index, p});
            } else if (it == touches_.end()) {
                return false;
            } else if (ev.type == SDL_FINGERMOTION) {
                pending_.push_back({TouchEvent::Kind::Move, it->second, p});
            } else {
                pending_.push_back({TouchEvent::Kind::Up, it->second, p});
                // The index is free again at once. If a new finger takes it before the next Poll,
                // TouchInputSystem holds that down back until the old finger's up frame has
                // passed.
                touches_.erase(it);
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            // A button released outside a window that lost the focus never reports its up: the
            // finger lifts where the mouse was last seen, so no touch is left hanging.
            if (ev.window.event != SDL_WINDOWEVENT_FOCUS_LOST || !mouseDown_) return false;
            // With this cleared, an up event that does arrive later is ignored and the finger does
            // not lift twice.
            mouseDown_ = false;
            pending_.push_back({TouchEvent::Kind::Up, mouseIndex_, lastMouse_});
            return true;
        case SDL_KEYUP:
            if (const KeyCode key = ToKeyCode(ev.key.keysym.sym); key != KeyCode::None) {
                engine_.GetService<KeyInput>().Release(key);
                return true;
            }
            return false;
        case SDL_KEYDOWN:
            // The system repeats the down event while a key is held; only the first one counts as
            // a press.
            if (ev.key.repeat != 0) return false;
            if (const KeyCode key = ToKeyCode(ev.key.keysym.sym); key != KeyCode::None) {
                engine_.GetService<KeyInput>().Press(key);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Appends without clearing out, because TouchInputSystem has already put the events held over from
// the last frame in it. Emptying pending_ makes sure each event is delivered once.
void SdlInput::Poll(std::vector<TouchEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

}  // namespace engine
