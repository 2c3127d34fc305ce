/*
 * Passes scene requests, by name or by build index, to the engine's scene manager; only an index
 * is checked here first.
 */
#include "template/helper/SceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneManager.h"

namespace TamselTemplate::Helper {

void SceneLoader::LoadScene(const std::string& sceneName) {
    engine().GetService<engine::SceneManager>().RequestScene(sceneName);
}

void SceneLoader::LoadSceneIndex(int buildIndex) {
    engine::SceneManager& scenes = engine().GetService<engine::SceneManager>();
    // Valid indices run from 0 to sceneCount() - 1: with 3 scenes, 2 is requested, while 3 and -1
    // are logged and dropped without a request.
    if (buildIndex < 0 || buildIndex >= scenes.sceneCount()) {
        engine::Log::Error("There is no scene at build index {} (the build list has {})",
                           buildIndex, scenes.sceneCount());
        return;
    }
    scenes.RequestScene(buildIndex);
}

void SceneLoader::Reflect(engine::Reflector<SceneLoader>& r) {
    r.Method("LoadScene", &SceneLoader::LoadScene);
    r.Method("LoadSceneIndex", &SceneLoader::LoadSceneIndex);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::SceneLoader)
