// Every fanus completion of the catalogue, in the game scene of the data folder: the coins of the
// fanus the runner brings to the end are poured into the level's display jar. The decorative coins
// only top that jar up to its aim, so coins poured past it would leave it nearly empty. A jar that
// was replaced just before the end, its coins still dropping into it and coins still flying in,
// carries them all the same.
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
#include "template/data/RemoteParameters.h"
#include "template/managers/GameManager.h"
#include "template/managers/LevelManager.h"
#include "tests/app/TempSave.h"

namespace {

using TamselTemplate::Managers::LevelManager;

struct Pour {
    std::string level;
    bool completion = false;
    int held = 0;    // coins in the runner's jar as the completion starts, and in flight to it
    int live = 0;    // of them, not thinned out by the jar (as more land) by the time it turns over
    int kept = 0;    // of those, in its glass as it turns over
    int poured = 0;  // coins in the runner's jar as it turns over
    int caught = 0;  // of them, inside the display jar's glass once the game is won
};

// How the runner's fanus comes to the end: filled with coins of its own some way before it, or
// replaced by the next jar of the catalogue a moment before it, with coins jumping in from a table
// as the completion starts.
enum class Brought { SettledPile, FreshJar };

// Coins, each on the trip out of the pool it was noted on.
struct Noted {
    std::vector<engine::Ref<Coin>> coins;
    std::vector<int> trips;
    void Add(Coin* coin) {
        if (coin == nullptr) return;
        for (const auto& c : coins)
            if (c.Get() == coin) return;
        coins.emplace_back(coin);
        trips.push_back(coin->spawnCount);
    }
    // Still on that trip: one sent back to the pool (a jar thins its coins out as more land) and
    // maybe taken out again is another coin by now.
    const Coin* Live(size_t i) const {
        const Coin* c = coins[i].Get();
        return c != nullptr && c->isSpawned && c->spawnCount == trips[i] ? c : nullptr;
    }
    int LiveCount() const {
        int n = 0;
        for (size_t i = 0; i < coins.size(); ++i) n += Live(i) != nullptr;
        return n;
    }
    // Of the live ones, those inside the glass of jar, heaped up to heap above its rim.
    int InTheGlass(const engine::Component& jar, float heap, const std::string& level) const {
        auto glasses = jar.GetComponentsInChildren<engine::MeshCollider>();
        if (glasses.empty()) {
            ADD_FAILURE() << level << ": a jar has no glass";
            return 0;
        }
        const engine::MeshCollider& glass = *glasses.front();
        int n = 0;
        for (size_t i = 0; i < coins.size(); ++i) {
            const Coin* coin = Live(i);
            if (coin == nullptr) continue;
            const engine::Vec3 q =
                glass.transform().InverseTransformPoint(coin->transform().position());
            n += std::hypot(q.x, q.z) < glass.radius && q.y > -0.05f && q.y < glass.height + heap;
        }
        return n;
    }
};

// Starts the level at that catalogue index, brings the runner's fanus to the end of the road as
// told and lets the level finish on its own.
Pour PlayTheEnd(int index, Brought brought) {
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
    engine::Vec3 at = player->transform().position();
    Noted mine;
    // From the completion's start: the slide and the rise, then the pour.
    auto finish = [&](FanusController& jar) {
        out.held = mine.LiveCount();
        auto params = TamselTemplate::Data::RemoteParameters::Instance();
        const double turn = params->levelEndFirstDuration + params->levelEndSecondDuration;
        seconds(turn);
        out.live = mine.LiveCount();
        out.kept = mine.InTheGlass(jar, 0.5f, out.level);
        Noted poured;
        for (size_t i = 0; i < mine.coins.size(); ++i)
            if (mine.Live(i) != nullptr) poured.Add(mine.coins[i].Get());
        for (const auto& c : jar.Coins()) poured.Add(c.Get());
        out.poured = poured.InTheGlass(jar, 0.5f, out.level);
        seconds(level->LevelEndDelay + 0.1 - turn);
        out.caught = poured.InTheGlass(*display, 0.0f, out.level);
    };

    if (brought == Brought::FreshJar) {
        // Half a second from the finish the jar is full and replaced: the next one is born with
        // the old value as the completion starts, while a table's coins jump into it.
        at.z = level->endPos->position().z - 3.5f;
        player->transform().SetPosition(at);
        auto* manager = e.FindObjectOfType<TamselTemplate::Managers::GameManager>();
        manager->SetLevelMoney(player->fanusController->ValueCapacity);
        seconds(0.4);
        FanusController* fresh = player->fanusController.Get();
        if (fresh == nullptr || !fresh->moneyTemplate) {
            ADD_FAILURE() << out.level << ": no fanus after the replacement";
            return out;
        }
        for (int i = 0; i < 6; ++i) {
            Coin* coin = engine::Pool::Spawn<Coin>(fresh->moneyTemplate, nullptr);
            if (coin == nullptr) break;
            coin->transform().SetPosition(
                at + engine::Vec3(0.4f * static_cast<float>(i) - 1.0f, 0.2f, 1.5f));
            coin->JumpToPlayer();
        }
        for (int i = 0; i < 60 && !level->LevelEndSequenceActive; ++i) e.Step(1.0 / 60.0);
        EXPECT_TRUE(level->LevelEndSequenceActive) << out.level << ": the runner reached no end";
        // What the jar holds and what flies into it as the completion starts.
        for (const auto& c : fresh->Coins()) mine.Add(c.Get());
        for (const auto& c : fresh->incomingCoins()) mine.Add(c.Get());
        finish(*fresh);
        return out;
    }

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
    at.z = level->endPos->position().z - 20.0f;
    player->transform().SetPosition(at);
    FanusController& fanus = *player->fanusController;
    for (int i = 0; i < 40; ++i) {
        Coin* coin =
            engine::Pool::Spawn<Coin>(fanus.moneyTemplate, fanus.illusionSpawnPosition.Get());
        if (coin == nullptr) break;
        const float turn = 2.4f * static_cast<float>(i);
        coin->transform().SetLocalPosition({0.6f * fanus.illusionRadius * std::cos(turn), 0.0f,
                                            0.6f * fanus.illusionRadius * std::sin(turn)});
        coin->transform().SetLocalScale(engine::Vec3(coin->glassScaleFactor()));
        coin->ReleasePhysic();
        mine.Add(coin);
        seconds(0.05);
    }
    for (int i = 0; i < 5 * 60 && !level->LevelEndSequenceActive; ++i) e.Step(1.0 / 60.0);
    EXPECT_TRUE(level->LevelEndSequenceActive) << out.level << ": the runner reached no end";
    finish(fanus);
    return out;
}

TEST(LevelEndPour, EveryFanusCompletionPoursTheRunnersCoinsIntoItsDisplayJar) {
    std::ifstream in(FANUS_SOURCE_DIR "/data/catalogues/levels.json");
    const auto catalogue = nlohmann::json::parse(in)["components"][0]["Levels"];
    for (Brought brought : {Brought::SettledPile, Brought::FreshJar}) {
        SCOPED_TRACE(brought == Brought::SettledPile ? "a settled pile" : "a fresh jar");
        int completions = 0;
        for (int i = 0; i < static_cast<int>(catalogue.size()); ++i) {
            const Pour pour = PlayTheEnd(i, brought);
            if (!pour.completion) continue;
            ++completions;
            EXPECT_GE(pour.held, 40) << pour.level;
            EXPECT_GE(pour.kept, pour.live - 2)
                << pour.level << ": " << pour.kept << " of " << pour.live
                << " coins are in the runner's jar as it turns over";
            EXPECT_GE(pour.caught, pour.poured * 2 / 3)
                << pour.level << ": " << pour.caught << " of " << pour.poured
                << " poured coins are in the display jar";
        }
        EXPECT_GT(completions, 0);
    }
}

}  // namespace
