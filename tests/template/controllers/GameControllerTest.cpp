/*
 * Checks the game controller's saved state, its start, win and lose rules, and its wallet, mostly
 * against an in-memory world. The controller's creation step reads version, level and money from
 * the store, so a test that cares about a launch fills the store before building the controller.
 * After that, calls on the controller change its fields, raise events and write keys, and the
 * tests compare those three views with each other. The kill test is different: it runs the
 * controller in a child process on an SQLite file and reads the file back once the child is dead.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <random>

#include "engine/core/KeyValueStore.h"
#include "engine/storage/SqliteStore.h"
#include "engine/ui/Overlay.h"
#include "template/ui/RemoteParametersOverlay.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Controllers::GameController;
using Strings = std::vector<std::string>;

// One launch: what the store holds beforehand, and what the controller must report afterwards.
struct LaunchCase {
    const char* name;
    const char* savedVersion;  // null: key absent
    bool clearDataForOldVersions;
    int savedLevel;  // -1: key absent
    int savedMoney;
    bool expectFirstSession;
    int expectLevel;
    int expectMoney;
    bool expectOtherKeyKept;
};

class Launch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, VersionCheckAndSavedState) {
    const LaunchCase& c = GetParam();
    FlowWorld w;
    auto& store = w.engine.store();
    // Left unwritten when null, because a missing version is what marks a first session. The money
    // and upgrade keys are written in every case, so even the first launch does not meet an empty
    // store.
    if (c.savedVersion) store.SetString("last_save_version", c.savedVersion);
    if (c.savedLevel >= 0) store.SetInt("game_level", c.savedLevel);
    store.SetInt("main_money", c.savedMoney);
    store.SetInt("PlayerTableUpgrade", 3);
    w.Input();
    auto& gc = w.Controller(
        [&](GameController& g) { g.clearDataForOldVersions = c.clearDataForOldVersions; });
    EXPECT_EQ(gc.IsFirstSession, c.expectFirstSession);
    EXPECT_EQ(gc.Level, c.expectLevel);
    EXPECT_EQ(gc.Money, c.expectMoney);
    // Whatever was saved before, the store ends up with the running version, which FlowWorld sets
    // to 1.0.
    EXPECT_EQ(store.GetString("last_save_version"), "1.0");
    EXPECT_EQ(store.HasKey("PlayerTableUpgrade"), c.expectOtherKeyKept);
    EXPECT_EQ(w.engine.application.orientation, engine::ScreenOrientation::Portrait);
    EXPECT_EQ(w.engine.application.targetFrameRate, 60);
    EXPECT_EQ(w.engine.application.vSyncCount, 0);
    EXPECT_TRUE(w.Errors().empty());
}

// Clearing needs both a different saved version and the flag. A missing version is a first session
// but clears nothing, so FirstLaunch keeps the upgrade key, while NewVersionClears loses it and
// starts again at level 0 with no money.
INSTANTIATE_TEST_SUITE_P(
    GameController, Launch,
    ::testing::Values(LaunchCase{"FirstLaunch", nullptr, true, -1, 0, true, 0, 0, true},
                      LaunchCase{"SameVersion", "1.0", true, 4, 250, false, 4, 250, true},
                      LaunchCase{"NewVersionClears", "0.9", true, 4, 250, true, 0, 0, false},
                      LaunchCase{"NewVersionKeptWhenNotAsked", "0.9", false, 4, 250, false, 4, 250,
                                 true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The same version writes nothing: a store that records writes shows it.
class CountingStore : public engine::MemoryStore {
public:
    // Counts SetString only, the call that writes the version; integer writes do not show here.
    int writes = 0;
    void SetString(std::string_view k, std::string_view v) override {
        ++writes;
        MemoryStore::SetString(k, v);
    }
};

TEST(GameController, SameVersionWritesNoVersionKey) {
    FlowWorld w;
    auto store = std::make_unique<CountingStore>();
    CountingStore& s = *store;
    // The qualified call goes straight to the base class, so preparing the store is not counted.
    s.MemoryStore::SetString("last_save_version", "1.0");
    // The engine takes over the store. The reference taken above stays usable because the object
    // itself does not move, but only while the engine keeps this store.
    w.engine.SetStore(std::move(store));
    w.Input();
    w.Controller();
    EXPECT_EQ(s.writes, 0);
}

TEST(GameController, MissingTouchInputIsReportedAndStartUpGoesOn) {
    FlowWorld w;
    auto& gc = w.Controller([](GameController& g) { g.allowInputOnlyInGameplay = true; });
    ASSERT_EQ(w.Errors(), (Strings{"There is no TouchInput component in the scene"}));
    // Called directly, without a frame, to show that the start step also copes with the missing
    // input.
    gc.Start();
    gc.StartGame();
    EXPECT_TRUE(gc.IsGameStarted);
}

TEST(GameController, GuardsAndEventOrderSeenBySubscribers) {
    FlowWorld w;
    w.Input();
    auto& gc = w.Controller();
    Strings seen;
    // The subscribers record the flag as they see it. An event is raised before the flag changes,
    // so a start is seen as false, and a win or a loss as true. Code that listens to these events
    // relies on that order.
    gc.OnGameStarted.Subscribe(
        [&] { seen.push_back(gc.IsGameStarted ? "started:true" : "started:false"); });
    gc.OnGameWin.Subscribe([&] { seen.push_back(gc.IsGameStarted ? "win:true" : "win:false"); });
    gc.OnGameLost.Subscribe([&] { seen.push_back(gc.IsGameStarted ? "lost:true" : "lost:false"); });

    // Neither call is allowed before a start: each logs an error, raises no event and sends no
    // analytics.
    gc.WinGame();
    gc.LostGame();
    gc.StartGame();
    gc.StartGame();
    // Changing or reloading the level is refused during gameplay with the same message for both,
    // and the level stays 0.
    gc.IncreaseLevel();
    gc.ReloadLevel();
    gc.WinGame();
    gc.StartGame();
    gc.LostGame();

    EXPECT_EQ(seen, (Strings{"started:false", "win:true", "started:false", "lost:true"}));
    EXPECT_EQ(w.Errors(),
              (Strings{"Gameplay is not started you can not trigger win game action",
                       "Gameplay is not started you can not trigger lost game action",
                       "Game is already started. You can not start the game after it is started "
                       "already",
                       "Gameplay is continuing You can not increase level during a gameplay",
                       "Gameplay is continuing You can not increase level during a gameplay"}));
    EXPECT_EQ(gc.Level, 0);
    // Analytics count levels from 1, so level 0 is reported as 1. The refused calls leave no trace
    // in this list.
    EXPECT_EQ(w.AnalyticsCalls(), (Strings{"LevelStarted:1", "GameplayStarted", "LevelCompleted",
                                           "LevelStarted:1", "GameplayStarted", "LevelFailed"}));
}

TEST(GameController, LevelChangesStoreAndAnnounce) {
    FlowWorld w;
    w.Input();
    auto& gc = w.Controller();
    Strings seen;
    gc.OnLevelChanged.Subscribe([&](int l) { seen.push_back("changed:" + std::to_string(l)); });
    gc.OnGameRestarted.Subscribe([&] { seen.push_back("restarted"); });

    gc.IncreaseLevel();
    EXPECT_EQ(w.engine.store().GetInt("game_level", -1), 1);
    gc.SetLevel(5);
    gc.ReloadLevel();
    // Writes the save only: the level in play stays 5, nothing is announced, and the store holds
    // 9.
    gc.SetLevelSave(9);
    // A reload announces the unchanged level again before the restart, hence the second 5.
    EXPECT_EQ(seen, (Strings{"changed:1", "changed:5", "changed:5", "restarted"}));
    EXPECT_EQ(gc.Level, 5);
    EXPECT_EQ(w.engine.store().GetInt("game_level", -1), 9);

    // SetLevel has no gameplay guard.
    gc.StartGame();
    gc.SetLevel(2);
    EXPECT_EQ(gc.Level, 2);
}

TEST(GameController, MoneyIsSavedAndSpendingIsBounded) {
    FlowWorld w;
    w.Input();
    auto& gc = w.Controller();
    std::vector<int> seen;
    gc.OnMoneyChanged.Subscribe([&](int m) { seen.push_back(m); });
    gc.EarnMoney(120);
    // One more than the wallet holds is refused outright, with no partial payment and no event,
    // while the exact amount is accepted and leaves 0.
    EXPECT_FALSE(gc.SpendMoney(121));
    EXPECT_TRUE(gc.SpendMoney(120));
    EXPECT_EQ(gc.Money, 0);
    EXPECT_EQ(seen, (std::vector<int>{120, 0}));
    EXPECT_EQ(w.engine.store().GetInt("main_money", -1), 0);
}

TEST(GameController, WalletStopsAtTheEndsOfTheIntRange) {
    FlowWorld w;
    w.Input();
    auto& gc = w.Controller();
    // Set through the field to get near the limit at once. The sum would be 2147483637 + 25 =
    // 2147483662, past the largest int, so the wallet stops at 2147483647 and a warning is logged.
    gc.Money = std::numeric_limits<int>::max() - 10;
    gc.EarnMoney(25);
    EXPECT_EQ(gc.Money, std::numeric_limits<int>::max());
    EXPECT_EQ(w.engine.store().GetInt("main_money"), std::numeric_limits<int>::max());
    // The lower end works alike: -2147483647 - 2 does not fit, so the wallet stops at -2147483648.
    gc.Money = std::numeric_limits<int>::min() + 1;
    gc.EarnMoney(-2);
    EXPECT_EQ(gc.Money, std::numeric_limits<int>::min());
    EXPECT_EQ(w.log.entries().back().text,
              "Earning -2 would take the wallet of -2147483647 past its limit; it stays at "
              "-2147483648");
    EXPECT_EQ(w.log.Count(engine::LogLevel::Warning), 2);
    // Spending a negative amount earns it, and stops at the end of the range too.
    gc.Money = std::numeric_limits<int>::max() - 1;
    EXPECT_TRUE(gc.SpendMoney(-5));
    EXPECT_EQ(gc.Money, std::numeric_limits<int>::max());
    EXPECT_EQ(w.log.Count(engine::LogLevel::Warning), 3);
}

// A held step changes the wallet and its label at once but the save only at its end: all of it
// in one write, or none of it when the step is dropped.
TEST(GameController, HeldSavesAreWrittenTogetherOrNotAtAll) {
    FlowWorld w;
    w.Input();
    auto& gc = w.Controller();
    gc.EarnMoney(50);
    std::vector<int> seen;
    gc.OnMoneyChanged.Subscribe([&](int m) { seen.push_back(m); });

    gc.HoldSaves();
    EXPECT_TRUE(gc.IsHoldingSaves());
    gc.EarnMoney(7);
    gc.SaveInt("door", 300);
    gc.SaveInt("door", 200);  // the later value of a key wins
    EXPECT_TRUE(gc.SpendMoney(17));
    EXPECT_EQ(gc.Money, 40);
    // The wallet went 50, 57, 40, while the store still has the 50 from before the hold.
    EXPECT_EQ(w.engine.store().GetInt("main_money"), 50);
    EXPECT_FALSE(w.engine.store().HasKey("door"));
    gc.DropHeldSaves();
    EXPECT_FALSE(gc.IsHoldingSaves());
    EXPECT_EQ(gc.Money, 50) << "the wallet goes back to what is saved";
    EXPECT_FALSE(w.engine.store().HasKey("door"));
    // Dropping the hold is announced as well, so a label that showed 40 returns to 50.
    EXPECT_EQ(seen, (std::vector<int>{57, 40, 50}));

    gc.HoldSaves();
    gc.EarnMoney(5);
    gc.SaveInt("door", 200);
    EXPECT_TRUE(gc.CommitHeldSaves());
    EXPECT_EQ(w.engine.store().GetInt("main_money"), 55);
    EXPECT_EQ(w.engine.store().GetInt("door"), 200);
    gc.SaveInt("door", 100);
    EXPECT_EQ(w.engine.store().GetInt("door"), 100) << "without a hold a save is written at once";

    gc.HoldSaves();
    gc.EarnMoney(5);
    gc.SaveInt("door", 0);
    // A win ends the hold by itself. The wallet goes from 55 to 60 in the step and to 70 with the
    // reward, and that total is written along with the door and the next level.
    gc.EarnWinMoney(10);
    EXPECT_FALSE(gc.IsHoldingSaves());
    EXPECT_EQ(w.engine.store().GetInt("main_money"), 70);
    EXPECT_EQ(w.engine.store().GetInt("door"), 0) << "the win writes what the step kept back";
    // The save is already one level ahead, while gc.Level still names the level just won.
    EXPECT_EQ(w.engine.store().GetInt("game_level"), gc.Level + 1);

    // More keys than a hold keeps room for, and keys longer than their kept room, all arrive.
    gc.HoldSaves();
    for (int i = 0; i < 40; ++i)
        gc.SaveInt("a_rather_long_door_health_key_of_the_sixty_fourth_level_" + std::to_string(i),
                   i);
    EXPECT_TRUE(gc.CommitHeldSaves());
    for (int i = 0; i < 40; ++i) {
        // The fallback of -1 tells a lost key from the first one, whose value really is 0.
        EXPECT_EQ(
            w.engine.store().GetInt(
                "a_rather_long_door_health_key_of_the_sixty_fourth_level_" + std::to_string(i), -1),
            i);
    }
}

// The win's reward and the level it leads to are saved together: a writer killed at any moment
// leaves a wallet that holds exactly one price per level passed.
TEST(GameController, KilledWinnerNeverPaysALevelTwice) {
    const std::string path =
        ::testing::TempDir() + "fanus-win-kill-" + std::to_string(getpid()) + ".db";
    // SQLite may leave a write-ahead log and its index beside the database, and a log left behind
    // belongs to the old file's contents. Removing a file that is not there is no error, so this
    // can run before the first round as well as after the last.
    const auto remove = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    };
    remove();
    constexpr int kPrice = 100;
    // A fixed seed repeats the same draws on every run, though the exact moment of a kill still
    // depends on the machine.
    std::mt19937 random(12);
    int lastLevel = 0;
    for (int round = 0; round < 30; ++round) {
        // The child sends one byte through this pipe for each level it has finished.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The world and the database connection are made after the fork, since an SQLite
            // connection must not be carried from one process into another. The controller
            // continues from the state the previous round left in the file.
            FlowWorld w;
            w.engine.SetStore(engine::SqliteStore::Open(path));
            w.Input();
            auto& gc = w.Controller();
            for (;;) {
                gc.StartGame();
                gc.WinGame();
                // This call saves the reward together with the next level, and IncreaseLevel then
                // brings the level in memory up to it. Saving the two separately would leave a gap
                // in which a kill breaks the match between money and level.
                gc.EarnWinMoney(kPrice);
                gc.IncreaseLevel();
                // The byte goes out only after the saves, so a byte received stands for a level in
                // the store. _exit leaves without running the test program's own clean-up in the
                // child, and the parent notices because the child did not die from a signal.
                if (write(ready[1], "r", 1) != 1) _exit(4);
            }
        }
        // The parent must give up its copy of the writing end, or the draining loop further down
        // would never see the end of the pipe and would wait forever.
        close(ready[1]);
        // Killed at a random moment a random number of levels in, counted by the levels the
        // writer told rather than by the time it had: a loaded machine gets as far.
        const int levels = std::uniform_int_distribution<int>(1, 3)(random);
        int told = 0;
        for (char c; told < levels && read(ready[0], &c, 1) == 1;) ++told;
        ASSERT_EQ(told, levels);
        usleep(std::uniform_int_distribution<int>(0, 4000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Collects the levels told between the last read and the kill. Bytes already in the pipe
        // survive the child, and the read returns 0 once they are used up.
        for (char c; read(ready[0], &c, 1) == 1;) ++told;
        close(ready[0]);

        auto store = engine::SqliteStore::Open(path);
        ASSERT_TRUE(store);
        // With a fallback of -1 for both keys, a store that lacks them fails the next check, as -1
        // is not 100 * -1.
        const int level = store->GetInt("game_level", -1);
        const int money = store->GetInt("main_money", -1);
        EXPECT_EQ(money, kPrice * level) << "round " << round;
        // A level the writer told of was saved before it told.
        EXPECT_GE(level, lastLevel + told) << "round " << round;
        lastLevel = level;
    }
    remove();
}

TEST(GameController, AutoSaveOffLeavesAnEmptyStoreForTheNextLaunch) {
    FlowWorld w;
    w.Input();
    auto& gc = w.Controller([](GameController& g) { g.autoSave = false; });
    gc.SetLevel(3);
    gc.EarnMoney(50);
    // Ends the first launch, so the second controller starts alone on the same store. It finds no
    // version, level or money there.
    w.engine.DestroyImmediate(gc.sceneObject());
    auto& next = w.Controller();
    EXPECT_TRUE(next.IsFirstSession);
    EXPECT_EQ(next.Level, 0);
    EXPECT_EQ(next.Money, 0);
}

TEST(GameController, InputOnlyDuringGameplayWhenAsked) {
    FlowWorld w;
    auto& input = w.Input();
    auto& gc = w.Controller([](GameController& g) { g.allowInputOnlyInGameplay = true; });
    EXPECT_FALSE(input.enabled());
    gc.StartGame();
    EXPECT_TRUE(input.enabled());
    gc.WinGame();
    EXPECT_FALSE(input.enabled());
}

TEST(GameController, AutoStartStartsOnTheAnnouncementAndMoneyIsReadAgain) {
    FlowWorld w;
    w.Input();
    auto& gc = w.Controller();
    // Written after the controller was created, so the 77 can only arrive through a second read,
    // which happens by the end of the first frame.
    w.engine.store().SetInt("main_money", 77);
    w.Frames(1);
    EXPECT_EQ(gc.Money, 77);
    gc.OnNewLevelLoaded.Invoke();
    EXPECT_TRUE(gc.IsGameStarted);
}

TEST(GameController, DebugOverlayTexts) {
    FlowWorld w;
    // Set before the labels are drawn, since their rectangles are as wide as the screen and the
    // version line sits 50 above its bottom.
    w.engine.application.screenWidth = 500;
    w.engine.application.screenHeight = 1000;
    w.Input();
    auto& params = w.Params();
    params.sceneObject().AddComponent<TamselTemplate::UI::RemoteParametersOverlay>();
    auto& gc = w.Controller();
    w.Frames(2);
    auto& overlay = w.engine.GetService<engine::Overlay>();
    EXPECT_TRUE(overlay.labels().empty());

    // The labels follow this flag at run time: none were drawn in the two frames before it.
    params.isDebugModev3 = true;
    w.Frames(30, 0.02);
    const auto& labels = overlay.labels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "v 1.0");
    EXPECT_EQ(labels[0].rect, (engine::Rect{0, 950, 500, 20}));
    EXPECT_EQ(labels[0].alignment, engine::TextAnchor::LowerCenter);
    EXPECT_EQ(labels[0].fontSize, 20);
    EXPECT_EQ(labels[0].color, engine::Color(0, 0, 0.5f, 1));
    EXPECT_EQ(labels[1].rect, (engine::Rect{0, 0, 500, 20}));
    EXPECT_EQ(labels[1].alignment, engine::TextAnchor::UpperLeft);
    EXPECT_EQ(labels[2].text, "Gameplay is started: False");
    EXPECT_EQ(labels[2].alignment, engine::TextAnchor::UpperRight);
    // The average approaches the 20 ms frames from 0 by a tenth each frame.
    EXPECT_NEAR(gc.frameTimeAverage(), 0.02f * (1.0f - std::pow(0.9f, 30.0f)), 1e-4f);
    EXPECT_EQ(labels[1].text, fmt::format("{:.1f} ms ({:.0f} fps)", gc.frameTimeAverage() * 1000,
                                          1 / gc.frameTimeAverage()));
    gc.StartGame();
    w.Frames(1);
    EXPECT_EQ(overlay.labels()[2].text, "Gameplay is started: True");

    // The tuning overlay only appears with remote entries.
    params.RemoteConfigData["speed"] = "9";
    // Added after "speed" but listed before it in the text, since the entries come out in key
    // order.
    params.RemoteConfigData["a_key"] = "x";
    w.Frames(1);
    ASSERT_EQ(overlay.labels().size(), 4u);
    const engine::OverlayLabel& tuning = overlay.labels().front();  // its object came first
    EXPECT_EQ(tuning.text,
              "---------------------------------------\nRemote Parameters: \na_key: x\nspeed: 9");
    EXPECT_EQ(tuning.rect, (engine::Rect{0, 50, 500, 1000}));
    EXPECT_EQ(tuning.alignment, engine::TextAnchor::UpperRight);
}

}  // namespace
