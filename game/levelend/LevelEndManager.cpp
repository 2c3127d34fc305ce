/*
 * Reacts to what crosses the level-end line, telling tables from the player by tag. A table is
 * told to throw its money to the player. For the player, PlanRun turns the level money into the
 * doors to stop at and a reach, and the reach becomes a z limit handed to StartEndGameSequence.
 * The member plan_ is refilled at each crossing. The first one that finds a game controller also
 * subscribes FrameRunWin, which picks the camera if the win comes during the run.
 */
#include "game/levelend/LevelEndManager.h"

#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/services/Analytics.h"
#include "game/levelend/HeavenDoorScript.h"
#include "game/levelend/LevelEndBuildingBlock.h"
#include "game/player/PlayerController.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/CameraController.h"
#include "template/controllers/GameController.h"
#include "template/managers/GameManager.h"

using TamselTemplate::Controllers::CameraController;
using TamselTemplate::Controllers::CameraStatus;
using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::GameManager;

LevelEndManager::Plan LevelEndManager::PlanRun(int money) const {
    Plan plan;
    PlanRun(money, plan);
    return plan;
}

// Walks the blocks in track order and depends on rising door costs. Take money 400 and doors at
// 100 and 300, each owing 50. At the first, 100 + 50 is below 400, so reach falls to 350. At the
// second, 300 + 50 is not below 350, so reach ends at 300, and both doors are stopping points.
void LevelEndManager::PlanRun(int money, Plan& plan) const {
    plan.stoppingPoints.clear();
    int64_t reach = money;
    for (const auto& ref : levelEndBuildingBlocks) {
        LevelEndBuildingBlock* block = ref.Get();
        if (block == nullptr || !block->dedicatedDoor) continue;
        const int health = block->dedicatedDoor->currentHealth;
        // A paid door is passed without a stop, and a door standing exactly at the reach is not
        // reached.
        if (health <= 0 || block->doorCost >= reach) continue;
        plan.stoppingPoints.push_back(block);
        // The comparison is strict: money that only just covers a door still ends the run at that
        // door. The sum is made in 64 bits so that it cannot overflow.
        if (int64_t{block->doorCost} + health < reach) {
            reach -= health;
        } else {
            // With reach set to this door's cost, later doors, which cost more, fail the test
            // above and are left out.
            reach = block->doorCost;
        }
    }
    plan.reach = static_cast<int>(reach);
}

void LevelEndManager::Start() {
    engine::LogDataProblems(*this);
    plan_.stoppingPoints.reserve(levelEndBuildingBlocks.size());
}

void LevelEndManager::CheckData(std::vector<std::string>& problems) const {
    std::set<std::string> ids;
    const LevelEndBuildingBlock* previous = nullptr;
    for (size_t i = 0; i < levelEndBuildingBlocks.size(); ++i) {
        const LevelEndBuildingBlock* block = levelEndBuildingBlocks[i].Get();
        if (block == nullptr) {
            problems.push_back("building block " + std::to_string(i) + " is not set");
            // An unset block leaves previous alone, so the next one is compared with the last
            // block that is set.
            continue;
        }
        if (previous != nullptr && block->doorCost <= previous->doorCost)
            problems.push_back("the building blocks' door costs must rise along the track");
        previous = block;
        const HeavenDoorScript* door = block->dedicatedDoor.Get();
        if (door == nullptr) continue;
        if (door->saveID.empty()) {
            problems.push_back("the door of building block " + std::to_string(i) +
                               " has no saveID: what is paid into it is not kept");
        } else if (!ids.insert(door->saveID).second) {
            // Doors sharing a key would read and overwrite one another's remaining debt.
            problems.push_back("two doors are saved under '" + door->saveID + "'");
        }
    }
}

void LevelEndManager::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& obj = other.sceneObject();
    if (obj.CompareTag("WorkTable")) {
        WorkTableObject* table = obj.GetComponentInParent<WorkTableObject>();
        if (table == nullptr) return;
        table->ThrowMoniesToPlayerAndDestroyThisTable();
        if (table->isPLayerConstantTable) {
            if (auto player = PlayerController::Instance()) player->canFanusUpgrade = false;
        }
    } else if (obj.CompareTag("Player")) {
        auto gameManager = GameManager::Request();
        const int money = gameManager ? gameManager->LevelMoney() : 0;
        engine::Analytics::DesignEvent("level_end_money_earned", static_cast<float>(money));
        PlayerController* player = obj.GetComponentInParent<PlayerController>();
        if (player == nullptr) player = PlayerController::Instance().Get();
        if (player == nullptr) return;
        PlanRun(money, plan_);
        // Counted from where the player crosses. At z 20 with reach 300 and 50 money per unit, the
        // limit is 20 + 300 / 50 = 26. Without a positive rate it stays at the player's own z.
        float maxZ = player->transform().position().z;
        if (player->cashPerDistanceLevelEnd > 0.0f)
            maxZ += static_cast<float>(plan_.reach) / player->cashPerDistanceLevelEnd;
        player->StartEndGameSequence(plan_.stoppingPoints, maxZ);
        // The flag keeps this to one subscription, however often the player enters the trigger.
        if (auto game = GameController::Instance(); game && !framingWin_) {
            framingWin_ = true;
            game->OnGameWin.Subscribe(this, &LevelEndManager::FrameRunWin);
        }
    }
}

void LevelEndManager::FrameRunWin() {
    auto player = PlayerController::Instance();
    // A win outside the end-game run leaves the camera alone.
    if (!player || !player->isInEndGame) return;
    if (auto cameras = CameraController::Instance())
        cameras->SetCameraStatus(CameraStatus::SpeedCamera);
}

void LevelEndManager::Reflect(engine::Reflector<LevelEndManager>& r) {
    using C = LevelEndManager;
    r.Field("levelEndBuildingBlocks", &C::levelEndBuildingBlocks);
    r.Field("cashPerDistance", &C::cashPerDistance);
    r.FormerName("cashPerDistance", "distancePerCash");
}

ENGINE_REFLECT(LevelEndManager)
