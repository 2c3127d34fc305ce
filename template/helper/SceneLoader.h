#pragma once
// Loads a scene of the build list for designer-bound events (a button's click): the load happens
// at the end of the frame, so the button that asked may be destroyed by it.
#include <string>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class SceneLoader : public engine::Component {
public:
    static void Reflect(engine::Reflector<SceneLoader>& r);

    // By file name ("idle") or path ("scenes/idle.json"); an unknown name is logged and ignored.
    void LoadScene(const std::string& sceneName);
    void LoadSceneIndex(int buildIndex);
};

}  // namespace TamselTemplate::Helper
