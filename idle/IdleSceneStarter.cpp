#include "idle/IdleSceneStarter.h"

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"

namespace ActionIdleMovement {

void IdleSceneStarter::Start() {
    StartRoutine(Announce());
}

engine::Routine IdleSceneStarter::Announce() {
    // The others subscribe on their first frame, in no fixed order with this one.
    co_await engine::NextFrame();
    if (auto game = TamselTemplate::Controllers::GameController::Request()) {
        game->OnNewLevelLoaded.Invoke();
    }
}

void IdleSceneStarter::Reflect(engine::Reflector<IdleSceneStarter>&) {}

}  // namespace ActionIdleMovement

ENGINE_REFLECT(ActionIdleMovement::IdleSceneStarter)
