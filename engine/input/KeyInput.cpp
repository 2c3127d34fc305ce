/*
 * Turns queued key changes into held, down and up states once per input phase, and serves the
 * static Input calls from the current engine. Changes are applied in order of arrival, after the
 * recorder, if there is one, has accepted them.
 */
#include "engine/input/KeyInput.h"

#include "engine/core/Engine.h"
#include "engine/input/InputRecorder.h"

namespace engine {

const KeyInput::Key& KeyInput::State(KeyCode key) const {
    static const Key kNone{};
    const auto i = static_cast<size_t>(key);
    return i < kKeyCount ? keys_[i] : kNone;
}

void KeyInput::OnInput() {
    for (Key& k : keys_) k.down = k.up = false;
    InputRecorder* recorder = engine().FindService<InputRecorder>();
    for (const Change& c : events_) {
        const auto i = static_cast<size_t>(c.key);
        if (i >= kKeyCount) continue;
        if (recorder != nullptr && !recorder->Key(c.key, c.pressed)) continue;
        Key& k = keys_[i];
        // Only a real change sets a flag: pressing a held key again does nothing, while a press
        // and release within one frame set both down and up.
        if (c.pressed && !k.held) k.down = true;
        if (!c.pressed && k.held) k.up = true;
        k.held = c.pressed;
    }
    events_.clear();
}

namespace {
KeyInput& Keys() {
    return Engine::Current().GetService<KeyInput>();
}
}  // namespace

bool Input::GetKey(KeyCode key) {
    return Keys().GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return Keys().GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return Keys().GetKeyUp(key);
}
Vec2 Input::mousePosition() {
    return Keys().mousePosition();
}

}  // namespace engine
