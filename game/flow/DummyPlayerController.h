#pragma once
// Drives the game flow from buttons of a test scene, and the headless autoplay.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Controllers {
class GameController;
}
namespace TamselTemplate::Managers {
class LevelManager;
}

class DummyPlayerController : public engine::Component {
public:
    static void Reflect(engine::Reflector<DummyPlayerController>& r);
    void Start() override;
    void StartGame();
    // Wins, and in single-scene mode credits the active level's price.
    void WinGame();
    void LostGame();
    void LoadLevel();

private:
    engine::Ref<TamselTemplate::Controllers::GameController> gameController_;
    engine::Ref<TamselTemplate::Managers::LevelManager> levelManager_;
};
