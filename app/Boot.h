#pragma once
// Start-up shared by the commands that run the game: the data folder, the physics settings, the
// save store and the first scene of the build list.
#include <string>

namespace engine {
class Engine;
}

namespace fanus::app {

struct BootOptions {
    std::string dataDir;
    // The save file; empty for save.db in the user data folder.
    std::string savePath;
    // The scene to start with, by name ("idle"); empty for build index 0 (the game).
    std::string scene{};
};

// Loads the scene named by options (build index 0 by default) into e (which must be current).
// False, with the reason in error, when the game cannot start: the physics settings file is bad, no
// store can be opened or the first scene cannot be loaded (or the build list has no scene of that
// name). Without a physics settings file the defaults are used.
bool Boot(engine::Engine& e, const BootOptions& options, std::string& error);

}  // namespace fanus::app
