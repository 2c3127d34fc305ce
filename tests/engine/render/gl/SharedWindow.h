#pragma once
// The one window of the drawing tests, opened before the first test and closed before exit
// (opening SDL video per test is slow). Fails the calling test when there is none.
#include <string>

#include "engine/core/Math.h"
#include "engine/render/gl/Window.h"

namespace engine::gl {

Window* SharedWindow();

// A colour as "(r, g, b)", for a failing check's message.
std::string Str(const Color& c);

}  // namespace engine::gl
