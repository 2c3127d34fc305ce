#pragma once
// Sets the debug-drawing colour for a scope and puts the old one back when it ends. An all-zero
// colour keeps the old one.
#include "engine/core/Math.h"

namespace TamselTemplate::Helper {

class ColorScope {
public:
    explicit ColorScope(const engine::Color& color);
    ~ColorScope();
    ColorScope(const ColorScope&) = delete;
    ColorScope& operator=(const ColorScope&) = delete;

    engine::Color oldColor;
};

}  // namespace TamselTemplate::Helper
