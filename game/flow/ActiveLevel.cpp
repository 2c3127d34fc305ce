/*
 * Looks up the loaded level's transform through the level manager, giving null when either is
 * absent.
 */
#include "game/flow/ActiveLevel.h"

#include "template/controllers/LevelController.h"
#include "template/managers/LevelManager.h"

engine::Transform* ActiveLevelRoot() {
    auto levels = TamselTemplate::Managers::LevelManager::Instance();
    if (!levels || !levels->ActiveLevelController) return nullptr;
    return &levels->ActiveLevelController->transform();
}
