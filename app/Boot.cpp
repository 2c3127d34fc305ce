#include "app/Boot.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/storage/SqliteStore.h"
#include "game/tools/DesktopControls.h"

namespace fanus::app {

bool Boot(engine::Engine& e, const BootOptions& options, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(options.dataDir, ec)) {
        error = "no data folder at '" + options.dataDir + "'";
        return false;
    }
    e.GetService<engine::AssetDatabase>().SetRoot(options.dataDir);

    // A bad settings file stops the game: played with other layers and gravity than its data
    // was made for, it would only seem to work.
    auto& db = e.GetService<engine::AssetDatabase>();
    std::vector<engine::DataError> problems;
    if (auto doc = db.Doc("physics.json", problems)) {
        engine::PhysicsSettings settings;
        if (settings.Load(*doc, problems))
            e.GetService<engine::PhysicsWorld>().SetSettings(settings);
    }
    if (!problems.empty()) {
        error = "cannot use the physics settings";
        for (const auto& p : problems) error += "\n  " + p.ToString();
        return false;
    }

    // The store must be in place before the scene is built: the game controller reads the save
    // as it is created.
    if (!options.keepStore) {
        const fs::path save = options.savePath.empty() ? engine::UserDataFolder() / "save.db"
                                                       : fs::path(options.savePath);
        if (save.has_parent_path()) fs::create_directories(save.parent_path(), ec);
        auto store = engine::SqliteStore::Open(save);
        if (!store) {
            error = "cannot open the save store at '" + save.string() + "'";
            return false;
        }
        if (options.wrapStore) {
            std::unique_ptr<engine::KeyValueStore> wrapped =
                options.wrapStore(std::move(store), error);
            if (!wrapped) return false;
            e.SetStore(std::move(wrapped));
        } else {
            e.SetStore(std::move(store));
        }
    }
    if (options.onStoreReady) options.onStoreReady(e);

    // Every sound effect is read (and rendered, with a device) before the game starts, so the
    // clips that designer-bound events name by path are ready when they first play.
    e.GetService<engine::AudioSystem>().PreloadFolder("sounds");
    // Made now rather than at the first haptic or analytics call of a run.
    e.GetService<engine::Haptics>();
    e.GetService<engine::AnalyticsService>().backend();

    auto& scenes = e.GetService<engine::SceneManager>();
    if (!scenes.LoadBuildList(problems)) {
        error = "cannot load the game scene";
        for (const auto& p : problems) error += "\n  " + p.ToString();
        return false;
    }
    if (!options.player.empty()) {
        std::vector<engine::DataError> playerProblems;
        if (!db.LoadTemplate(options.player, playerProblems)) {
            error = "cannot use the player template '" + options.player + "'";
            if (playerProblems.empty()) error += ": there is no such file";
            for (const auto& p : playerProblems) error += "\n  " + p.ToString();
            return false;
        }
        db.SetStandIn(kPlayerTemplate, options.player);
    }
    const int first = options.scene.empty() ? 0 : scenes.BuildIndexOf(options.scene);
    if (first < 0) {
        error = "the build list has no scene '" + options.scene + "' (it has " +
                scenes.BuildListNames() + ")";
        return false;
    }
    if (!scenes.LoadScene(first, problems)) {
        error = first == 0 ? "cannot load the game scene"
                           : "cannot load the scene '" + options.scene + "'";
        for (const auto& p : problems) error += "\n  " + p.ToString();
        if (problems.empty() && scenes.sceneCount() == 0) error += ": the build list is empty";
        return false;
    }
    return true;
}

DesktopControls& AddDesktopControls(engine::Engine& e) {
    return e.CreateObject("DesktopControls").AddComponent<DesktopControls>();
}

}  // namespace fanus::app
