/*
 * Gives recorded inputs back by frame number. Play takes the present pointer, focus and screen
 * size as starting values, and each OnInput then consumes the entries now due, passing on keys and
 * state itself. Touches stay in the range it leaves behind, so TakeTouches must follow OnInput in
 * the same frame.
 */
#include "engine/input/InputReplayer.h"

#include "engine/core/Engine.h"
#include "engine/input/KeyInput.h"

namespace engine {

void InputReplayer::Play(std::vector<RecordedInput> inputs) {
    inputs_ = std::move(inputs);
    next_ = frameBegin_ = 0;
    frame_ = 0;
    playing_ = true;
    pointer_ = engine().GetService<KeyInput>().mousePosition();
    focused_ = engine().application.focused;
    width_ = engine().application.screenWidth;
    height_ = engine().application.screenHeight;
}

void InputReplayer::OnInput() {
    if (!playing_) return;
    KeyInput& keys = engine().GetService<KeyInput>();
    // Must come before the recorded keys are pressed, since both wait in the same queue.
    keys.DropPending();
    frameBegin_ = next_;
    // Relies on inputs sorted by frame: with entries at frames 0, 0 and 2, the first call takes
    // two, the second none and the third one.
    for (; next_ < inputs_.size() && inputs_[next_].frame <= frame_; ++next_) {
        const RecordedInput::Input& in = inputs_[next_].input;
        if (const auto* k = std::get_if<KeyChange>(&in)) {
            if (k->pressed) {
                keys.Press(k->key);
            } else {
                keys.Release(k->key);
            }
        } else if (const auto* p = std::get_if<PointerMove>(&in)) {
            pointer_ = p->position;
        } else if (const auto* f = std::get_if<FocusChange>(&in)) {
            focused_ = f->focused;
        } else if (const auto* s = std::get_if<ScreenChange>(&in)) {
            width_ = s->width;
            height_ = s->height;
        }
    }
    // Set every frame: the live platform may have moved them since.
    keys.SetMousePosition(pointer_);
    engine().application.focused = focused_;
    engine().application.screenWidth = width_;
    engine().application.screenHeight = height_;
    ++frame_;
}

void InputReplayer::TakeTouches(std::vector<TouchEvent>& events) const {
    for (size_t i = frameBegin_; i < next_; ++i)
        if (const auto* t = std::get_if<TouchEvent>(&inputs_[i].input)) events.push_back(*t);
}

}  // namespace engine
