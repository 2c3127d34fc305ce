#pragma once
// How a looping tween starts each loop after the first.
#include <cstdint>

#include "engine/data/EnumReflector.h"

namespace engine {

enum class LoopType : uint8_t {
    Restart,      // from the start value again
    Yoyo,         // back and forth: every second loop runs from the end to the start
    Incremental,  // each loop starts where the last one ended
};

ENGINE_ENUM(LoopType, Restart, Yoyo, Incremental)

}  // namespace engine
