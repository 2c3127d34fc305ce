/*
 * Keeps the list of scene files from build.json and replaces the running scene with one of them,
 * or with a scene given by path. A scene can be loaded at once, or requested and then loaded by
 * OnEndOfFrame; either way the work ends in LoadPath, which compiles the file, builds its objects
 * and only then destroys the old ones. The list is read on first need, and a failed read is tried
 * again at the next need because listLoaded_ stays false.
 */
#include "engine/data/SceneManager.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Builder.h"

namespace engine {

namespace {
// Cuts the folders and the last extension only: "scenes/cave.v2.json" gives "cave.v2".
std::string StemOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}
}  // namespace

bool SceneManager::LoadBuildList(std::vector<DataError>& errors) {
    AssetDatabase& db = engine().GetService<AssetDatabase>();
    size_t before = errors.size();
    const std::string file = "build.json";
    auto doc = db.Doc(file, errors);
    if (!doc) {
        // Doc can come back empty without adding an error; the count tells the two cases apart, so
        // a failure is reported once.
        if (errors.size() == before)
            errors.push_back(
                DataError{file, "", 0, 0, "missing build list (no " + db.root() + "/build.json)"});
        return false;
    }
    const Json& root = doc->root;
    std::vector<std::string> scenes;
    if (!root.is_object() || !root.contains("scenes") || !root["scenes"].is_array()) {
        errors.push_back(
            DataError{file, "", 0, 0, "expected {\"scenes\": [\"<scene file>\", ...]}"});
    } else {
        const Json& list = root["scenes"];
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string() || list[i].get_ref<const std::string&>().empty()) {
                errors.push_back(DataError{file, fmt::format("/scenes/{}", i), 0, 0,
                                           "expected a scene file path"});
                // Goes on after a bad entry so that one run reports every wrong index.
                continue;
            }
            scenes.push_back(list[i].get<std::string>());
        }
        if (list.empty())
            errors.push_back(DataError{file, "/scenes", 0, 0, "the build list names no scene"});
    }
    db.Locate(errors);
    // Compared with the count at entry, since the caller's vector may already hold errors. On
    // failure scenes_ keeps its former contents.
    if (errors.size() != before) return false;
    scenes_ = std::move(scenes);
    listLoaded_ = true;
    return true;
}

bool SceneManager::LoadBuildList() {
    std::vector<DataError> errors;
    bool ok = LoadBuildList(errors);
    LogDataErrors(errors);
    return ok;
}

// Marking the list as loaded keeps later calls from reading build.json over it.
void SceneManager::SetBuildList(std::vector<std::string> scenePaths) {
    scenes_ = std::move(scenePaths);
    listLoaded_ = true;
}

bool SceneManager::LoadScene(int buildIndex) {
    std::vector<DataError> errors;
    bool ok = LoadScene(buildIndex, errors);
    LogDataErrors(errors);
    return ok;
}

bool SceneManager::LoadScene(int buildIndex, std::vector<DataError>& errors) {
    if (!listLoaded_ && !LoadBuildList(errors)) return false;
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        errors.push_back(DataError{"build.json", "", 0, 0,
                                   fmt::format("no scene at build index {} (the build list has {})",
                                               buildIndex, sceneCount())});
        return false;
    }
    return LoadPath(scenes_[size_t(buildIndex)], buildIndex, errors);
}

// Takes a full path or a bare stem. The first match wins: with "a/cave.json" and "b/cave.json"
// listed, "cave" gives 0 and the second needs its path.
int SceneManager::BuildIndexOf(std::string_view nameOrPath) const {
    for (int i = 0; i < sceneCount(); ++i) {
        const std::string& p = scenes_[size_t(i)];
        if (p == nameOrPath || StemOf(p) == nameOrPath) return i;
    }
    return -1;
}

std::string SceneManager::BuildListNames() const {
    std::string out;
    for (const std::string& p : scenes_) out += (out.empty() ? "" : ", ") + StemOf(p);
    return out;
}

// The index is checked only when the load runs, at the end of the frame. A later request in the
// same frame replaces this one.
void SceneManager::RequestScene(int buildIndex) {
    requested_ = buildIndex;
}

bool SceneManager::RequestScene(const std::string& nameOrPath) {
    if (!listLoaded_) LoadBuildList();
    const int index = BuildIndexOf(nameOrPath);
    if (index < 0) {
        Log::Error("There is no scene '{}' in the build list ({})", nameOrPath, BuildListNames());
        return false;
    }
    requested_ = index;
    return true;
}

void SceneManager::OnEndOfFrame() {
    if (!requested_) return;
    const int index = *requested_;
    // Cleared before the load, so that a request made while it runs, for example by a sceneLoaded
    // listener, is kept for the next call instead of being wiped.
    requested_.reset();
    LoadScene(index);
}

bool SceneManager::LoadScene(const std::string& nameOrPath) {
    std::vector<DataError> errors;
    if (!listLoaded_) LoadBuildList(errors);
    // A build list is optional here, as the argument may be a plain path, so problems with the
    // list are dropped and only those of the load are logged.
    errors.clear();
    const int index = BuildIndexOf(nameOrPath);
    // A name outside the list is taken as a path and loaded with build index -1.
    const bool ok = LoadPath(index < 0 ? nameOrPath : scenes_[size_t(index)], index, errors);
    LogDataErrors(errors);
    return ok;
}

bool SceneManager::LoadPath(const std::string& path, int buildIndex,
                            std::vector<DataError>& errors) {
    Engine& e = engine();
    AssetDatabase& db = e.GetService<AssetDatabase>();
    auto scene = db.LoadScene(path, errors);
    if (!scene) return false;

    // Build the new scene aside first, so that a bad one leaves the old in place.
    std::vector<Ref<SceneObject>> old;
    // Gathered before the build, while the roots are still only those of the old scene; afterwards
    // the new ones could not be told from them.
    for (SceneObject* o : e.RootObjects())
        if (!o->keptAcrossLoads()) old.emplace_back(o);
    {
        Builder b(e, db);
        for (const ObjectPlan& root : scene->roots) b.Add(root, nullptr, scene->doc);
        if (!b.Finish(errors)) return false;
        // Destroying one object can take others of the list with it, so each is looked up again
        // through its Ref just before its turn.
        for (auto& o : old)
            if (SceneObject* p = o.Get()) e.DestroyImmediate(*p);
        active_ = SceneInfo{StemOf(path), path, buildIndex};
    }
    // Runs last, when the old objects have been destroyed and active_ already describes the new
    // scene, so listeners see the finished change.
    e.sceneLoaded.Invoke();
    return true;
}

}  // namespace engine
