#pragma once
// Plays recorded inputs back in place of the live ones, frame for frame from the frame after
// Play: each frame's touch events reach the touch system as if its backend had given them, its
// key changes reach the key states, and the pointer, the window's focus and the screen's size
// are set as they were.
// While it plays, what the live backends deliver is dropped, so a replay in a window cannot be
// steered off its course. Made by Engine::GetService<InputReplayer>() and owned by the engine.
#include <cstdint>
#include <vector>

#include "engine/core/Service.h"
#include "engine/input/RecordedInput.h"

namespace engine {

class InputReplayer final : public Service {
public:
    explicit InputReplayer(Engine& e) : Service(e, ServiceOrder::Replay) {}

    // Plays inputs (by frame, as InputRecorder keeps them) from the next frame on.
    void Play(std::vector<RecordedInput> inputs);
    // True from Play on; the replay goes on supplying nothing once its inputs are spent.
    bool playing() const { return playing_; }
    // Frames played so far.
    int64_t frame() const { return frame_; }
    // True when every input has been given back.
    bool spent() const { return next_ >= inputs_.size(); }

    void OnInput() override;

    // The touch system swaps the touch events it polled for this frame's recorded ones.
    void TakeTouches(std::vector<TouchEvent>& events) const;

private:
    std::vector<RecordedInput> inputs_;
    size_t next_ = 0;
    // This frame's inputs: [frameBegin_, next_).
    size_t frameBegin_ = 0;
    int64_t frame_ = 0;
    bool playing_ = false;
    Vec2 pointer_{0.0f};
    bool focused_ = true;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
