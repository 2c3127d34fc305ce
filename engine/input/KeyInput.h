#pragma once
// Keyboard keys and the mouse pointer, for developer tools (capture, debug aids). Backends report
// presses, releases and pointer moves as they arrive; the input phase turns them into this frame's
// held, went-down and went-up states. The static Input accessors reach the current engine's
// KeyInput.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Service.h"
#include "engine/data/EnumReflector.h"

namespace engine {

enum class KeyCode {
    None,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};
ENGINE_ENUM(KeyCode, None, Space, Return, Escape, Tab, Backspace, LeftShift, RightShift,
            LeftControl, RightControl, LeftAlt, RightAlt, UpArrow, DownArrow, LeftArrow, RightArrow,
            A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, Alpha0,
            Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, F1, F2, F3, F4,
            F5, F6, F7, F8, F9, F10, F11, F12)

class KeyInput final : public Service {
public:
    static constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::F12) + 1;

    explicit KeyInput(Engine& e) : Service(e, ServiceOrder::Keys) {}

    // Backends and tests: seen from the next input phase on.
    void Press(KeyCode key) { events_.push_back({key, true}); }
    void Release(KeyCode key) { events_.push_back({key, false}); }
    // Screen pixels, origin lower left, y up; seen at once.
    void SetMousePosition(Vec2 p) { mouse_ = p; }
    // Forgets the presses and releases not seen yet (a replay drops the live ones).
    void DropPending() { events_.clear(); }

    bool GetKey(KeyCode key) const { return State(key).held; }
    bool GetKeyDown(KeyCode key) const { return State(key).down; }
    bool GetKeyUp(KeyCode key) const { return State(key).up; }
    Vec2 mousePosition() const { return mouse_; }

    void OnInput() override;

private:
    struct Key {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct Change {
        KeyCode key;
        bool pressed;
    };
    const Key& State(KeyCode key) const;

    std::array<Key, kKeyCount> keys_{};
    std::vector<Change> events_;
    Vec2 mouse_{0.0f};
};

class Input {
public:
    // Held this frame.
    static bool GetKey(KeyCode key);
    // Went down (up) this frame.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static Vec2 mousePosition();
};

}  // namespace engine
