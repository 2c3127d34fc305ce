#include "engine/input/InputRecorder.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

InputRecorder::InputRecorder(Engine& e)
    : Service(e, ServiceOrder::Record),
      width_(e.application.screenWidth),
      height_(e.application.screenHeight) {}

void InputRecorder::KeepOut(KeyCode key) {
    if (std::find(keptOut_.begin(), keptOut_.end(), key) == keptOut_.end()) keptOut_.push_back(key);
}

void InputRecorder::Add(RecordedInput::Input input) {
    // Made in the middle of a frame's input phase: the recording starts with the next frame.
    if (frames_ == 0) return;
    inputs_.push_back({frames_ - 1, input});
}

void InputRecorder::OnInput() {
    ++frames_;
    // What the platform set since the last frame, as this frame's input phase finds it.
    const Vec2 pointer = engine().GetService<KeyInput>().mousePosition();
    if (!pointer_ || *pointer_ != pointer) {
        pointer_ = pointer;
        Add(PointerMove{pointer});
    }
    const ApplicationState& app = engine().application;
    if (!focused_ || *focused_ != app.focused) {
        focused_ = app.focused;
        Add(FocusChange{app.focused});
    }
    if (app.screenWidth != width_ || app.screenHeight != height_) {
        width_ = app.screenWidth;
        height_ = app.screenHeight;
        Add(ScreenChange{width_, height_});
    }
}

void InputRecorder::Touch(const TouchEvent& event) {
    Add(event);
}

bool InputRecorder::Key(KeyCode key, bool pressed) {
    if (std::find(keptOut_.begin(), keptOut_.end(), key) != keptOut_.end()) return false;
    Add(KeyChange{key, pressed});
    return true;
}

}  // namespace engine
