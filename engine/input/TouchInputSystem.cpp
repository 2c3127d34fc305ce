#include "engine/input/TouchInputSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplayer.h"

namespace engine {

TouchInputSystem::TouchInputSystem(Engine& e)
    : Service(e, ServiceOrder::Touch), backend_(std::make_unique<ScriptedInput>()) {
    // Room for a hand's fingers and a frame's events, so that touching allocates nothing.
    fingers_.reserve(kReservedFingers);
    notified_.reserve(kReservedFingers);
    held_.reserve(kReservedFingers);
    events_.reserve(kReservedEvents);
    deferred_.reserve(kReservedEvents);
}

TouchInputSystem::~TouchInputSystem() = default;

void TouchInputSystem::SetBackend(std::unique_ptr<InputBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<ScriptedInput>();
}

const Finger* TouchInputSystem::FindFinger(int index) const {
    for (const Finger& f : fingers_)
        if (f.index == index) return &f;
    return nullptr;
}

void TouchInputSystem::OnInput() {
    // Fingers that came up last frame are gone; the rest start a new frame.
    std::erase_if(fingers_, [](const Finger& f) { return f.up; });
    const float dt = engine().time.unscaledDeltaTime;
    for (Finger& f : fingers_) {
        f.lastScreenPosition = f.screenPosition;
        f.down = false;
        f.age += dt;
    }

    events_.clear();
    events_.swap(deferred_);
    const size_t fresh = events_.size();
    backend_->Poll(events_);
    // A replay's touches take the place of the live ones; a recording keeps what came in.
    if (const auto* replay = engine().FindService<InputReplayer>(); replay && replay->playing()) {
        events_.resize(fresh);
        replay->TakeTouches(events_);
    }
    if (auto* recorder = engine().FindService<InputRecorder>()) {
        for (size_t i = fresh; i < events_.size(); ++i) recorder->Touch(events_[i]);
    }
    // Once an event of a finger waits for the next frame, so do its later ones: order is kept.
    held_.clear();
    for (const TouchEvent& e : events_) {
        if (std::find(held_.begin(), held_.end(), e.id) != held_.end() || !Apply(e)) {
            deferred_.push_back(e);
            if (std::find(held_.begin(), held_.end(), e.id) == held_.end()) held_.push_back(e.id);
        }
    }
    for (Finger& f : fingers_) f.screenDelta = f.screenPosition - f.lastScreenPosition;
}

bool TouchInputSystem::Apply(const TouchEvent& e) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.index == e.id; });
    Finger* f = it == fingers_.end() ? nullptr : &*it;
    switch (e.kind) {
        case TouchEvent::Kind::Down: {
            if (f != nullptr && !f->up) {  // a repeated down is a move
                f->screenPosition = e.position;
                return true;
            }
            if (f != nullptr) return false;  // its up frame comes first
            Finger n;
            n.index = e.id;
            n.screenPosition = n.lastScreenPosition = n.startScreenPosition = e.position;
            n.down = true;
            n.startedOverUI = IsOverUI(e.position);
            fingers_.push_back(n);
            return true;
        }
        case TouchEvent::Kind::Move:
            if (f != nullptr && !f->up) f->screenPosition = e.position;
            return true;
        case TouchEvent::Kind::Up:
            if (f == nullptr || f->up) return true;
            // A tap within one poll still gets its own down frame; it comes up on the next.
            if (f->down) return false;
            f->screenPosition = e.position;
            f->up = true;
            return true;
    }
    return true;
}

void TouchInputSystem::OnInputNotify() {
    if (!notifying()) return;
    // Handlers may move the input along (a test pushing events); work on this frame's copy, kept
    // between frames so that a held finger costs no allocation.
    notified_.assign(fingers_.begin(), fingers_.end());
    const std::vector<Finger>& frame = notified_;
    for (const Finger& f : frame)
        if (f.down) onFingerDown.Invoke(f);
    for (const Finger& f : frame) onFingerUpdate.Invoke(f);
    for (const Finger& f : frame)
        if (f.up) onFingerUp.Invoke(f);
}

}  // namespace engine
