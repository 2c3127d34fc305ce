#pragma once
// Start-up shared by the commands that run the game: the data folder, the physics settings, the
// save store and the first scene of the build list.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
class KeyValueStore;
}  // namespace engine
class DesktopControls;

namespace fanus::app {

struct BootOptions {
    std::string dataDir;
    // The save file; empty for save.db in the user data folder.
    std::string savePath;
    // The scene to start with, by name ("idle"); empty for build index 0 (the game).
    std::string scene{};
    // Keep the store the engine has (a replay's copy of its recorded save) instead of opening one.
    bool keepStore = false;
    // Called once the store is in place, before the first scene is built (a recording notes the
    // save as the game will find it).
    std::function<void(engine::Engine&)> onStoreReady{};
    // A template that stands in for the scene's player (kPlayerTemplate); empty for the
    // scene's own.
    std::string player{};
    // Wraps the opened save store (a journal of its states for the kill tests); null, with the
    // reason in error, stops the start.
    std::function<std::unique_ptr<engine::KeyValueStore>(std::unique_ptr<engine::KeyValueStore>,
                                                         std::string& error)>
        wrapStore{};
};

// The player character's template as the game scene names it.
inline constexpr const char* kPlayerTemplate = "templates/player/player.json";

// Loads the scene named by options (build index 0 by default) into e (which must be current).
// False, with the reason in error, when the game cannot start: the physics settings file is bad, no
// store can be opened or the first scene cannot be loaded (or the build list has no scene of that
// name, or options.player names no template). Without a physics settings file the defaults are
// used.
bool Boot(engine::Engine& e, const BootOptions& options, std::string& error);

// The desktop's keys (pause, screenshot, capture) on an object of their own after the scene: every
// run of the game has them, in a window or not, so that a run recorded in one replays in the other
// with the same objects.
DesktopControls& AddDesktopControls(engine::Engine& e);

}  // namespace fanus::app
