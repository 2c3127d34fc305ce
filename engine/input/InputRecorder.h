#pragma once
// Records every input the engine takes, from the frame after it is made, as it reaches the engine:
// the touch events the touch system polls from its backend (a player's fingers or a bot's
// scripted drags alike), the key presses and releases, and the pointer and the window's focus
// (first on the first frame) and the screen's size whenever they change. A replay of what it keeps
// needs no backend and no bot. Made by Engine::GetService<InputRecorder>() and owned by the engine.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Service.h"
#include "engine/input/RecordedInput.h"

namespace engine {

class InputRecorder final : public Service {
public:
    // The screen's size as it is now is where the recording starts from.
    explicit InputRecorder(Engine& e);

    // A key kept from the game and from the recording while it runs: a developer tool that would
    // change the game's time or objects outside what a replay can give back.
    void KeepOut(KeyCode key);

    const std::vector<RecordedInput>& inputs() const { return inputs_; }
    // Frames recorded so far: one for every input phase since the recorder was made.
    int64_t frames() const { return frames_; }

    void OnInput() override;

    // The touch system hands over each event it polled from its backend.
    void Touch(const TouchEvent& event);
    // The key states hand over each change; false when the key is kept out.
    bool Key(KeyCode key, bool pressed);

private:
    void Add(RecordedInput::Input input);

    std::vector<RecordedInput> inputs_;
    std::vector<KeyCode> keptOut_;
    int64_t frames_ = 0;
    std::optional<Vec2> pointer_;
    std::optional<bool> focused_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
