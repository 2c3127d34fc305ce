#pragma once
// The one window of the drawing tests, opened before the first test and closed before exit
// (opening SDL video per test is slow). Fails the calling test when there is none.
#include "engine/render/gl/Window.h"

namespace engine::gl {

Window* SharedWindow();

}  // namespace engine::gl
