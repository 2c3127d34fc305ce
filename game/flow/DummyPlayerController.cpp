/*
 * Passes button and script calls on to the game controller and level manager; Start fetches both,
 * so it has to run before any of the other actions is called.
 */
#include "game/flow/DummyPlayerController.h"

#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"
#include "template/managers/LevelManager.h"

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::LevelManager;
using TamselTemplate::Managers::ManagerOptions;

void DummyPlayerController::Start() {
    gameController_ = GameController::Request();
    levelManager_ = LevelManager::Request();
}

void DummyPlayerController::StartGame() {
    gameController_->StartGame();
}

void DummyPlayerController::WinGame() {
    gameController_->WinGame();
    // The win is reported before any money is credited. The price is added only with a level
    // manager in single-scene mode and with active level data; otherwise this method pays nothing.
    if (levelManager_ && levelManager_->Mode == ManagerOptions::SingleScene &&
        levelManager_->ActiveLevelData) {
        gameController_->EarnWinMoney(levelManager_->ActiveLevelData->price);
    }
}

void DummyPlayerController::LostGame() {
    gameController_->LostGame();
}

void DummyPlayerController::LoadLevel() {
    // While a game is running the call does nothing, so the level in play is not loaded over.
    if (!gameController_->IsGameStarted) levelManager_->LoadLevel(gameController_->Level);
}

void DummyPlayerController::Reflect(engine::Reflector<DummyPlayerController>& r) {
    r.Method("StartGame", &DummyPlayerController::StartGame);
    r.Method("WinGame", &DummyPlayerController::WinGame);
    r.Method("LostGame", &DummyPlayerController::LostGame);
    r.Method("LoadLevel", &DummyPlayerController::LoadLevel);
}

ENGINE_REFLECT(DummyPlayerController)
