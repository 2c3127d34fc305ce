// Every fanus completion of the catalogue, in the game scene of the data folder: the coins of the
// fanus the runner brings to the end are poured into the level's display jar. The decorative coins
// only top that jar up to its aim, so coins poured past it would leave it nearly empty.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/physics/MeshCollider.h"
#include "engine/pool/Pool.h"
#include "engine/storage/SqliteStore.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "game/player/PlayerController.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/LevelController.h"
#include "template/managers/GameManager.h"
#include "template/managers/LevelManager.h"
#include "tests/app/TempSave.h"

namespace {

using TamselTemplate::Managers::LevelManager;

struct Pour {
    std::string level;
    bool completion = false;
    int poured = 0;
    int caught = 0;  // of them, inside the display jar's glass once the game is won
};

// Starts the level at that catalogue index, fills the runner's fanus near the end of the road and
// lets the level finish on its own.
Pour PlayTheEnd(int index) {
    apptest::TempSave save{"pour"};
    engine::SqliteStore::Open(save.path())->SetInt("game_level", index);
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    Pour out;
    std::string error;
    if (!fanus::app::Boot(e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save.path()},
                          error)) {
        ADD_FAILURE() << error;
        return out;
    }
    auto seconds = [&e](double t) {
        for (int i = 0; i < static_cast<int>(t * 60 + 0.5); ++i) e.Step(1.0 / 60.0);
    };
    seconds(1.7);
    auto* input = e.GetService<engine::TouchInputSystem>().scripted();
    input->Down(0, {270, 480});
    e.Step(1.0 / 60.0);
    input->Up(0, {270, 480});
    e.Step(1.0 / 60.0);
    auto* lm = e.FindObjectOfType<LevelManager>();
    auto* player = e.FindObjectOfType<PlayerController>();
    auto* level = lm ? lm->ActiveLevelController.Get() : nullptr;
    if (level == nullptr || player == nullptr || !player->fanusController) {
        ADD_FAILURE() << "level " << index << " did not start with a fanus on the player";
        return out;
    }
    out.level = level->sceneObject().name;
    auto* display = dynamic_cast<FanusController*>(level->nextLevelFanus.Get());
    out.completion = display != nullptr;
    if (!out.completion || !level->endPos) return out;

    // Some way before the end, the catalogue's largest jar takes a handful of coins of its own,
    // outside its counts, so that no money the road brings takes them out again; it is kept
    // whatever that money comes to.
    player->canFanusUpgrade = false;
    player->fanusController->Kill(nullptr);
    seconds(0.5);
    auto* manager = e.FindObjectOfType<TamselTemplate::Managers::GameManager>();
    player->LoadFanus(static_cast<int>(manager->FanusDatas.size()) - 1);
    if (!player->fanusController || !player->fanusController->illusionSpawnPosition) {
        ADD_FAILURE() << out.level << ": no fanus after the swap";
        return out;
    }
    engine::Vec3 at = player->transform().position();
    at.z = level->endPos->position().z - 20.0f;
    player->transform().SetPosition(at);
    FanusController& fanus = *player->fanusController;
    std::vector<engine::Ref<Coin>> mine;
    for (int i = 0; i < 40; ++i) {
        Coin* coin =
            engine::Pool::Spawn<Coin>(fanus.moneyTemplate, fanus.illusionSpawnPosition.Get());
        if (coin == nullptr) break;
        const float turn = 2.4f * static_cast<float>(i);
        coin->transform().SetLocalPosition({0.6f * fanus.illusionRadius * std::cos(turn), 0.0f,
                                            0.6f * fanus.illusionRadius * std::sin(turn)});
        coin->transform().SetLocalScale(engine::Vec3(coin->glassScaleFactor()));
        coin->ReleasePhysic();
        mine.emplace_back(coin);
        seconds(0.05);
    }
    out.poured = static_cast<int>(mine.size());
    for (int i = 0; i < 5 * 60 && !level->LevelEndSequenceActive; ++i) e.Step(1.0 / 60.0);
    EXPECT_TRUE(level->LevelEndSequenceActive) << out.level << ": the runner reached no end";
    seconds(level->LevelEndDelay + 0.1);

    auto glasses = display->GetComponentsInChildren<engine::MeshCollider>();
    if (glasses.empty()) {
        ADD_FAILURE() << out.level << ": the display jar has no glass";
        return out;
    }
    const engine::MeshCollider& glass = *glasses.front();
    for (const auto& coin : mine) {
        if (!coin) continue;
        const engine::Vec3 p = coin->transform().position();
        const engine::Vec3 q = glass.transform().InverseTransformPoint(p);
        if (std::hypot(q.x, q.z) < glass.radius && q.y > -0.05f && q.y < glass.height) ++out.caught;
    }
    return out;
}

TEST(LevelEndPour, EveryFanusCompletionPoursTheRunnersCoinsIntoItsDisplayJar) {
    std::ifstream in(FANUS_SOURCE_DIR "/data/catalogues/levels.json");
    const auto catalogue = nlohmann::json::parse(in)["components"][0]["Levels"];
    int completions = 0;
    for (int i = 0; i < static_cast<int>(catalogue.size()); ++i) {
        const Pour pour = PlayTheEnd(i);
        if (!pour.completion) continue;
        ++completions;
        EXPECT_GE(pour.caught, pour.poured * 2 / 3)
            << pour.level << ": " << pour.caught << " of " << pour.poured
            << " poured coins are in the display jar";
    }
    EXPECT_GT(completions, 0);
}

}  // namespace
