#pragma once
// Replays of the fanus program: `--record FILE` (play and sim) keeps a run's seed, frame step,
// screen, scene, save and every input it took (engine/input/Replay.h) and `--replay FILE` plays
// one back, headless (sim) or in the window (play), from an in-memory copy of the recorded save,
// so the replay never touches a save file. A replay is refused when it was made by another game
// version or with other data, and a replay whose final state differs from the recorded one has
// drifted and says so.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/input/Replay.h"

namespace engine {
class Engine;
}

namespace fanus::app {

// A hash of every regular file of the data folder (its path and bytes): two folders hash alike
// only when they hold the same files.
uint64_t DataFolderHash(const std::string& dir);

// A hash of the state a run ends in: the frame, game time, random generator, the save, the
// game controller's level and wallet, and every object with its activity and world position.
uint64_t GameStateHash(engine::Engine& e);

// Reads a replay file; false with the message ("cannot replay FILE: ...") when it cannot be read,
// is not a whole replay, or was made by another game version or with data other than dataDir's.
bool LoadReplay(const std::string& path, const std::string& dataDir, engine::Replay& out,
                std::string& error);

// A recording of the run in e, from the next frame on. Start notes what the run starts from; it
// must be called before the first scene is built (the save as the scene finds it) and starts the
// input recorder. Finish adds the inputs, the frames and the final state and writes the file.
class Recording {
public:
    Recording(std::string path, std::string dataDir, uint64_t seed, double step, std::string scene);
    // The developer keys that capture and save frames (F11, F12) are kept out while recording: a
    // capture changes game time, and neither is play.
    void Start(engine::Engine& e);
    bool started() const { return started_; }
    // False with the message ("cannot write the replay FILE: ...") when the file cannot be
    // written; an existing file is replaced only by a whole new one.
    bool Finish(engine::Engine& e, std::string& error);

private:
    std::string path_;
    std::string dataDir_;
    engine::Replay replay_;
    bool started_ = false;
};

// Before the game boots (BootOptions::keepStore): the replay's screen, an in-memory copy of its
// save as the engine's store, and its inputs from the next frame on. The seed is the caller's to
// give to the engine.
void StartReplay(engine::Engine& e, const engine::Replay& replay);
// Empty when the run ended where the recording did; else the drift.
std::string CheckReplayEnd(engine::Engine& e, const engine::Replay& replay);

}  // namespace fanus::app
