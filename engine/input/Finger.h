#pragma once
// One touching finger (or the mouse button) as the input phase of a frame sees it.
// Screen positions are in pixels, origin at the lower left corner, y up.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

struct Finger {
    int index = 0;                   // the backend's id of the touch; the mouse is -1
    Vec2 screenPosition{0.0f};       // where it is this frame
    Vec2 lastScreenPosition{0.0f};   // where it was the frame before (the start on the down frame)
    Vec2 startScreenPosition{0.0f};  // where it went down
    Vec2 screenDelta{0.0f};          // screenPosition - lastScreenPosition
    bool down = false;               // went down this frame
    bool up = false;                 // came up this frame (its last frame)
    bool startedOverUI = false;      // went down over an active UI element that takes touches
    float age = 0.0f;                // unscaled seconds since it went down
};

}  // namespace engine
