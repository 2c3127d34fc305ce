#pragma once
// A parameterless completion callback; may be empty.
#include <functional>

namespace TamselTemplate::Helper {

using TamselCallback = std::function<void()>;

}  // namespace TamselTemplate::Helper
