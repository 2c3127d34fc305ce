#pragma once
// Where touch and mouse events come from. The touch-input system polls its backend once per frame
// in the input phase; a backend hands over every event that arrived since the last poll, in order.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TouchEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int id = 0;           // stable from Down to Up; the mouse is 0 unless a touch holds it
    Vec2 position{0.0f};  // screen pixels, origin lower left, y up
    bool operator==(const TouchEvent&) const = default;
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Appends the events since the previous call. Called on the engine's thread only.
    virtual void Poll(std::vector<TouchEvent>& out) = 0;
};

// Events pushed by code: tests and the autoplay bot. Pushed events are delivered at the next poll.
class ScriptedInput : public InputBackend {
public:
    void Down(int id, Vec2 position) { Push({TouchEvent::Kind::Down, id, position}); }
    void Move(int id, Vec2 position) { Push({TouchEvent::Kind::Move, id, position}); }
    void Up(int id, Vec2 position) { Push({TouchEvent::Kind::Up, id, position}); }
    void Push(const TouchEvent& e) { pending_.push_back(e); }
    bool empty() const { return pending_.empty(); }

    void Poll(std::vector<TouchEvent>& out) override {
        out.insert(out.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }

private:
    std::vector<TouchEvent> pending_;
};

}  // namespace engine
