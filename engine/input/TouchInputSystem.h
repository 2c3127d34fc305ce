#pragma once
// Turns the backend's touch and mouse events into finger records (input phase) and raises the
// finger notifications (input-notification phase) while an enabled TouchInput component is on an
// active object. Made by Engine::GetService<TouchInputSystem>() and owned by the engine.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Service.h"
#include "engine/input/Finger.h"
#include "engine/input/InputBackend.h"

namespace engine {

class TouchInputSystem : public Service {
public:
    explicit TouchInputSystem(Engine& e);
    ~TouchInputSystem() override;

    // The system owns the backend; it is polled from the next frame on. The default is scripted.
    void SetBackend(std::unique_ptr<InputBackend> backend);
    InputBackend& backend() const { return *backend_; }
    // The default backend, or null when another one was set.
    ScriptedInput* scripted() const { return dynamic_cast<ScriptedInput*>(backend_.get()); }

    // Asked once when a finger goes down: is the point over a UI element that takes touches?
    // The UI system installs it; without one nothing is over the UI.
    void SetOverUITest(std::function<bool(Vec2)> test) { overUI_ = std::move(test); }
    bool IsOverUI(Vec2 screenPoint) const { return overUI_ && overUI_(screenPoint); }

    // The fingers of this frame in the order they went down, those that came up included.
    const std::vector<Finger>& fingers() const { return fingers_; }
    // Null when no finger of that index is tracked this frame.
    const Finger* FindFinger(int index) const;

    // True while at least one enabled TouchInput is on an active object.
    bool notifying() const { return activeCentrals_ > 0; }

    // Down: each finger on its down frame. Update: every tracked finger every frame, its down and
    // up frames included. Up: each finger on its up frame. Raised in that order.
    Event<const Finger&> onFingerDown;
    Event<const Finger&> onFingerUpdate;
    Event<const Finger&> onFingerUp;

    void OnInput() override;
    void OnInputNotify() override;

private:
    friend class TouchInput;
    // False when the event must wait for the next frame.
    bool Apply(const TouchEvent& e);

    std::unique_ptr<InputBackend> backend_;
    std::function<bool(Vec2)> overUI_;
    std::vector<Finger> fingers_;
    std::vector<Finger> notified_;  // OnInputNotify's copy of fingers_
    std::vector<TouchEvent> events_;
    std::vector<TouchEvent> deferred_;  // events held for the next frame
    std::vector<int> held_;             // fingers whose events wait, while applying a frame's
    static constexpr size_t kReservedFingers = 10;
    static constexpr size_t kReservedEvents = 64;
    int activeCentrals_ = 0;
};

}  // namespace engine
