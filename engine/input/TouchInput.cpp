/*
 * Forwards the static accessors to the current engine's TouchInputSystem and keeps that system's
 * count of enabled components, which decides whether it notifies.
 */
#include "engine/input/TouchInput.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/input/TouchInputSystem.h"

namespace engine {

TouchInputSystem& TouchInput::System() {
    return Engine::Current().GetService<TouchInputSystem>();
}
Event<const Finger&>& TouchInput::OnFingerDown() {
    return System().onFingerDown;
}
Event<const Finger&>& TouchInput::OnFingerUpdate() {
    return System().onFingerUpdate;
}
Event<const Finger&>& TouchInput::OnFingerUp() {
    return System().onFingerUp;
}
const std::vector<Finger>& TouchInput::Fingers() {
    return System().fingers();
}

void TouchInput::Reflect(Reflector<TouchInput>&) {}

// counted_ makes repeated calls harmless: each component adds at most one to the count, and
// OnDisable takes back only what was added.
void TouchInput::OnEnable() {
    if (counted_) return;
    counted_ = true;
    ++engine().GetService<TouchInputSystem>().activeCentrals_;
}

void TouchInput::OnDisable() {
    if (!counted_) return;
    counted_ = false;
    --engine().GetService<TouchInputSystem>().activeCentrals_;
}

}  // namespace engine

ENGINE_REFLECT(engine::TouchInput)
