// A replay file from the fuzzer. Reading must not crash; a refused file names its line and reason,
// and an accepted one writes out to text that reads back to the same replay and the same text.
// Its inputs are then played into an engine with a touch listener, as fanus sim --replay plays
// them, for a bounded number of frames.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/input/InputReplayer.h"
#include "engine/input/Replay.h"
#include "engine/input/TouchInput.h"

using fuzzcheck::Check;

namespace {

constexpr int64_t kMaxFrames = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Replay replay;
    std::string error;
    if (!engine::ReadReplay(text, replay, error)) {
        Check(!error.empty());
        return 0;
    }
    Check(error.empty());
    const std::string written = engine::WriteReplay(replay);
    engine::Replay again;
    Check(engine::ReadReplay(written, again, error));
    // Text, not the records: a saved float may be a NaN, which equals nothing.
    Check(engine::WriteReplay(again) == written);
    Check(again.inputs.size() == replay.inputs.size() && again.frames == replay.frames);

    engine::Engine e({.consoleLog = false});
    e.application.screenWidth = replay.screenWidth;
    e.application.screenHeight = replay.screenHeight;
    e.CreateObject("Touch").AddComponent<engine::TouchInput>();
    auto& replayer = e.GetService<engine::InputReplayer>();
    replayer.Play(replay.inputs);
    const int64_t frames = std::min(replay.frames, kMaxFrames);
    for (int64_t f = 0; f < frames; ++f) e.Step(replay.step);
    Check(replayer.frame() == frames);
    if (frames == replay.frames) Check(replayer.spent());
    return 0;
}
