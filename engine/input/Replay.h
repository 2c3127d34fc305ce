#pragma once
// A recorded run: what it started from (game version, data, seed, frame step, screen, save) and
// every input the engine took, by frame, to the run's last frame and the hash of its final state.
// Written as text, one item a line, in this order:
//   fanus-replay 1                      the format and its version
//   game "0.3.0"                        the game version that recorded it
//   data 0123456789abcdef               the hash of the data folder's content
//   seed 24301                          the random generator's seed
//   step 0.016666666666666666           seconds of every frame
//   screen 540 960                      the screen's size at the start, pixels
//   scene ""                            the scene it started in by name; "": the first one
//   store int "main_level" 2            each key of the save at the start (int, float, string)
//   input 0 touch down 0 270 480        frame, then: touch down|move|up ID X Y; key NAME
//   input 5 key W down                  down|up; pointer X Y; focus on|off; screen W H
//   end 1234 8c1f0000aaaabbbb           frames the run lasted, hash of its final state
// Strings are quoted, with \" \\ \n \r \t and \xHH for other control bytes; numbers are written
// so that they read back to the same bits.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/KeyValueStore.h"
#include "engine/input/RecordedInput.h"

namespace engine {

struct Replay {
    static constexpr std::string_view kMagic = "fanus-replay";
    static constexpr int kFormatVersion = 1;
    // Longest run a replay may describe, in frames (a year and more at 60 frames a second).
    static constexpr int64_t kMaxFrames = INT32_MAX;

    std::string gameVersion;
    uint64_t dataHash = 0;
    uint64_t seed = 0;
    double step = 1.0 / 60.0;
    int screenWidth = 0;
    int screenHeight = 0;
    std::string scene;
    std::vector<std::pair<std::string, StoreValue>> store;
    // By frame; each frame's in the order they came.
    std::vector<RecordedInput> inputs;
    int64_t frames = 0;
    uint64_t finalState = 0;

    bool operator==(const Replay&) const = default;
};

std::string WriteReplay(const Replay& replay);
// False with the problem in error ("line 3: ...") for anything that is not a whole replay of
// this format; out is then unspecified.
bool ReadReplay(std::string_view text, Replay& out, std::string& error);

}  // namespace engine
