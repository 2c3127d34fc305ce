#pragma once
// Data files name the transform spaces as the enum does ("World", "Self").
#include "engine/core/Transform.h"
#include "engine/data/EnumReflector.h"

namespace engine {

ENGINE_ENUM(Space, World, Self)

}  // namespace engine
