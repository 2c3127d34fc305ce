#pragma once
// Scenes by build index: data/build.json lists the scene files in build order
// ({"scenes": ["scenes/boot.json", ...]}). LoadScene destroys every root object not kept across
// loads, builds the scene and raises Engine::sceneLoaded once. A scene file that cannot be loaded
// leaves the current scene as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Service.h"
#include "engine/data/Context.h"

namespace engine {

struct SceneInfo {
    std::string name;  // the file name without folder and extension
    std::string path;  // relative to the data folder
    int buildIndex = -1;
};

class SceneManager : public Service {
public:
    explicit SceneManager(Engine& e) : Service(e, ServiceOrder::Scenes) {}

    // Reads build.json of the data folder; false (errors added) when missing or malformed.
    bool LoadBuildList(std::vector<DataError>& errors);
    // Reads it, logging the problems.
    bool LoadBuildList();
    void SetBuildList(std::vector<std::string> scenePaths);
    const std::vector<std::string>& buildList() const { return scenes_; }
    int sceneCount() const { return static_cast<int>(scenes_.size()); }

    // Errors are logged; false leaves the current scene in place.
    bool LoadScene(int buildIndex);
    bool LoadScene(int buildIndex, std::vector<DataError>& errors);
    // By scene name or path.
    bool LoadScene(const std::string& nameOrPath);
    // The build index of a scene named by file name (without folder and extension) or path; -1
    // when the build list has none.
    int BuildIndexOf(std::string_view nameOrPath) const;
    // The build list's scene names, "game, idle".
    std::string BuildListNames() const;

    // Loads the scene at the end of this frame, after rendering: safe from any callback, even of
    // an object the load destroys. A later request in the same frame replaces an earlier one.
    void RequestScene(int buildIndex);
    // As above by name or path; false (error logged) when the build list has no such scene.
    bool RequestScene(const std::string& nameOrPath);
    bool sceneRequested() const { return requested_.has_value(); }
    void OnEndOfFrame() override;

    const SceneInfo& activeScene() const { return active_; }
    int activeSceneBuildIndex() const { return active_.buildIndex; }

private:
    bool LoadPath(const std::string& path, int buildIndex, std::vector<DataError>& errors);
    bool listLoaded_ = false;
    std::optional<int> requested_;
    std::vector<std::string> scenes_;
    SceneInfo active_;
};

}  // namespace engine
