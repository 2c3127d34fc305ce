#pragma once
// What the road benchmarks share: the game scene booted as the program boots it, its first level
// started with a touch and its own pieces cleared away, so that only the bench's stretch is on
// the road.
#include <string>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/PlayerController.h"
#include "game/track/DoorScript.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/GameController.h"
#include "template/helper/TriggerEvents.h"

namespace bench {

// The player of the started level, or null with the reason in error. step advances one frame;
// tap(point) touches the screen there.
template <class Step, class Tap>
PlayerController* StartBareRoad(engine::Engine& e, const std::string& savePath, Step&& step,
                                Tap&& tap, std::string& error) {
    if (!fanus::app::Boot(e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = savePath}, error))
        return nullptr;
    engine::Ref<TamselTemplate::Controllers::GameController> game =
        e.FindObjectOfType<TamselTemplate::Controllers::GameController>();
    if (!game) {
        error = "the game scene has no game controller";
        return nullptr;
    }
    bool announced = false;
    game->OnNewLevelLoaded.Subscribe([&announced] { announced = true; });
    for (int i = 0; i < 600 && !announced; ++i) step();
    if (!announced) {
        error = "no level was announced";
        return nullptr;
    }
    for (auto* t : e.FindObjectsOfType<WorkTableObject>())
        if (t->isPickable) e.DestroyImmediate(t->sceneObject());
    for (auto* d : e.FindObjectsOfType<DoorScript>()) e.DestroyImmediate(d->sceneObject());
    for (auto* p : e.FindObjectsOfType<CollectibleObjectScript>())
        e.DestroyImmediate(p->sceneObject());
    for (auto* t : e.FindObjectsOfType<TamselTemplate::Helper::TriggerEvents>())
        e.DestroyImmediate(t->sceneObject());
    step();
    tap(engine::Vec2{static_cast<float>(e.application.screenWidth) * 0.5f,
                     static_cast<float>(e.application.screenHeight) * 0.5f});
    auto player = PlayerController::Instance();
    if (!game->IsGameStarted || !player || !player->fanusController) {
        error = "a touch did not start the level with the player's fanus";
        return nullptr;
    }
    return player.Get();
}

}  // namespace bench
