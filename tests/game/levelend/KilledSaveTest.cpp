// A game killed at any moment of its end-game runs and purchases leaves a save that holds a whole
// number of those steps: a writer is forked and killed with SIGKILL, many times, and every save
// it leaves must balance.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "game/economy/LevelStartUpgradeSystem.h"
#include "game/economy/UpgradeButtonController.h"
#include "game/levelend/LevelEndManager.h"
#include "tests/game/levelend/LevelEndWorld.h"

namespace {

using levelendtest::LevelEndWorld;
using levelendtest::SaveFile;
using Types = LevelStartUpgradeSystem::LevelStartUpgradeTypes;

constexpr int kDoorHealth = 1000000;
constexpr int kLevelMoney = 500;
constexpr int kPrice = 3;

// Levels forever: 500 level money walks 400 to a door (4 gold) and pays it the last 100, the win
// moves on a level, and the start screen buys a table upgrade for 3 gold. Tells each level won.
[[noreturn]] void PlayUntilKilled(const SaveFile& save, int ready) {
    LevelEndWorld w(true, &save);
    auto& upgrades = w.Object("Upgrades").AddComponent<LevelStartUpgradeSystem>();
    upgrades.levelPrices = {{Types::PlayerTableUpgrade, std::vector<int>(100000, kPrice)}};
    auto& button = w.Object("TableButton").AddComponent<UpgradeButtonController>();
    auto& line = w.Object("LevelEnd", &w.level->sceneObject()).AddComponent<LevelEndManager>();
    line.levelEndBuildingBlocks.emplace_back(w.Block(0, {400}, kDoorHealth, "door").block);
    for (auto& entry : w.gameManager->FanusDatas) entry.ValueCapacity = 1000000;
    w.Frames(2);
    for (;;) {
        w.game->OnNewLevelLoaded.Invoke();
        button.UpgradeLevel();
        w.game->StartGame();
        w.gameManager->SetLevelMoney(kLevelMoney);
        line.OnTriggerEnter(*w.playerObject->GetComponent<engine::BoxCollider>());
        while (w.game->IsGameStarted) w.Frames(1);
        w.game->IncreaseLevel();
        if (write(ready, "r", 1) != 1) _exit(4);
    }
}

TEST(KilledSave, HoldsWholeRunsAndPurchasesOnly) {
    SaveFile save("killed-levelend");
    std::mt19937 random(15);
    // The first level's purchase is refused (no gold yet), so a kill between a win and the next
    // level's purchase finds one upgrade fewer than levels from the start.
    int lastLevel = 0, lastAhead = -1;
    for (int round = 0; round < 24; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            PlayUntilKilled(save, ready[1]);
        }
        close(ready[1]);
        // The kill lands at a random moment a random number of levels in, counted by the levels
        // the writer told rather than by the time it had: a loaded machine gets as far.
        const int levels = std::uniform_int_distribution<int>(1, 3)(random);
        int told = 0;
        for (char c; told < levels && read(ready[0], &c, 1) == 1;) ++told;
        ASSERT_EQ(told, levels);
        usleep(std::uniform_int_distribution<int>(0, 150000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (char c; read(ready[0], &c, 1) == 1;) ++told;
        close(ready[0]);

        auto store = save.Open();
        ASSERT_TRUE(store);
        const int level = store->GetInt("game_level", 0);
        const int upgrade = store->GetInt("PlayerTableUpgrade", 0);
        const int money = store->GetInt("main_money", 0);
        const int door = store->GetInt("door", kDoorHealth);
        EXPECT_EQ(door, kDoorHealth - 100 * level) << "round " << round;
        // Every level won paid 4 and every upgrade bought cost 3, neither once too often.
        EXPECT_EQ(money, 4 * level - kPrice * upgrade) << "round " << round;
        // One purchase a level, at its start: since the last kill each level won brought one,
        // and the level the kill ended may have brought its own too.
        const int ahead = upgrade - level;
        EXPECT_TRUE(ahead == lastAhead || ahead == lastAhead + 1)
            << "round " << round << ": upgrade " << upgrade << " at level " << level;
        lastAhead = ahead;
        // A level the writer told of was saved before it told.
        EXPECT_GE(level, lastLevel + told) << "round " << round;
        lastLevel = level;
    }
}

}  // namespace
