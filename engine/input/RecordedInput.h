#pragma once
// One input as it reached the engine, with the frame it came in: a touch event as the touch
// system polled it, a key press or release, a move of the pointer, the window's focus or the
// screen's size. What a recording keeps and a replay gives back.
#include <cstdint>
#include <variant>

#include "engine/core/Math.h"
#include "engine/input/InputBackend.h"
#include "engine/input/KeyInput.h"

namespace engine {

struct KeyChange {
    KeyCode key = KeyCode::None;
    bool pressed = false;
    bool operator==(const KeyChange&) const = default;
};

struct PointerMove {
    Vec2 position{0.0f};
    bool operator==(const PointerMove&) const = default;
};

struct FocusChange {
    bool focused = true;
    bool operator==(const FocusChange&) const = default;
};

struct ScreenChange {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenChange&) const = default;
};

struct RecordedInput {
    using Input = std::variant<TouchEvent, KeyChange, PointerMove, FocusChange, ScreenChange>;
    // Counted from 0, the first frame of the recording.
    int64_t frame = 0;
    Input input;
    bool operator==(const RecordedInput&) const = default;
};

}  // namespace engine
